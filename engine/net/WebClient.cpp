/*
 * Checks an address, wraps it in a shared WebRequest and passes it to the current transport, which
 * poll() then drives. A refused address never reaches the transport. transport_ is never null
 * after construction, so the other methods use it without a check.
 */
#include "engine/net/WebClient.h"

#include <utility>

#include "engine/net/SystemTransport.h"
#include "engine/net/FakeTransport.h"

namespace rv {
namespace {

// These helpers are ASCII only and ignore the locale, as scheme names require.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

} // namespace

WebClient::WebClient() : WebClient(makeSystemTransport()) {}

WebClient::WebClient(std::unique_ptr<WebTransport> transport) : transport_(std::move(transport)) {
    if (!transport_) transport_ = makeSystemTransport();
}

WebClient::~WebClient() = default;

std::string WebClient::checkAddress(std::string_view url) {
    // RFC 3986 scheme: a letter, then letters, digits, '+', '-' or '.', up to the first ':'.
    std::size_t end = 0;
    while (end < url.size() && (isAlpha(url[end]) || (end > 0 && (isDigit(url[end]) || url[end] == '+' ||
                                                                  url[end] == '-' || url[end] == '.'))))
        ++end;
    // Fails for an empty scheme, for text with no colon, and for a character that a scheme may not
    // hold.
    if (end == 0 || end >= url.size() || url[end] != ':') return WebError::kMalformedUrl;
    const std::string_view scheme = url.substr(0, end);
    // Comes before the slash check, so "mailto:x" is reported as unsupported rather than
    // malformed.
    if (!equalsIgnoreCase(scheme, "http") && !equalsIgnoreCase(scheme, "https")) return WebError::kUnsupportedProtocol;
    if (url.substr(end + 1, 2) != "//" || url.size() <= end + 3) return WebError::kMalformedUrl;
    // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as control
    // characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return WebError::kMalformedUrl;
    return {};
}

std::shared_ptr<WebRequest> WebClient::get(const std::string& url, WebOptions options) {
    auto request = std::make_shared<WebRequest>(url, options);
    if (std::string refusal = checkAddress(url); !refusal.empty()) {
        request->finish(0, {}, std::move(refusal));
        return request;
    }
    transport_->start(request);
    return request;
}

void WebClient::poll() { transport_->poll(); }

void WebClient::setTransport(std::unique_ptr<WebTransport> transport) {
    // A null transport leaves the current one in place. Otherwise the assignment destroys the old
    // one, whose destructor aborts its requests.
    if (transport) transport_ = std::move(transport);
}

FakeTransport* WebClient::fake() { return dynamic_cast<FakeTransport*>(transport_.get()); }

FakeTransport& WebClient::useFake() {
    auto fake = std::make_unique<FakeTransport>();
    // Taken before the move; the reference holds until the transport is replaced again.
    FakeTransport& ref = *fake;
    setTransport(std::move(fake));
    return ref;
}

} // namespace rv
