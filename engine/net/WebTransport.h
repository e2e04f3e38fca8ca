#pragma once
// The seam between web requests and the network: the engine uses libcurl, tests and the
// harness a canned stand-in.
#include <cstddef>
#include <memory>

namespace rv {

class WebRequest;

class WebTransport {
public:
    virtual ~WebTransport() = default;
    /// Takes over a new request (http or https, already checked). It finishes in a later poll().
    virtual void start(std::shared_ptr<WebRequest> request) = 0;
    /// Advances every transfer without blocking and finishes the ones that ended.
    virtual void poll() = 0;
    /// Requests started and not yet finished.
    virtual std::size_t pending() const = 0;
};

} // namespace rv
