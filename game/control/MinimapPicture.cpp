/*
 * Rasterises a small map on the CPU into a float colour buffer and converts that to an RGBA image.
 * The constructor works out the outline's alpha and rim once per pixel; draw then paints ground,
 * roads, route and goal in that order, later layers covering earlier ones. Markers and pointers
 * are painted over the same buffer afterwards, using the centre and range that the last drawing
 * left. Each of these public drawing calls ends in finish, which is what brings the image up to
 * date.
 */
#include "game/control/MinimapPicture.h"

#include "game/world/RoadGraph.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

namespace {
constexpr float kRimWidth = 3.0f;
constexpr float kInsideAlpha = 0.9f;

// Projects p onto the segment and clamps to its ends, which gives strokes round caps. A segment of
// almost no length counts as the point a, which is how disc gets a circle out of stroke.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}
} // namespace

// Sizes below 16 pixels and ranges below 1 metre are raised to those limits, so the scale's
// divisor is never zero. rgb_ is sized from size_, so size_ must stay declared before it.
MinimapPicture::MinimapPicture(int size, float range, Shape shape)
    : size_(std::max(size, 16)), range_(std::max(range, 1.0f)),
      rgb_(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_), kGround) {
    image_.width = image_.height = size_;
    image_.rgba.assign(rgb_.size() * 4, 0);
    // The disc's outline is the same in every picture: its coverage and rim, worked out once.
    float half = static_cast<float>(size_) * 0.5f;
    float outer = half - 0.5f;
    rim_.resize(rgb_.size());
    alpha_.resize(rgb_.size());
    for (int y = 0; y < size_; ++y)
        for (int x = 0; x < size_; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) + static_cast<std::size_t>(x);
            // Distances are measured from pixel centres, hence the half added to each coordinate.
            float dx = static_cast<float>(x) + 0.5f - half, dy = static_cast<float>(y) + 0.5f - half;
            // A square's edge is where either coordinate reaches it.
            float d = shape == Shape::Square ? std::max(std::fabs(dx), std::fabs(dy)) : std::sqrt(dx * dx + dy * dy);
            // Falls from 1 to 0 across one pixel at the outline, which smooths the edge; the rim's
            // inner edge below is softened the same way.
            float inside = std::clamp(outer - d + 0.5f, 0.0f, 1.0f);
            rim_[i] = std::clamp(d - (outer - kRimWidth) + 0.5f, 0.0f, 1.0f);
            // The map's inside is slightly see-through and turns opaque towards the rim.
            alpha_[i] = inside * (kInsideAlpha + (1.0f - kInsideAlpha) * rim_[i]);
        }
}

Vec2 MinimapPicture::toPixel(Vec3 p) const {
    float half = static_cast<float>(size_) * 0.5f;
    // The range ends at the rim's inner edge: with 192 pixels and 110 metres the scale is 93 /
    // 110, about 0.85 pixels a metre, so a point 110 metres east falls at x = 189. Image rows run
    // downwards, so z is subtracted to keep north up.
    float s = (half - kRimWidth) / range_;
    return {half + (p.x - centre_.x) * s, half - (p.z - centre_.z) * s};
}

glm::u8vec4 MinimapPicture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return {0, 0, 0, 0};
    const std::uint8_t* q = &image_.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) + static_cast<std::size_t>(x)) * 4];
    return {q[0], q[1], q[2], q[3]};
}

void MinimapPicture::fill(Rgb colour) { std::fill(rgb_.begin(), rgb_.end(), colour); }

// Visits only the segment's bounding box, grown by the radius and a pixel for the soft edge and
// cut to the picture. A stroke wholly outside gives an empty loop.
void MinimapPicture::stroke(Vec2 a, Vec2 b, float radius, Rgb c) {
    // Coverage from the distance to the segment, clamped to a pixel: smooth edges at any angle.
    int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - radius - 1)));
    int x1 = std::min(size_ - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + radius + 1)));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - radius - 1)));
    int y1 = std::min(size_ - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + radius + 1)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = segmentDistance({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, a, b);
            float cover = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
            if (cover <= 0) continue;
            Rgb& o = rgb_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) + static_cast<std::size_t>(x)];
            o = {o.r + (c.r - o.r) * cover, o.g + (c.g - o.g) * cover, o.b + (c.b - o.b) * cover};
        }
}

void MinimapPicture::disc(Vec2 c, float radius, Rgb colour) { stroke(c, c, radius, colour); }

// A single point becomes a dot, and an empty list draws nothing.
void MinimapPicture::polyline(const std::vector<Vec2>& points, float radius, Rgb colour) {
    if (points.size() == 1) disc(points[0], radius, colour);
    for (std::size_t i = 1; i < points.size(); ++i) stroke(points[i - 1], points[i], radius, colour);
}

