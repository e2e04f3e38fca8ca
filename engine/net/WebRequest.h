#pragma once
// One web request: filled in by a transport while the engine polls, read by scripts once done.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/render/ImageCodec.h"

namespace rv {

struct WebOptions {
    /// Longest wait for the connection (DNS, TCP and TLS handshake).
    std::chrono::milliseconds connectTimeout{10'000};
    /// Longest time for the whole request, redirects included. Neither time-out can be switched
    /// off: 0 or less counts as 1 ms.
    std::chrono::milliseconds totalTimeout{30'000};
    /// Largest body accepted, in bytes; a longer answer fails with an error.
    std::size_t maxBodyBytes = 8u * 1024 * 1024;
};

/// Error texts the engine sets itself; other transport failures carry libcurl's own text.
struct WebError {
    static constexpr const char* kTooLarge = "Maximum file size exceeded";
    static constexpr const char* kAborted = "Request aborted";
    static constexpr const char* kRefused = "Couldn't connect to server";
    static constexpr const char* kUnsupportedProtocol = "Unsupported protocol";
    static constexpr const char* kMalformedUrl = "URL using bad/illegal format or missing URL";
    static constexpr const char* kOffline = "Offline: network requests are switched off";
};

class WebRequest {
public:
    WebRequest(std::string url, WebOptions options);

    /// True once the request has finished, successfully or not.
    bool isDone() const { return done_; }
    /// Empty on success. A transport failure ("Couldn't connect to server", "Timeout was
    /// reached") or, for an answer outside 2xx, its status line ("HTTP/1.1 404 Not Found").
    const std::string& error() const { return error_; }
    /// HTTP status of the final answer; 0 when none arrived.
    int status() const { return status_; }
    /// The body (empty after a transport failure; kept for a non-2xx answer).
    const std::string& text() const { return body_; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
    }
    /// The body decoded as a picture; nullopt until done or when it is no PNG/JPEG. Decoded once.
    const std::optional<Image>& texture() const;
    /// Why texture() is empty, once it has been asked for.
    const std::string& textureError() const { return textureError_; }
    /// The address as requested (before redirects).
    const std::string& url() const { return url_; }
    const WebOptions& options() const { return options_; }

    /// For transports: records the outcome and marks the request done. Later calls are ignored.
    void finish(int status, std::string body, std::string error);

private:
    std::string url_;
    WebOptions options_;
    bool done_ = false;
    int status_ = 0;
    std::string body_;
    std::string error_;
    mutable bool textureDecoded_ = false;
    mutable std::optional<Image> texture_;
    mutable std::string textureError_;
};

/// The error text for an answer outside 2xx when no status line is at hand ("HTTP/1.1 404 Not Found").
std::string httpStatusLine(int status);

} // namespace rv
