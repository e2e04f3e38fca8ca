#pragma once
// The map screen: the whole map area with its roads, the way still ahead, the truck (or the
// character on foot) and the goals, over the paused level. Opened from the pause menu or with M;
// opened while driving it pauses the level and closing it drives on.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/UiImage.h"
#include "game/control/MinimapPicture.h"

#include <memory>
#include <string>

namespace rv {
class Texture;
}

namespace rv::game {

class AreaMapScreen : public Behaviour {
public:
    static Ref<AreaMapScreen> instance;

    Ref<SceneNode> overlay;  ///< the screen's panel, hidden while the map is closed
    Ref<UiImage> image;      ///< shows the picture
    int pictureSize = 560;   ///< pixels across the picture
    float refreshSeconds = 0.5f;

    bool shown() const { return overlay && overlay->activeSelf(); }
    const MinimapPicture* picture() const { return picture_.get(); }

    void Show();
    void Hide();
    void Toggle();

    void awake() override;
    void onDestroy() override;
    void lateUpdate() override;

private:
    void draw();

    std::unique_ptr<MinimapPicture> picture_;
    std::shared_ptr<Texture> texture_;
    std::string spriteName_;
    bool resumeOnHide_ = false;
    float sinceDrawn_ = 0;
};

}  // namespace rv::game
