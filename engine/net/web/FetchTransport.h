#pragma once
// Web requests in the browser through fetch (Emscripten's fetch API): the browser runs the
// transfers; their outcomes are handed to the requests in the next poll, as libcurl's are.
#include "engine/net/WebTransport.h"

#include <memory>
#include <unordered_map>
#include <vector>

struct emscripten_fetch_t;

namespace rv {

class FetchTransport final : public WebTransport {
public:
    FetchTransport() = default;
    ~FetchTransport() override;
    FetchTransport(const FetchTransport&) = delete;
    FetchTransport& operator=(const FetchTransport&) = delete;

    void start(std::shared_ptr<WebRequest> request) override;
    void poll() override;
    std::size_t pending() const override { return transfers_.size(); }

private:
    struct Transfer;
    static void onDone(emscripten_fetch_t* fetch);
    static void onProgress(emscripten_fetch_t* fetch);

    std::unordered_map<emscripten_fetch_t*, std::unique_ptr<Transfer>> transfers_;
    std::vector<emscripten_fetch_t*> ended_;  // finished by the browser, handed out in poll()
};

} // namespace rv
