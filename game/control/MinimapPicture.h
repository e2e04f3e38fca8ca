#pragma once
// The minimap's picture: the roads round the player, the way to the next goal and the goal's
// marker, in a round picture with north (+z) up, centred on the player. The panel turns the
// picture so the player's heading points up and draws the player's arrow over it, so the
// picture itself needs drawing only a few times a second.
#include "engine/core/Math.h"
#include "engine/render/ImageCodec.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace rv::game {

class RoadGraph;

class MinimapPicture {
public:
    /// Colours of the picture, 0..255 RGB.
    struct Rgb {
        float r, g, b;
    };
    static constexpr Rgb kGround{34, 58, 44};
    static constexpr Rgb kRoadEdge{18, 24, 22};
    static constexpr Rgb kRoad{196, 200, 190};
    static constexpr Rgb kRouteEdge{10, 60, 120};
    static constexpr Rgb kRoute{50, 170, 255};
    static constexpr Rgb kRim{245, 245, 240};

    /// A round picture (the minimap) or a square one (the map screen).
    enum class Shape { Disc, Square };

    /// A picture of size × size pixels showing `range` metres from its centre to its rim.
    explicit MinimapPicture(int size = 192, float range = 110, Shape shape = Shape::Disc);

    /// Metres from the centre to the rim from the next drawing on (the minimap zooms out with speed).
    void setRange(float range) { range_ = std::max(range, 1.0f); }
    /// A marker over the last drawing: a disc of `radius` pixels in `colour` with a light ring.
    void marker(Vec3 world, Rgb colour, float radius = 5.5f);
    /// An arrow over the last drawing at `world`, pointing along `heading` (the player).
    void pointer(Vec3 world, Vec3 heading, Rgb colour, float length = 14);

    /// Draws the picture centred on `centre`: every road of the graph (may be null) near it,
    /// the way `route` (from the player on), and the goal's marker in `goalColour` (pinned to
    /// the rim, on the goal's side, when the goal lies beyond the range).
    void draw(const RoadGraph* roads, Vec3 centre, const std::vector<Vec3>& route, std::optional<Vec3> goal,
              Rgb goalColour);

    const Image& image() const { return image_; }
    int size() const { return size_; }
    float range() const { return range_; }
    /// Where a world point falls in the picture, in pixels from its top-left corner.
    Vec2 toPixel(Vec3 world) const;
    /// The colour drawn at a pixel (alpha 0 outside the disc).
    glm::u8vec4 pixel(int x, int y) const;

private:
    void fill(Rgb colour);
    void stroke(Vec2 a, Vec2 b, float radius, Rgb colour);
    void polyline(const std::vector<Vec2>& points, float radius, Rgb colour);
    void disc(Vec2 c, float radius, Rgb colour);
    std::vector<Vec2> visible(const std::vector<Vec3>& points) const;
    void finish();

    int size_;
    float range_;
    Vec3 centre_{0};
    std::vector<Rgb> rgb_;
    std::vector<float> rim_, alpha_;  ///< per pixel: the rim's share, and the drawn alpha
    Image image_;
};

} // namespace rv::game
