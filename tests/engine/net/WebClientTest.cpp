/*
 * Tests the asynchronous HTTP client, first over real sockets against a small server inside the
 * test process, then against canned answers. A test calls get() and holds the request it returns;
 * the result arrives in that object during a later poll(), so the tests poll in a loop with a
 * deadline before they check status, error and body. Addresses the client refuses are the
 * exception: they are finished when get() returns. The server runs on its own thread, and its slow
 * route shares a mutex, a condition variable and a flag with the destructor, which can thus end a
 * held answer early.
 */
#include "engine/net/WebClient.h"
#include "engine/net/FakeTransport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace rv {
namespace {

using namespace std::chrono_literals;

// Builds an opaque grey chequerboard with 8-pixel squares, appended row by row at four bytes per
// pixel. Being deterministic, it can be built again later and compared with a decoded picture.
Image checker(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division numbers the squares: pixel (8, 0) gives 1 + 0, which is odd, so
            // 230; pixel (8, 8) gives 1 + 1, which is even, so 20.
            const std::uint8_t v = ((x / 8 + y / 8) % 2) ? 230 : 20;
            img.rgba.insert(img.rgba.end(), {v, v, v, 255});
        }
    return img;
}

// An HTTP server on 127.0.0.1 and a free port, for the life of one test.
class LocalServer {
public:
    // Registers the routes and encodes the pictures before the thread starts, so the handlers can
    // read png_ and jpg_ without a lock.
    LocalServer() {
        std::string big(2048, 'x');
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello web", "text/plain");
        });
        server_.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
            std::string all;
            // One of each byte value, zero included, so a client that cut the body at a NUL or
            // altered its bytes would be noticed.
            for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
            res.set_content(all, "application/octet-stream");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        server_.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server_.Get("/big", [big](const httplib::Request&, httplib::Response& res) { res.set_content(big, "text/plain"); });
        // No Content-Length: the cap must hold while the body streams in.
        server_.Get("/big-chunked", [big](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [big](std::size_t, httplib::DataSink& sink) {
                // Eight pieces of 256 bytes make 2048, the same size as /big, so both routes go
                // over the same 1024-byte cap in the test.
                for (int i = 0; i < 8; ++i) sink.write(big.data(), 256);
                sink.done();
                return true;
            });
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // Holds the answer until the destructor sets release_, or for 5 s at most. The
            // predicate also covers a release that came before the wait began, when the
            // notification would be missed.
            released_.wait_for(lock, 5s, [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        png_ = encodePng(checker(32, 24));
        jpg_ = encodeJpeg(checker(48, 32));
        server_.Get("/picture.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(reinterpret_cast<const char*>(png_.data()), png_.size(), "image/png");
        });
        server_.Get("/picture.jpg", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(reinterpret_cast<const char*>(jpg_.data()), jpg_.size(), "image/jpeg");
        });
        // Binding comes before the thread starts, so port_ is written before another thread exists
        // and url() is usable once the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    // Shutdown order matters: the held /slow handler is released first, then the server is
    // stopped, then the thread is joined. Without the release, teardown could sit out the rest of
    // that handler's 5 s wait.
    ~LocalServer() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<std::uint8_t> png_, jpg_;
};

// Polls as the engine does once per frame, until every request is done (bounded wait).
bool pumpUntilDone(WebClient& client, const std::vector<std::shared_ptr<WebRequest>>& requests) {
    // The limit is far above the 5 s that /slow may hold an answer, so running into it means a
    // request never finished. A steady clock keeps changes of the system time out of it.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Polling comes before the check because results are delivered by poll(). An empty list
        // therefore returns true after a single poll.
        client.poll();
        bool all = true;
        for (const auto& r : requests) all = all && r->isDone();
        if (all) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// The server is declared before the client, so the client is destroyed first, while the server is
// still up. Both are built before SetUp() runs, so the proxy variables are cleared after the
// client's construction but before a test makes its first request.
class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The requests go to 127.0.0.1 directly, whatever proxy the machine has.
        for (const char* var : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(var);
    }
    LocalServer server;
    WebClient client;
};

