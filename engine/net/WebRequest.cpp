/*
 * Holds the outcome of one request: a transport calls finish() once, and from then on the readers
 * see fixed values, with the picture decoded on first demand.
 */
#include "engine/net/WebRequest.h"

#include <utility>

namespace rv {

WebRequest::WebRequest(std::string url, WebOptions options)
    : url_(std::move(url)), options_(options) {}

const std::optional<Image>& WebRequest::texture() const {
    if (done_ && !textureDecoded_) {
        // Set whatever the decoder returns, so a body that is no picture is not decoded again at
        // each call. A call before the request is done leaves the flag alone, and a later one
        // still decodes.
        textureDecoded_ = true;
        texture_ = decodeImage(bytes(), &textureError_);
    }
    return texture_;
}

void WebRequest::finish(int status, std::string body, std::string error) {
    // The first outcome stands, so text and bytes handed out earlier stay valid.
    if (done_) return;
    status_ = status;
    body_ = std::move(body);
    error_ = std::move(error);
    done_ = true;
}

std::string httpStatusLine(int status) {
    const char* reason = "";
    switch (status) {
    case 200: reason = "OK"; break;
    case 201: reason = "Created"; break;
    case 204: reason = "No Content"; break;
    case 301: reason = "Moved Permanently"; break;
    case 302: reason = "Found"; break;
    case 304: reason = "Not Modified"; break;
    case 400: reason = "Bad Request"; break;
    case 401: reason = "Unauthorized"; break;
    case 403: reason = "Forbidden"; break;
    case 404: reason = "Not Found"; break;
    case 408: reason = "Request Timeout"; break;
    case 429: reason = "Too Many Requests"; break;
    case 500: reason = "Internal Server Error"; break;
    case 502: reason = "Bad Gateway"; break;
    case 503: reason = "Service Unavailable"; break;
    case 504: reason = "Gateway Timeout"; break;
    default: break;
    }
    std::string line = "HTTP/1.1 " + std::to_string(status);
    // A code without a known reason gets no trailing space: 418 gives "HTTP/1.1 418".
    if (*reason) line += std::string(" ") + reason;
    return line;
}

} // namespace rv
