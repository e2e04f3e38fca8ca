#pragma once
// A stand-in for the social network: records what was asked and answers as the service would,
// one frame later on the main thread (initialisation succeeds unless told to fail; an app
// request answers with a request id and the empty recipient list).
#include "game/platform/SocialSdk.h"

#include <memory>

namespace rv::game {

class LocalSocial final : public SocialSdk, public std::enable_shared_from_this<LocalSocial> {
public:
    bool isInitialized() override { return initialized; }
    void init(std::function<void()> onInit, std::function<void(bool)> onHide) override;
    void activateApp() override { ++activations; calls.push_back("activateApp"); }
    void setShareDialogMode(int mode) override;
    void shareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                   const std::string& pictureUrl, std::function<void(const ShareResult&)> callback) override;
    void appRequest(const AppRequest& request, std::function<void(const AppRequestResult&)> callback) override;

    /// The SDK's screens cover or uncover the game (calls the hide callback).
    void coverGame(bool covered);

    bool initialized = false;
    bool failInit = false;  ///< the next init ends without being initialised
    int activations = 0;
    int shareDialogMode = 0;
    std::vector<std::string> calls;  ///< "init", "activateApp", "shareLink <url>", "appRequest <message>"
    std::function<void(bool)> hideCallback;

private:
    int nextRequestId_ = 1000;
};

} // namespace rv::game