// Sends the requests together and checks them by index, so requests[i] must stay in step with
// rows[i].
TEST_F(WebClientTest, AnswersArriveTogetherThroughOnePoll) {
    WebOptions small;
    small.maxBodyBytes = 1024;
    std::string binary;
    for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
    const struct {
        std::string url;
        WebOptions options;
        int status;
        std::string error;
        std::string body;
    } rows[] = {
        {server.url("/text"), {}, 200, "", "hello web"},
        {server.url("/binary"), {}, 200, "", binary},
        {server.url("/missing"), {}, 404, "HTTP/1.1 404 Not Found", "no such page"},
        {server.url("/redirect"), {}, 200, "", "hello web"},
        {"HTTP://127.0.0.1:" + server.url("/text").substr(17), {}, 200, "", "hello web"},
        {server.url("/big"), small, 200, "Maximum file size exceeded", ""},
        {server.url("/big-chunked"), small, 200, "Maximum file size exceeded", ""},
        {server.url("/big"), {}, 200, "", std::string(2048, 'x')},
        // A redirect may not leave http and https either.
        {server.url("/redirect-file"), {}, 302, "Unsupported protocol", ""},
    };
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (const auto& row : rows) requests.push_back(client.get(row.url, row.options));
    // https is let through to the network (where this plain server cannot do the handshake).
    auto https = client.get("https" + server.url("/text").substr(4));
    requests.push_back(https);
    // Nine rows and the https request make ten, and none may finish before the first poll.
    EXPECT_EQ(client.pending(), std::size(rows) + 1);
    for (const auto& r : requests) EXPECT_FALSE(r->isDone());
    ASSERT_TRUE(pumpUntilDone(client, requests));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const WebRequest& r = *requests[i];
        SCOPED_TRACE(rows[i].url);
        // The request keeps the address it was given, even after a redirect has fetched the body
        // from another one.
        EXPECT_EQ(r.url(), rows[i].url);
        EXPECT_EQ(r.status(), rows[i].status);
        EXPECT_EQ(r.error(), rows[i].error);
        EXPECT_EQ(r.text(), rows[i].body);
        EXPECT_EQ(r.bytes().size(), rows[i].body.size());
    }
    // The exact handshake error is left open; what counts is that the request failed for another
    // reason than its scheme.
    EXPECT_FALSE(https->error().empty());
    EXPECT_NE(https->error(), "Unsupported protocol");
    EXPECT_EQ(client.pending(), 0u);
}

TEST_F(WebClientTest, ClosedPortIsRefused) {
    // A bound socket that does not listen: connections to it are refused, and no other
    // process can take the port meanwhile.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0, left by the zeroed address, asks the system for a free port; getsockname() then
    // reads back which one it was, in network byte order.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    auto r = client.get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x");
    ASSERT_TRUE(pumpUntilDone(client, {r}));
    ::close(fd);
    EXPECT_EQ(r->error(), "Couldn't connect to server");
    // No response ever came, so the status stays 0.
    EXPECT_EQ(r->status(), 0);
    EXPECT_TRUE(r->text().empty());
}

TEST_F(WebClientTest, SlowServerHitsTheTotalTimeout) {
    WebOptions quick;
    // Far shorter than the 5 s the route can hold its answer, so the client has to give up first.
    quick.totalTimeout = 300ms;
    auto r = client.get(server.url("/slow"), quick);
    ASSERT_TRUE(pumpUntilDone(client, {r}));
    EXPECT_EQ(r->error(), "Timeout was reached");
    EXPECT_TRUE(r->text().empty());
}

TEST_F(WebClientTest, DroppedRequestIsCancelled) {
    auto r = client.get(server.url("/slow"));
    client.poll();
    EXPECT_EQ(client.pending(), 1u);
    // Lets go of the test's only handle. The server is still holding the answer, so the count
    // falling to 0 at the next poll comes from the drop and not from a finished download.
    r.reset();
    client.poll();
    EXPECT_EQ(client.pending(), 0u);
}

TEST_F(WebClientTest, OnlyHttpAndHttpsAreRequested) {
    // Two kinds of refusal: a scheme other than http or https is unsupported, even without slashes
    // as in "javascript:", while a missing scheme or host, a single slash or a line break in the
    // address counts as malformed.
    const struct {
        const char* url;
        const char* error;
    } rows[] = {
        {"file:///etc/passwd", "Unsupported protocol"},
        {"ftp://127.0.0.1/x", "Unsupported protocol"},
        {"gopher://127.0.0.1/", "Unsupported protocol"},
        {"httpx://127.0.0.1/", "Unsupported protocol"},
        {"javascript:alert(1)", "Unsupported protocol"},
        {"", "URL using bad/illegal format or missing URL"},
        {"127.0.0.1/text", "URL using bad/illegal format or missing URL"},
        {"http:/127.0.0.1/", "URL using bad/illegal format or missing URL"},
        {"http://", "URL using bad/illegal format or missing URL"},
        {"http://127.0.0.1/a\r\nHost: other", "URL using bad/illegal format or missing URL"},
    };
    for (const auto& row : rows) {
        auto r = client.get(row.url);
        EXPECT_TRUE(r->isDone()) << row.url; // at once, before any poll
        EXPECT_EQ(r->error(), row.error) << row.url;
        EXPECT_EQ(r->url(), row.url);
    }
    // Refused addresses never join the pending requests.
    EXPECT_EQ(client.pending(), 0u);
}

