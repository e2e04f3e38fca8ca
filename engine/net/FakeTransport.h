#pragma once
// A stand-in network for tests and the harness: canned answers per address, delivered after a
// number of polls (frames), and a record of the addresses asked for.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/net/WebTransport.h"

namespace rv {

struct FakeAnswer {
    std::string body;
    /// HTTP status; outside 2xx it becomes the error text ("HTTP/1.1 404 Not Found").
    int status = 200;
    /// A transport failure ("Timeout was reached"); when set, status and body are not used.
    std::string error;
    /// Polls to wait before the answer arrives: 0 = at the next poll.
    int delayFrames = 0;
};

class FakeTransport final : public WebTransport {
public:
    /// Sets (or replaces) the answer for an exact address.
    /// An address without an answer fails as a closed port does (WebError::kRefused).
    void setAnswer(const std::string& url, FakeAnswer answer);
    void setAnswer(const std::string& url, std::string body, int status = 200, int delayFrames = 0);
    void setFailure(const std::string& url, std::string error, int delayFrames = 0);
    void removeAnswer(const std::string& url);
    void clearAnswers();
    bool hasAnswer(const std::string& url) const { return answers_.count(url) != 0; }

    /// Addresses requested since the previous call, oldest first.
    std::vector<std::string> takeRequested();

    FakeTransport() = default;
    /// Requests still waiting finish as aborted, as with the real network.
    ~FakeTransport() override;

    void start(std::shared_ptr<WebRequest> request) override;
    void poll() override;
    std::size_t pending() const override { return inFlight_.size(); }

private:
    struct InFlight {
        std::shared_ptr<WebRequest> request;
        FakeAnswer answer;
        int framesLeft = 0;
    };
    std::map<std::string, FakeAnswer> answers_;
    std::vector<std::string> requested_;
    std::deque<InFlight> inFlight_;
};

} // namespace rv
