/*
 * Logs each social request in calls and makes up an answer from the SDK's state at that moment.
 * The outcome of init() decides whether later shares and app requests get a result or an error.
 * Answers go through the engine's post queue, and this class is registered as the default
 * SocialSdk service.
 */
#include "game/platform/LocalSocial.h"

#include "engine/core/Engine.h"

#include <memory>

namespace rv::game {
namespace {

// The service answers asynchronously: on the main thread at the next frame.
void answerLater(std::function<void()> fn) {
    // With no engine there is no next frame: the callback then runs before the request itself
    // returns.
    if (Engine::hasCurrent()) engine().post(std::move(fn));
    else fn();
}

[[maybe_unused]] const bool registered =
    registerDefaultService<SocialSdk>([](Engine&) { return std::make_shared<LocalSocial>(); });

} // namespace

void LocalSocial::init(std::function<void()> onInit, std::function<void(bool)> onHide) {
    calls.push_back("init");
    hideCallback = std::move(onHide);
    const bool ok = !failInit;
    // Cleared at once, so one failure is used by one init; the answer carries its own copy in ok.
    failInit = false;
    // The answer finds the SDK only while it is still installed somewhere.
    answerLater([weak = weak_from_this(), ok, onInit = std::move(onInit)] {
        auto self = weak.lock();
        if (!self) return;
        // Set before onInit runs, so the callback can already ask isInitialized().
        self->initialized = ok;
        if (onInit) onInit();
    });
}

void LocalSocial::setShareDialogMode(int mode) {
    shareDialogMode = mode;
    calls.push_back("setShareDialogMode " + std::to_string(mode));
}

void LocalSocial::shareLink(const std::string& contentUrl, const std::string&, const std::string&, const std::string&,
                            std::function<void(const ShareResult&)> callback) {
    calls.push_back("shareLink " + contentUrl);
    if (!callback) return;
    ShareResult r;
    // Judged when the call is made: a share sent before the init answer has arrived gets the
    // error.
    if (!initialized) r.error = "The SDK has not been initialized";
    else r.rawResult = "{\"postId\":\"local_post\"}";
    answerLater([callback = std::move(callback), r] { callback(r); });
}

void LocalSocial::appRequest(const AppRequest& request, std::function<void(const AppRequestResult&)> callback) {
    calls.push_back("appRequest " + request.message);
    AppRequestResult r;
    if (!initialized) {
        r.error = "The SDK has not been initialized";
        r.rawResult = "{\"error\":\"The SDK has not been initialized\"}";
    } else {
        // The id is used up even without a callback: the first request gets 1000, the next 1001.
        r.rawResult = "{\"request\":\"" + std::to_string(nextRequestId_++) + "\",\"to\":[]}";
    }
    if (!callback) return;
    answerLater([callback = std::move(callback), r] { callback(r); });
}

void LocalSocial::coverGame(bool covered) {
    // Inverted because the hide callback takes whether the game is shown: coverGame(true) passes
    // false.
    if (hideCallback) hideCallback(!covered);
}

// Needs a current engine with the service present; the result is dereferenced unchecked.
SocialSdk& socialSdk() { return *engine().service<SocialSdk>(); }

} // namespace rv::game
