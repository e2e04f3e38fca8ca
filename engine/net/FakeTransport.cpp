/*
 * Plays the network from a table of canned answers. start() logs the address and queues the
 * request with its own copy of the answer; poll() counts the frames down and finishes those that
 * are due, applying the body limit and status rules that the real transports apply.
 */
#include "engine/net/FakeTransport.h"

#include <utility>

#include "engine/net/WebRequest.h"

namespace rv {

FakeTransport::~FakeTransport() {
    for (InFlight& f : inFlight_) f.request->finish(0, {}, WebError::kAborted);
}

void FakeTransport::setAnswer(const std::string& url, FakeAnswer answer) {
    answers_[url] = std::move(answer);
}

void FakeTransport::setAnswer(const std::string& url, std::string body, int status, int delayFrames) {
    setAnswer(url, FakeAnswer{std::move(body), status, {}, delayFrames});
}

void FakeTransport::setFailure(const std::string& url, std::string error, int delayFrames) {
    setAnswer(url, FakeAnswer{{}, 0, std::move(error), delayFrames});
}

void FakeTransport::removeAnswer(const std::string& url) { answers_.erase(url); }

void FakeTransport::clearAnswers() { answers_.clear(); }

// Hands over the list and leaves an empty one for the next call.
std::vector<std::string> FakeTransport::takeRequested() { return std::exchange(requested_, {}); }

void FakeTransport::start(std::shared_ptr<WebRequest> request) {
    requested_.push_back(request->url());
    FakeAnswer answer;
    if (auto it = answers_.find(request->url()); it != answers_.end()) {
        // Copied, so changing or removing the answer later does not touch requests already in
        // flight, and one answer serves repeated requests.
        answer = it->second;
    } else {
        answer.status = 0;
        answer.error = WebError::kRefused;
    }
    // A negative delay counts as 0.
    const int delay = answer.delayFrames < 0 ? 0 : answer.delayFrames;
    inFlight_.push_back(InFlight{std::move(request), std::move(answer), delay});
}

void FakeTransport::poll() {
    // Answers are taken out before finishing so a request started from a finish cannot disturb
    // the walk.
    std::deque<InFlight> due;
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        // Tested before the decrement: a delay of 2 is seen as 2, 1, 0 and arrives at the third
        // poll, a delay of 0 at the first.
        if (it->framesLeft-- <= 0) {
            due.push_back(std::move(*it));
            it = inFlight_.erase(it);
        } else {
            ++it;
        }
    }
    for (InFlight& f : due) {
        FakeAnswer& a = f.answer;
        // An error text wins over the body, and the status is passed along with it: 0 for
        // setFailure() and for unknown addresses.
        if (!a.error.empty()) {
            f.request->finish(a.status, {}, std::move(a.error));
        } else if (a.body.size() > f.request->options().maxBodyBytes) {
            f.request->finish(a.status, {}, WebError::kTooLarge);
        } else {
            std::string error = (a.status >= 200 && a.status <= 299) ? std::string() : httpStatusLine(a.status);
            f.request->finish(a.status, std::move(a.body), std::move(error));
        }
    }
}

} // namespace rv