TEST_F(WebClientTest, PicturesDecodeFromTheBody) {
    auto png = client.get(server.url("/picture.png"));
    auto jpg = client.get(server.url("/picture.jpg"));
    auto text = client.get(server.url("/text"));
    EXPECT_FALSE(png->texture()); // not done yet
    ASSERT_TRUE(pumpUntilDone(client, {png, jpg, text}));
    ASSERT_TRUE(png->texture()) << png->textureError();
    EXPECT_EQ(png->texture()->width, 32);
    // PNG is lossless, so the pixels must match exactly. JPEG is not, so for that picture just the
    // size is compared.
    EXPECT_EQ(png->texture()->rgba, checker(32, 24).rgba);
    ASSERT_TRUE(jpg->texture()) << jpg->textureError();
    EXPECT_EQ(jpg->texture()->width, 48);
    EXPECT_EQ(jpg->texture()->height, 32);
    EXPECT_FALSE(text->texture());
    EXPECT_FALSE(text->textureError().empty());
}

TEST(FakeTransport, CannedAnswersArriveAfterTheirDelay) {
    WebClient client(std::make_unique<FakeTransport>());
    FakeTransport& fake = *client.fake();
    fake.setAnswer("https://promo.test/page.html", "<img src='a.png'>");
    // A delay of 2 means two polls pass without the answer and the third one brings it.
    fake.setAnswer("https://promo.test/later", "slow", 200, 2);
    fake.setAnswer("https://promo.test/gone", "not here", 404);
    fake.setFailure("https://promo.test/timeout", "Timeout was reached");
    fake.setAnswer("https://promo.test/huge", std::string(100, 'x'));
    WebOptions tiny;
    tiny.maxBodyBytes = 10;

    auto page = client.get("https://promo.test/page.html");
    auto later = client.get("https://promo.test/later");
    auto gone = client.get("https://promo.test/gone");
    auto timeout = client.get("https://promo.test/timeout");
    auto huge = client.get("https://promo.test/huge", tiny);
    auto unknown = client.get("https://promo.test/unknown");
    auto refused = client.get("ftp://promo.test/page.html");
    EXPECT_FALSE(page->isDone()); // answers come with a poll, as from the network
    // The ftp address is missing from this list because the client refuses it before the transport
    // sees it. Taking the list also empties it, as the next check shows.
    EXPECT_EQ(fake.takeRequested(),
              (std::vector<std::string>{"https://promo.test/page.html", "https://promo.test/later",
                                        "https://promo.test/gone", "https://promo.test/timeout",
                                        "https://promo.test/huge", "https://promo.test/unknown"}));
    EXPECT_TRUE(fake.takeRequested().empty());

    client.poll();
    EXPECT_EQ(page->text(), "<img src='a.png'>");
    EXPECT_EQ(page->error(), "");
    EXPECT_EQ(gone->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(gone->text(), "not here");
    EXPECT_EQ(timeout->error(), "Timeout was reached");
    EXPECT_EQ(huge->error(), "Maximum file size exceeded");
    EXPECT_EQ(unknown->error(), "Couldn't connect to server");
    EXPECT_EQ(refused->error(), "Unsupported protocol");
    EXPECT_FALSE(later->isDone());
    client.poll();
    EXPECT_FALSE(later->isDone());
    client.poll();
    EXPECT_TRUE(later->isDone());
    EXPECT_EQ(later->text(), "slow");

    // Replacing the transport ends what is still waiting instead of leaving it hanging.
    auto pending = client.get("https://promo.test/later");
    // The request made just above has had no poll yet, so it is this call that finishes it, with
    // an error its owner can see.
    client.useFake();
    EXPECT_TRUE(pending->isDone());
    EXPECT_EQ(pending->error(), "Request aborted");
}

} // namespace
} // namespace rv
