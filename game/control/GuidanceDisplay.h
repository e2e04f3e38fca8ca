#pragma once
// The way to the next goal on the level's panel: an arrow at the top of the view that points
// along the way (turned against the camera's heading, so "up" is straight ahead as seen) with
// the metres left, and a round minimap in a top corner with the roads round the player, the
// way and the goal's marker, turned so the heading points up. Driving, the goal is the
// checkpoint, then the parking place; on foot it is the house, or the vehicle to get into
// while the goal is still a drive away.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/control/MinimapPicture.h"

#include <memory>
#include <string>
#include <vector>

namespace rv {
class Texture;
}

namespace rv::game {

class GuidanceDisplay : public Behaviour {
public:
    static Ref<GuidanceDisplay> instance;

    Ref<SceneNode> compass;        ///< the arrow's panel, hidden while there is no goal
    Ref<SceneNode> arrow;          ///< turned to point along the way
    Ref<UiText> distanceText;      ///< "350 m", "1.2 km"
    Ref<SceneNode> minimap;        ///< the minimap's frame, hidden while there is no goal
    Ref<UiImage> minimapImage;     ///< shows the picture; its node turns with the heading
    float range = 110;             ///< metres from the minimap's centre to its rim, standing
    float maxRange = 420;          ///< zoomed out at most this far (at speed, or for the next turn)
    int pictureSize = 192;         ///< pixels across the minimap's picture
    float refreshSeconds = 0.1f;   ///< how often the way is planned and the picture drawn
    int plansMade = 0;             ///< ways planned so far: their rate is a cost the tests hold
    int picturesDrawn = 0;         ///< minimap pictures drawn so far, likewise

    /// What the panel points at: "checkpoint", "parking", "finish", "vehicle", or "".
    const std::string& target() const { return target_; }
    /// Degrees from straight ahead (as the camera looks) to the way, positive to the right.
    float bearing() const { return bearing_; }
    /// Metres to the target along the way.
    float distance() const { return distance_; }
    /// Metres from the minimap's centre to its rim as now drawn.
    float minimapRange() const { return zoom_; }
    bool minimapShown() const { return minimap && minimap->activeInHierarchy(); }
    const MinimapPicture* picture() const { return picture_.get(); }
    const std::string& spriteName() const { return spriteName_; }

    /// Degrees from `heading` (flat) to the direction from `from` to `to`, positive clockwise
    /// seen from above (to the right), in (-180, 180].
    static float bearingTo(Vec3 from, Vec3 heading, Vec3 to);
    /// The point `ahead` metres along `path` (flat), or its end when it is shorter.
    static Vec3 pointAlong(const std::vector<Vec3>& path, float ahead);
    /// "350 m" under a kilometre, else "1.2 km".
    static std::string distanceLabel(float metres);

    void awake() override;
    void onDestroy() override;
    void lateUpdate() override;

private:
    void plan(const SceneNode& body);
    Vec3 viewHeading(const SceneNode& body) const;
    void show(bool shown);
    float wantedRange(const SceneNode& body) const;

    std::string target_;
    float bearing_ = 0, distance_ = 0;
    std::vector<Vec3> path_;
    Vec3 aim_{0};
    float sinceRefresh_ = 1e9f;
    float zoom_ = 0;
    std::unique_ptr<MinimapPicture> picture_;
    std::shared_ptr<Texture> texture_;
    std::string spriteName_;
};

} // namespace rv::game
