#pragma once
// The cross-promotion banner: shows the cached banner at once, refreshes it from the promotion
// page when the cache is missing, foreign or old, and opens the banner's link when pressed.
#include "engine/core/Behaviour.h"
#include "game/services/PromoPage.h"

#include <future>
#include <memory>
#include <optional>
#include <string>

namespace rv {
class SceneNode;
class Sprite;
class Texture;
class UiButton;
class WebRequest;
} // namespace rv

namespace rv::game {

class PromoLoader : public Behaviour {
public:
    PromoLoader();

    std::shared_ptr<Sprite> sprite;
    Ref<SceneNode> buttonFrame;
    Ref<UiButton> gumb;
    std::shared_ptr<Texture> image;
    int cacheTimeoutInHours = 4;
    std::string containingPageGeneral;
    std::string urlToOpenGeneral;
    std::string urlToOpen;
    std::shared_ptr<WebRequest> wwwImage;
    std::shared_ptr<WebRequest> wwwContainingPage;

    /// Bound to the banner: opens the link (http or https only) and logs "PromoButton".
    void OpenLink();
    std::string GetContainingURL();
    std::string GetImageID();
    std::string GetCacheFilePath();
    std::string GetContainingURLFilePath();
    std::string GetURLToOpenFilePath();
    void CheckImage();
    void LoadImageFromCache();
    bool IsCacheOld();
    void BeginRefreshImage();

    /// Pages up to this size are scanned within the frame; larger ones on a worker thread.
    static constexpr std::size_t kInlineScanBytes = 64 * 1024;
    /// Largest banner picture accepted, in pixels.
    static constexpr int kMaxPicturePixels = 2048 * 2048;

    void awake() override;
    void start() override;
    void update() override;
    /// With scene reads in step (the harness), a page scanned beside the frames is waited for
    /// at the end of the frame that started it, so its result lands on a fixed frame.
    void lateUpdate() override;

private:
    std::string cachePath(const char* kind);
    void showPicture(std::shared_ptr<Texture> picture);
    bool writeCache();
    void applyScan(const PromoPageScan& scan);
    std::future<PromoPageScan> pageScan_;
    bool cachedPictureUnreadable_ = false;
};

} // namespace rv::game
