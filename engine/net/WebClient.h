#pragma once
// The engine's web service: starts requests and advances them once per frame through a
// transport (libcurl by default; FakeTransport for tests and the harness).
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/WebRequest.h"
#include "engine/net/WebTransport.h"

namespace rv {

class FakeTransport;

class WebClient {
public:
    /// Uses the real network (libcurl, or fetch in the browser).
    WebClient();
    explicit WebClient(std::unique_ptr<WebTransport> transport);
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    /// Starts a GET. Addresses other than http:// and https:// are refused: the request comes
    /// back already done, with an error. Otherwise it finishes in a later poll().
    std::shared_ptr<WebRequest> get(const std::string& url, WebOptions options = {});
    /// Advances all requests without blocking; the engine calls it once per frame.
    void poll();
    std::size_t pending() const { return transport_->pending(); }

    /// Replaces the transport; requests still running on the old one finish as aborted.
    void setTransport(std::unique_ptr<WebTransport> transport);
    WebTransport& transport() { return *transport_; }
    /// The transport when it is a FakeTransport, else nullptr.
    FakeTransport* fake();
    /// Installs a new FakeTransport (no canned answers) and returns it.
    FakeTransport& useFake();

    /// Empty when the address may be requested, else the refusal text.
    static std::string checkAddress(std::string_view url);

private:
    std::unique_ptr<WebTransport> transport_;
};

} // namespace rv
