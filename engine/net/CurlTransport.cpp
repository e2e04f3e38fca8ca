/*
 * Runs web requests through curl's multi interface, without blocking and without a thread of its
 * own. start sets up a curl handle and files its Transfer under that handle; nothing moves until
 * poll is called, which must happen again and again. During poll, curl feeds the Transfer's two
 * callbacks, and finished handles go to finishTransfer, which settles the error text and hands
 * status, body and error to the request. Requests still pending at destruction are finished as
 * aborted.
 */
#include "engine/net/CurlTransport.h"
#include "engine/net/SystemTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "engine/base/Log.h"
#include "engine/net/WebRequest.h"

namespace rv {
namespace {

constexpr const char* kAllowedProtocols = "http,https";
constexpr long kMaxRedirects = 10;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// One request under way. Curl holds raw pointers to this object and its errorBuffer, so it lives
// on the heap and must outlast the cleanup of its easy handle.
struct CurlTransport::Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    std::string body;
    std::string statusLine;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // body never exceeds maxBody, so the subtraction cannot wrap, while adding n to the size
        // could. With a limit of 100 and 90 bytes held, a piece of 11 stops the transfer.
        if (n > t->maxBody - t->body.size()) {
            t->tooLarge = true;
            return 0; // makes curl stop with CURLE_WRITE_ERROR
        }
        t->body.append(data, n);
        return n;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        std::string_view line(data, n);
        // A new status line starts each answer (redirects, 100 Continue): keep the last one.
        if (line.starts_with("HTTP/")) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
                line.remove_suffix(1);
            t->statusLine.assign(line);
            // Bytes of an earlier answer go too, so body and statusLine belong to the same one.
            t->body.clear();
        }
        return n;
    }
};

CurlTransport::CurlTransport() {
    initCurlOnce();
    multi_ = curl_multi_init();
    if (!multi_) log("web: curl_multi_init failed; every request will fail");
}

CurlTransport::~CurlTransport() {
    for (auto& [easy, transfer] : transfers_) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        transfer->request->finish(0, {}, WebError::kAborted);
    }
    transfers_.clear();
    if (multi_) curl_multi_cleanup(multi_);
}

void CurlTransport::start(std::shared_ptr<WebRequest> request) {
    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
        request->finish(0, {}, curl_easy_strerror(CURLE_FAILED_INIT));
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    Transfer* t = transfer.get();
    t->request = std::move(request);
    t->easy = easy;
    const WebOptions& opts = t->request->options();
    t->maxBody = opts.maxBodyBytes;

    curl_easy_setopt(easy, CURLOPT_URL, t->request->url().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Signals would be raised on the game's thread for DNS time-outs: never.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // To curl 0 means "no limit"; here every request has one.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, static_cast<long>(opts.connectTimeout.count())));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(opts.totalTimeout.count())));
    // Refuses early when the server announces a larger body; onBody catches the rest.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(opts.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "RoadVane3D");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);

    // Only queues the handle; poll drives it. On failure the handle is not yet in transfers_, so
    // neither poll nor the destructor would free it and it is cleaned up here.
    const CURLMcode added = curl_multi_add_handle(multi_, easy);
    if (added != CURLM_OK) {
        t->request->finish(0, {}, curl_multi_strerror(added));
        curl_easy_cleanup(easy);
        return;
    }
    transfers_.emplace(easy, std::move(transfer));
}

void CurlTransport::poll() {
    if (!multi_ || transfers_.empty()) return;
    // A request nobody holds any more is not worth finishing.
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        // A count of 1 is the transport's own reference. Such a request is dropped without a call
        // to finish, since nobody could read the outcome.
        if (it->second->request.use_count() == 1) {
            curl_multi_remove_handle(multi_, it->first);
            curl_easy_cleanup(it->first);
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    int running = 0;
    const CURLMcode performed = curl_multi_perform(multi_, &running);
    if (performed != CURLM_OK) log(std::string("web: curl_multi_perform: ") + curl_multi_strerror(performed));
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
        // finishTransfer removes the handle, after which msg is no longer valid; handle and result
        // are therefore passed by value and the loop reads a fresh message.
        if (msg->msg == CURLMSG_DONE) finishTransfer(msg->easy_handle, msg->data.result);
    }
}

void CurlTransport::finishTransfer(void* easy, int curlCode) {
    auto it = transfers_.find(easy);
    if (it == transfers_.end()) return;
    // Takes the transfer out of the map before finish runs, and keeps it alive until curl has let
    // go of its buffers.
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers_.erase(it);

    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    const auto code = static_cast<CURLcode>(curlCode);
    std::string error;
    // Tested first because the stop from onBody reaches here as a plain write error, whose text
    // would hide the real cause.
    if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        error = WebError::kTooLarge;
    } else if (code != CURLE_OK) {
        error = curl_easy_strerror(code);
        if (t->errorBuffer[0]) log(std::string("web: request failed: ") + t->errorBuffer);
    } else if (status < 200 || status > 299) {
        // A complete answer such as a 404 is an error too, but keeps its body; only interrupted
        // transfers lose theirs below.
        error = t->statusLine.empty() ? httpStatusLine(static_cast<int>(status)) : t->statusLine;
    }
    // An interrupted transfer's body is incomplete: never hand it out as if it were the answer.
    if (code != CURLE_OK || t->tooLarge) t->body.clear();
    curl_multi_remove_handle(multi_, t->easy);
    curl_easy_cleanup(t->easy);
    // The status can be 200 even when the transfer broke off later, so success shows in an empty
    // error, not in the status.
    t->request->finish(static_cast<int>(status), std::move(t->body), std::move(error));
}

} // namespace rv

namespace rv {

std::unique_ptr<WebTransport> makeSystemTransport() { return std::make_unique<CurlTransport>(); }

} // namespace rv
