#pragma once
// Web requests over libcurl's multi interface: many transfers on the main thread, advanced by a
// non-blocking poll once per frame.
#include <memory>
#include <unordered_map>

#include "engine/net/WebTransport.h"

namespace rv {

class CurlTransport final : public WebTransport {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void start(std::shared_ptr<WebRequest> request) override;
    void poll() override;
    std::size_t pending() const override { return transfers_.size(); }

private:
    struct Transfer;
    void finishTransfer(void* easy, int curlCode);

    // libcurl's handles are kept as void* so this header needs no curl include.
    void* multi_ = nullptr;
    std::unordered_map<void*, std::unique_ptr<Transfer>> transfers_;
};

} // namespace rv
