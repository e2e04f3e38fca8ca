#pragma once
// The social-network service as the game sees it: initialise, report the app active, share a
// link, send an app request. Callbacks run on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rv::game {

/// Share dialog modes of the SDK.
namespace sharemode {
inline constexpr int Automatic = 0;
inline constexpr int Native = 1;
inline constexpr int Web = 2;
} // namespace sharemode

struct ShareResult {
    bool cancelled = false;
    std::string error;
    std::string rawResult;
};

struct AppRequestResult {
    bool cancelled = false;
    std::string error;
    std::string rawResult;  ///< the service's answer as received
};

struct AppRequest {
    std::string message;
    std::vector<std::string> to;            ///< recipients; empty: the player picks them
    std::vector<std::string> filters;
    std::vector<std::string> excludeIds;
    std::optional<int> maxRecipients;
    std::string data;
    std::string title;
};

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool isInitialized() = 0;
    /// onInit runs once initialisation has ended (successfully or not); onHide runs when the
    /// SDK's own screens cover (false) or uncover (true) the game.
    virtual void init(std::function<void()> onInit, std::function<void(bool isGameShown)> onHide) = 0;
    virtual void activateApp() = 0;
    virtual void setShareDialogMode(int mode) = 0;
    virtual void shareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                           const std::string& pictureUrl, std::function<void(const ShareResult&)> callback) = 0;
    virtual void appRequest(const AppRequest& request, std::function<void(const AppRequestResult&)> callback) = 0;
};

/// The current engine's SDK (a LocalSocial unless another is in the engine's SocialSdk slot).
SocialSdk& socialSdk();

} // namespace rv::game
