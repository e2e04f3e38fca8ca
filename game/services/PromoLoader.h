#pragma once
// The cross-promotion banner: shows the cached banner at once, refreshes it from the promotion
// page when the cache is missing, foreign or old, and opens the banner's link when pressed.
#include "engine/core/Behaviour.h"
#include "engine/render/ImageCodec.h"

#include <memory>
#include <optional>
#include <string>

namespace rv {
class SceneNode;
class UiButton;
class WebRequest;
} // namespace rv

namespace rv::game {

/// A rectangle of a picture shown by an image (x, y, width, height in pixels; pivot 0..1).
struct PromoSprite {
    std::string name;  ///< the runtime sprite name the button's image shows
    int x = 0, y = 0, width = 0, height = 0;
    float pivotX = 0, pivotY = 0;
};

class PromoLoader : public Behaviour {
public:
    PromoLoader();

    PromoSprite sprite;
    Ref<SceneNode> buttonFrame;
    Ref<UiButton> gumb;
    std::optional<Image> image;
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

    /// Largest banner picture accepted, in pixels.
    static constexpr int kMaxPicturePixels = 2048 * 2048;
    /// Quality of the cached JPEG.
    static constexpr int kJpegQuality = 75;

    void awake() override;
    void start() override;
    void update() override;

private:
    std::string cachePath(const char* kind);
    void showPicture(Image picture);
    bool writeCache();
    bool cachedPictureUnreadable_ = false;
};

} // namespace rv::game
