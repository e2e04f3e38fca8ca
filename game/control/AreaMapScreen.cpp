/*
 * Draws the road map into a picture that a UI image shows through a sprite in the shared library.
 * awake() makes the picture, texture and sprite, and must run before anything is drawn. Show() and
 * Hide() switch the overlay and, when the map was opened from the main canvas, pause and resume
 * the level through InGameCanvasManager. While the overlay is on, lateUpdate() redraws at
 * intervals and closes the map once the menu behind it is gone.
 */
#include "game/control/AreaMapScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "game/level/GameManager.h"
#include "game/level/InGameCanvasManager.h"
#include "game/world/Guidance.h"
#include "game/world/RoadGraph.h"
#include "game/world/RoadNetwork.h"

#include <algorithm>
#include <atomic>

namespace rv::game {

Ref<AreaMapScreen> AreaMapScreen::instance;

namespace {
constexpr MinimapPicture::Rgb kCheckpoint{255, 205, 40};
constexpr MinimapPicture::Rgb kParking{80, 220, 110};
constexpr MinimapPicture::Rgb kHouse{255, 140, 50};
constexpr MinimapPicture::Rgb kPlayer{255, 255, 255};
constexpr float kMargin = 1.08f;  // room round the area's outermost road

bool live(const Ref<SceneNode>& n) { return n && n->activeInHierarchy(); }
bool canvasShown(const Ref<Canvas>& c) { return c && c->node().activeInHierarchy(); }
}  // namespace

void AreaMapScreen::awake() {
    instance = this;
    // pictureSize is read only here; changing it later does not resize the picture.
    picture_ = std::make_unique<MinimapPicture>(pictureSize, 100.0f, MinimapPicture::Shape::Square);
    texture_ = std::make_shared<Texture>(picture_->image());
    texture_->wrapMode = TextureWrap::Clamp;
    // The library is shared by every engine of the process: each screen draws under its own name.
    static std::atomic<int> screens{0};
    spriteName_ = "areamap." + std::to_string(++screens);
    float s = static_cast<float>(picture_->size());
    SpriteLibrary::add(spriteName_, Sprite::create(texture_, {0, 0, s, s}, {0.5f, 0.5f}));
    if (UiImage* img = image.get()) img->sprite = spriteName_;
}

void AreaMapScreen::onDestroy() {
    // A later screen may have taken over the instance, so only the current holder clears it.
    if (instance.get() == this) instance = nullptr;
    if (!spriteName_.empty()) SpriteLibrary::remove(spriteName_);
}

void AreaMapScreen::Show() {
    if (shown()) return;
    resumeOnHide_ = false;
    if (InGameCanvasManager* menus = InGameCanvasManager::instance.get(); menus && canvasShown(menus->mainCanvas)) {
        // Looked at while driving: the level waits, as it does in the pause menu.
        menus->PauseMenu();
        // Set only when this call did the pausing. Opened from a menu that was already up, the map
        // closes back to that menu and the level stays paused.
        resumeOnHide_ = true;
    }
    if (SceneNode* o = overlay.get()) o->setActive(true);
    draw();
}

void AreaMapScreen::Hide() {
    if (!shown()) return;
    if (SceneNode* o = overlay.get()) o->setActive(false);
    InGameCanvasManager* menus = InGameCanvasManager::instance.get();
    GameManager* gm = GameManager::instance.get();
    // Resumes only if the run has not finished and the finish canvas is still up; otherwise the
    // menus have already moved on and are left alone.
    if (resumeOnHide_ && menus && !(gm && gm->finish) && canvasShown(menus->finishCanvas)) menus->resumeLevel();
    resumeOnHide_ = false;
}

void AreaMapScreen::Toggle() { shown() ? Hide() : Show(); }

void AreaMapScreen::draw() {
    RoadNetwork* net = RoadNetwork::find();
    const RoadGraph* roads = net ? net->roads() : nullptr;
    // The bounds start inverted, so lo.x > hi.x after the loop means that no road point was found.
    // The view then centres on the player's body, or on the origin without one.
    Vec3 lo(1e30f), hi(-1e30f);
    if (roads)
        for (const RoadEdge& e : roads->edges())
            for (const Vec3& p : e.points) lo = glm::min(lo, p), hi = glm::max(hi, p);
    Guidance* g = Guidance::instance.get();
    SceneNode* body = g ? g->playerBody() : nullptr;
    if (lo.x > hi.x) { lo = hi = body ? body->position() : Vec3(0); }
    Vec3 centre = (lo + hi) * 0.5f;
    // Half the longer side, at least 50, plus the margin: roads spanning 400 by 300 give 200 *
    // 1.08 = 216, and no roads give 54.
    picture_->setRange(std::max({(hi.x - lo.x) * 0.5f, (hi.z - lo.z) * 0.5f, 50.0f}) * kMargin);
    std::vector<Vec3> way;
    // The second argument is true when the body being followed is the character.
    if (g && body) way = g->route(*body, body == g->character.get());
    picture_->draw(roads, centre, way, std::nullopt, kPlayer);
    GameManager* gm = GameManager::instance.get();
    if (g) {
        // The checkpoint's marker goes once checkPoint1 is set, even if its node is still active.
        if (live(g->checkpoint) && !(gm && gm->checkPoint1))
            picture_->marker(g->checkpoint->position(), kCheckpoint, 8);
        if (live(g->parking)) picture_->marker(g->parking->position(), kParking, 8);
        if (live(g->finish)) picture_->marker(g->finish->position(), kHouse, 8);
    }
    // Drawn after the goals, so the player's pointer stays on top where they overlap.
    if (body) picture_->pointer(body->position(), body->forward(), kPlayer, 22);
    texture_->setImage(picture_->image());
}

void AreaMapScreen::lateUpdate() {
    if (!shown()) return;
    // The menus moved on without the map (resumed, an end of the run): it closes with them.
    InGameCanvasManager* menus = InGameCanvasManager::instance.get();
    if (menus && !canvasShown(menus->finishCanvas)) {
        // Cleared first so that Hide() only closes the overlay and does not touch the level.
        resumeOnHide_ = false;
        Hide();
        return;
    }
    // Unscaled time keeps the redraws coming whatever the time scale is. The count stands still
    // while the map is closed and is not reset by Show(), so the first redraw after opening can
    // come early.
    sinceDrawn_ += engine().time.unscaledDeltaTime;
    if (sinceDrawn_ < refreshSeconds) return;
    sinceDrawn_ = 0;
    draw();
}

RV_REFLECT(AreaMapScreen) {
    c.field("overlay", &AreaMapScreen::overlay);
    c.field("image", &AreaMapScreen::image);
    c.field("pictureSize", &AreaMapScreen::pictureSize);
    c.field("refreshSeconds", &AreaMapScreen::refreshSeconds);
    c.op("Show", &AreaMapScreen::Show);
    c.op("Hide", &AreaMapScreen::Hide);
    c.op("Toggle", &AreaMapScreen::Toggle);
}

}  // namespace rv::game
