/*
 * Runs web requests through the browser's fetch and hands their outcomes over in poll(). start()
 * opens a fetch whose userData points at its Transfer; the browser's callbacks merely append the
 * fetch to ended_, and poll() then closes it and finishes the request. A Transfer stays in
 * transfers_ from start() until poll() or the destructor deals with it, and userData is cleared
 * before each close so that a callback finds nothing to touch.
 */
#include "engine/net/web/FetchTransport.h"

#include "engine/base/Log.h"
#include "engine/net/SystemTransport.h"
#include "engine/net/WebRequest.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace rv {

namespace {
constexpr const char* kTimedOut = "Timeout was reached";
} // namespace

struct FetchTransport::Transfer {
    FetchTransport* owner = nullptr;
    std::shared_ptr<WebRequest> request;
    double startedMs = 0;
    bool tooLarge = false;
};

std::unique_ptr<WebTransport> makeSystemTransport() { return std::make_unique<FetchTransport>(); }

FetchTransport::~FetchTransport() {
    for (auto& [fetch, t] : transfers_) {
        fetch->userData = nullptr;  // a late callback finds no owner
        t->request->finish(0, {}, WebError::kAborted);
        emscripten_fetch_close(fetch);
    }
}

void FetchTransport::start(std::shared_ptr<WebRequest> request) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // The browser has no separate connect time-out: the total one bounds both.
    attr.timeoutMSecs = static_cast<unsigned long>(std::max<long long>(1, request->options().totalTimeout.count()));
    attr.onsuccess = &FetchTransport::onDone;
    attr.onerror = &FetchTransport::onDone;
    attr.onprogress = &FetchTransport::onProgress;
    auto t = std::make_unique<Transfer>();
    t->owner = this;
    t->request = std::move(request);
    t->startedMs = emscripten_get_now();
    // The Transfer sits on the heap, so this pointer stays valid when the unique_ptr moves into
    // the map below.
    attr.userData = t.get();
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, t->request->url().c_str());
    if (!fetch) {
        t->request->finish(0, {}, WebError::kRefused);
        return;
    }
    transfers_.emplace(fetch, std::move(t));
}

void FetchTransport::onProgress(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (!t || t->tooLarge) return;
    const std::size_t cap = t->request->options().maxBodyBytes;
    // totalBytes is the announced length, so an answer announcing 9,000,000 bytes against a cap of
    // 8,388,608 is given up early; the second test catches a body that outgrows the cap
    // unannounced.
    if (fetch->totalBytes > cap || fetch->dataOffset + fetch->numBytes > cap) {
        t->tooLarge = true;
        t->owner->ended_.push_back(fetch);
    }
}

void FetchTransport::onDone(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (!t || t->tooLarge) return;  // already ended (too large) or its transport is gone
    t->owner->ended_.push_back(fetch);
}

void FetchTransport::poll() {
    // A request nobody holds any more is not worth finishing.
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        // A count of 1 means the Transfer holds the last reference. Fetches already in ended_ are
        // left to the loop below, so that list holds no pointer to a closed fetch.
        if (it->second->request.use_count() == 1 &&
            std::find(ended_.begin(), ended_.end(), it->first) == ended_.end()) {
            it->first->userData = nullptr;
            emscripten_fetch_close(it->first);
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<emscripten_fetch_t*> ended;
    ended.swap(ended_);
    for (emscripten_fetch_t* fetch : ended) {
        auto it = transfers_.find(fetch);
        if (it == transfers_.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers_.erase(it);
        const int status = fetch->status;
        const std::size_t cap = t->request->options().maxBodyBytes;
        std::string body, error;
        if (t->tooLarge || fetch->numBytes > cap) {
            error = WebError::kTooLarge;
        } else if (status == 0) {
            // No answer at all: the browser tells no more than this (and logs the cause itself).
            const double elapsed = emscripten_get_now() - t->startedMs;
            // With a limit of 30,000 ms, a failure after 29,996 ms counts as a time-out because 5
            // ms of slack are added; one after 2,000 ms counts as refused.
            error = elapsed + 5.0 >= static_cast<double>(t->request->options().totalTimeout.count()) ? kTimedOut
                                                                                                    : WebError::kRefused;
        } else {
            if (fetch->data && fetch->numBytes > 0) body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
            if (status < 200 || status > 299) error = httpStatusLine(status);
        }
        // The body has been copied by now, since closing frees the fetch and its data.
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
        t->request->finish(status, std::move(body), std::move(error));
    }
}

} // namespace rv
