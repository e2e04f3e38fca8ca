#pragma once
// The network switched off by the player: no request leaves the machine. Each one fails at the
// next poll with WebError::kOffline, so callers take the path of a failed request.
#include "engine/net/WebTransport.h"

#include <memory>
#include <vector>

namespace rv {

class OfflineTransport final : public WebTransport {
public:
    ~OfflineTransport() override;
    void start(std::shared_ptr<WebRequest> request) override;
    void poll() override;
    std::size_t pending() const override { return waiting_.size(); }

private:
    std::vector<std::shared_ptr<WebRequest>> waiting_;
};

}  // namespace rv