std::vector<Vec2> MinimapPicture::visible(const std::vector<Vec3>& points) const {
    // Points a few pixels apart add nothing but work: keep one every 6 px (the curves stay round
    // at this scale).
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vec2 p = toPixel(points[i]);
        // Distance is measured from the last point kept, not the last one seen, so closely spaced
        // points still add up to a step. The final point is kept regardless, so that lines reach
        // their real end.
        if (out.empty() || i + 1 == points.size() || glm::length(p - out.back()) >= 6.0f) out.push_back(p);
    }
    return out;
}

void MinimapPicture::draw(const RoadGraph* roads, Vec3 centre, const std::vector<Vec3>& route, std::optional<Vec3> goal,
                          Rgb goalColour) {
    centre_ = centre;
    fill(kGround);
    float half = static_cast<float>(size_) * 0.5f;
    float s = (half - kRimWidth) / range_;
    if (roads) {
        std::vector<std::pair<std::vector<Vec2>, float>> near;
        for (const RoadEdge& e : roads->edges()) {
            if (e.points.empty()) continue;
            // A flat bounding box, with z held in y, lets roads far from the centre be skipped
            // before any of their points are converted.
            Vec2 lo{1e30f}, hi{-1e30f};
            for (const Vec3& p : e.points) {
                lo = glm::min(lo, Vec2(p.x, p.z));
                hi = glm::max(hi, Vec2(p.x, p.z));
            }
            float reach = range_ * 1.05f + e.width;
            if (lo.x > centre.x + reach || hi.x < centre.x - reach || lo.y > centre.z + reach || hi.y < centre.z - reach)
                continue;
            // Drawn wider than to scale, as maps do, so a street reads at a glance.
            near.emplace_back(visible(e.points), std::max(2.5f, e.width * 0.75f * s));
        }
        // Every road's dark edge first, then the asphalt over all of them: junctions join cleanly.
        for (const auto& [line, r] : near) polyline(line, r + 1.2f, kRoadEdge);
        for (const auto& [line, r] : near) polyline(line, r, kRoad);
    }
    if (route.size() >= 2) {
        std::vector<Vec2> line = visible(route);
        polyline(line, 4.4f, kRouteEdge);
        polyline(line, 3.0f, kRoute);
    }
    if (goal) {
        Vec2 p = toPixel(*goal);
        Vec2 off = p - Vec2(half);
        // Leaves room for the 7.5 pixel ring inside the rim: 84 pixels from the centre in a
        // picture of 192.
        float limit = half - kRimWidth - 9.0f;
        if (glm::length(off) > limit) p = Vec2(half) + off * (limit / glm::length(off));
        disc(p, 7.5f, kRim);
        disc(p, 5.5f, goalColour);
    }
    finish();
}

void MinimapPicture::marker(Vec3 world, Rgb colour, float radius) {
    Vec2 p = toPixel(world);
    disc(p, radius + 2.0f, kRim);
    disc(p, radius, colour);
    finish();
}

void MinimapPicture::pointer(Vec3 world, Vec3 heading, Rgb colour, float length) {
    Vec2 p = toPixel(world);
    // The z component is negated to match the image's downward rows; a heading with no flat length
    // points north.
    Vec2 f(heading.x, -heading.z);
    if (glm::length(f) < 1e-4f) f = Vec2(0, -1);
    f = glm::normalize(f);
    Vec2 side(-f.y, f.x);
    Vec2 tip = p + f * (length * 0.6f), tail = p - f * (length * 0.4f);
    // A chevron: two strokes from the tip back to either side, outlined.
    for (float r : {3.6f, 2.2f}) {
        Rgb c = r > 3 ? kRoadEdge : colour;
        stroke(tip, tail + side * (length * 0.45f), r, c);
        stroke(tip, tail - side * (length * 0.45f), r, c);
        stroke(tip, p - f * (length * 0.1f), r, c);
    }
    finish();
}

// Blends the rim into the output bytes only and leaves rgb_ without it, so a marker can be added
// and finish run again without the rim being applied twice. It also means the rim covers whatever
// was painted beneath it.
void MinimapPicture::finish() {
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    for (std::size_t i = 0; i < rgb_.size(); ++i) {
        Rgb c = rgb_[i];
        float rim = rim_[i];
        std::uint8_t* q = &image_.rgba[i * 4];
        q[0] = byte(c.r + (kRim.r - c.r) * rim);
        q[1] = byte(c.g + (kRim.g - c.g) * rim);
        q[2] = byte(c.b + (kRim.b - c.b) * rim);
        q[3] = byte(alpha_[i] * 255.0f);
    }
}

} // namespace rv::game
