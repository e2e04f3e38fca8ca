#include "game/render/VehicleShapes.h"

#include "engine/render/MeshBuilder.h"
#include "game/vehicle/VehicleTuning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rv::game {

namespace {

using Outline = std::vector<Vec2>;  // side view, (z, y)

constexpr float kPi = std::numbers::pi_v<float>;

// Trim colours (the trim and wheel materials are white: the vertex colour is the colour).
const Color kBlack{0.05f, 0.05f, 0.055f, 1};
const Color kChassis{0.11f, 0.11f, 0.12f, 1};
const Color kChrome{0.78f, 0.8f, 0.82f, 1};
const Color kSteel{0.45f, 0.46f, 0.48f, 1};
const Color kRubber{0.07f, 0.07f, 0.075f, 1};
const Color kTread{0.1f, 0.1f, 0.105f, 1};
const Color kPlate{0.92f, 0.92f, 0.86f, 1};
// Lamp glass while off, and lit (drawn without shading).
const Color kHeadLens{0.62f, 0.66f, 0.7f, 1};
const Color kTailLens{0.42f, 0.04f, 0.04f, 1};
const Color kReverseLens{0.66f, 0.66f, 0.66f, 1};
const Color kIndicatorLens{0.62f, 0.34f, 0.04f, 1};
const Color kLitHead{1.0f, 0.97f, 0.86f, 1};
const Color kLitTail{0.72f, 0.06f, 0.04f, 1};
const Color kLitBrake{1.0f, 0.1f, 0.06f, 1};
const Color kLitReverse{1.0f, 1.0f, 1.0f, 1};
const Color kLitIndicator{1.0f, 0.62f, 0.05f, 1};

Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The part of a convex outline on one side of a line (Sutherland-Hodgman against one edge):
// keeps the points p with dot(p, n) >= d.
Outline clip(const Outline& in, Vec2 n, float d) {
    Outline out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Vec2 a = in[i], b = in[(i + 1) % in.size()];
        const float da = glm::dot(a, n) - d, db = glm::dot(b, n) - d;
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}
Outline clipZ(const Outline& o, float z0, float z1) { return clip(clip(o, {1, 0}, z0), {-1, 0}, -z1); }
Outline clipY(const Outline& o, float y0) { return clip(o, {0, 1}, y0); }

// Height of an outline's top at z (for lamps and stripes that sit on it).
float topAt(const Outline& o, float z) {
    float best = -1e9f;
    for (std::size_t i = 0; i < o.size(); ++i) {
        const Vec2 a = o[i], b = o[(i + 1) % o.size()];
        if ((a.x - z) * (b.x - z) > 0 || a.x == b.x) continue;
        best = std::max(best, a.y + (b.y - a.y) * (z - a.x) / (b.x - a.x));
    }
    return best;
}

struct Builder {
    VehicleShape& s;
    MeshBuilder body, cab;
    std::array<MeshBuilder, kLampGroups> lit;
    MeshBuilder* part = &body;  // the cab of a truck while it is built

    explicit Builder(VehicleShape& shape) : s(shape) {}

    void paint(float k = 1) {
        part->setSubMesh(VehicleShape::Paint);
        part->setColor(shade({1, 1, 1, 1}, k));
    }
    void trim(Color c) {
        part->setSubMesh(VehicleShape::Trim);
        part->setColor(c);
    }
    void glass() {
        part->setSubMesh(VehicleShape::Glass);
        part->setColor({1, 1, 1, 1});
    }
    // Both sides: a box at x and at -x.
    void pair(Vec3 c, Vec3 size) {
        part->box(c, size);
        part->box({-c.x, c.y, c.z}, size);
    }
    // A lamp: its glass in the trim, and a slightly larger lit copy in its group.
    void lamp(LampGroup g, Vec3 c, Vec3 size, Color lens, Color on) {
        trim(lens);
        part->box(c, size);
        auto& m = lit[static_cast<int>(g)];
        m.setColor(on);
        m.box(c, size + Vec3(0.02f));
        s.lampCentres[static_cast<int>(g)].push_back(c);
    }
    // A lamp on both sides; the indicators go to their own side's group.
    void lampPair(LampGroup g, Vec3 c, Vec3 size, Color lens, Color on) {
        if (g == LampGroup::IndicatorLeft || g == LampGroup::IndicatorRight) {
            lamp(LampGroup::IndicatorRight, {std::fabs(c.x), c.y, c.z}, size, lens, on);
            lamp(LampGroup::IndicatorLeft, {-std::fabs(c.x), c.y, c.z}, size, lens, on);
            return;
        }
        lamp(g, c, size, lens, on);
        lamp(g, {-c.x, c.y, c.z}, size, lens, on);
    }
    // A flat window a little outside a side face at x (the face leaning in by `lean` per metre
    // of height above y0).
    void sideWindow(float x, const Outline& pane, float y0 = 0, float lean = 0) {
        glass();
        for (float sign : {-1.0f, 1.0f}) {
            std::vector<Vec3> corners;
            for (const Vec2& p : pane) corners.push_back({sign * (x - lean * (p.y - y0) + 0.012f), p.y, p.x});
            part->face(corners, {sign, 0, 0});
        }
    }
    // A window across the vehicle on the plane through two outline points (front or back).
    void endWindow(Vec2 a, Vec2 b, float halfA, float halfB, float outward) {
        glass();
        const Vec2 along = glm::normalize(b - a);
        Vec2 n(along.y, -along.x);  // perpendicular in (z, y)
        if (n.x * outward < 0) n = -n;
        const Vec2 pa = a + n * 0.012f + along * 0.04f, pb = b + n * 0.012f - along * 0.04f;
        part->face({{-halfA, pa.y, pa.x}, {halfA, pa.y, pa.x}, {halfB, pb.y, pb.x}, {-halfB, pb.y, pb.x}},
                   {0, n.y, n.x});
    }
    // A mudguard arching over a wheel: flat pieces from angle a0 to a1 (0 at the front, up is
    // pi/2) at radius r, across x0..x1.
    void arch(Vec3 centre, float r, float thickness, float x0, float x1, float a0, float a1, int pieces) {
        for (int i = 0; i < pieces; ++i) {
            const float u0 = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(pieces);
            const float u1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(pieces);
            const Vec2 d0(std::cos(u0), std::sin(u0)), d1(std::cos(u1), std::sin(u1));
            const Vec2 c(centre.z, centre.y);
            const Outline o{c + d0 * r, c + d1 * r, c + d1 * (r + thickness), c + d0 * (r + thickness)};
            for (float sign : {-1.0f, 1.0f}) part->prism(o, sign > 0 ? x0 : -x1, sign > 0 ? x1 : -x0);
        }
    }
    // A thin strip lying on the upward faces of an outline across |x| < half (a racing stripe).
    void stripe(const Outline& o, float half, float z0, float z1, float lift = 0.008f) {
        for (std::size_t i = 0; i < o.size(); ++i) {
            Vec2 a = o[i], b = o[(i + 1) % o.size()];
            if (std::fabs(b.x - a.x) < 1e-4f) continue;
            const Vec2 along = glm::normalize(b - a);
            Vec2 n(-along.y, along.x);
            if (n.y < 0) n = -n;
            if (n.y < 0.4f || topAt(o, (a.x + b.x) / 2) > (a.y + b.y) / 2 + 0.01f) continue;  // not a top face
            if (a.x > b.x) std::swap(a, b);
            const float lo = std::max(a.x, z0), hi = std::min(b.x, z1);
            if (hi <= lo) continue;
            auto at = [&](float z) { return a + (b - a) * ((z - a.x) / (b.x - a.x)) + n * lift; };
            const Vec2 p = at(lo), q = at(hi);
            part->face({{-half, p.y, p.x}, {half, p.y, p.x}, {half, q.y, q.x}, {-half, q.y, q.x}}, {0, n.y, n.x});
        }
    }
};

// One wheel: tyre and sidewalls, the rim a disc set into them with spokes (or a steel rim's
// holes) and a hub, so the wheel is seen to turn. Kept to a few hundred corners: a vehicle has
// up to eight and the traffic dozens.
Mesh makeWheel(float r, float width, float rimShare, bool alloy) {
    MeshBuilder b;
    const int seg = 12;
    const float h = width / 2, rim = r * rimShare;
    b.setColor(kRubber);
    b.cylinderX({0, 0, 0}, r, width, seg, false);
    b.setColor(kTread);
    for (float f : {-1.0f, 1.0f}) b.ringX({f * h, 0, 0}, rim, r, seg, f);
    const Color rimColour = alloy ? Color{0.72f, 0.74f, 0.77f, 1} : Color{0.82f, 0.82f, 0.8f, 1};
    for (float f : {-1.0f, 1.0f}) {
        const float x = f * (h - 0.012f);
        // The disc, a little inside the tyre's face.
        b.setColor(alloy ? shade(rimColour, 0.3f) : rimColour);
        std::vector<Vec3> disc;
        for (int i = 0; i < seg; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / seg;
            disc.push_back({x, std::cos(a) * rim, std::sin(a) * rim});
        }
        b.face(disc, {f, 0, 0});
        // Spokes (alloy) or the dark holes of a steel rim: what shows the wheel turning.
        const int n = 5;
        b.setColor(alloy ? rimColour : shade(rimColour, 0.35f));
        for (int k = 0; k < n; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / n;
            const Vec3 dir(0, std::cos(a), std::sin(a)), side(0, -std::sin(a), std::cos(a));
            const float w = alloy ? rim * 0.13f : rim * 0.12f, in = alloy ? rim * 0.2f : rim * 0.45f,
                        out = alloy ? rim * 0.95f : rim * 0.72f;
            const Vec3 o(x + f * 0.006f, 0, 0);
            b.face(
                {o + dir * in - side * w, o + dir * out - side * w, o + dir * out + side * w, o + dir * in + side * w},
                {f, 0, 0});
        }
        b.setColor(kChrome);
        b.cylinderX({f * (h - 0.01f), 0, 0}, rim * 0.28f, 0.05f, 6, false);
        std::vector<Vec3> cap;
        for (int i = 0; i < 6; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 6;
            cap.push_back({f * (h + 0.015f), std::cos(a) * rim * 0.28f, std::sin(a) * rim * 0.28f});
        }
        b.face(cap, {f, 0, 0});
    }
    return b.build("Wheel");
}

struct TruckLook {
    Color paint;
    float roof;     // cab roof height
    bool highRoof;  // a sleeper's raised roof
    bool visor, deflector, beacons, lightBar, bullBar, chromeTank;
    int stacks;  // exhaust stacks behind the cab: 0, 1 (right) or 2
    Color deck;
    bool roundRoof;
};

const TruckLook kTrucks[VehicleTuning::kGarageTrucks] = {
    {{0.95f, 0.72f, 0.08f, 1},
     3.0f,
     false,
     false,
     false,
     false,
     false,
     false,
     false,
     0,
     {0.45f, 0.32f, 0.2f, 1},
     false},
    {{0.2f, 0.58f, 0.26f, 1}, 3.05f, false, true, false, false, false, false, false, 1, {0.45f, 0.32f, 0.2f, 1}, true},
    {{0.62f, 0.66f, 0.72f, 1}, 3.6f, true, false, false, true, false, false, true, 1, {0.36f, 0.37f, 0.4f, 1}, false},
    {{0.14f, 0.3f, 0.78f, 1}, 3.05f, false, false, true, false, false, false, false, 0, {0.36f, 0.37f, 0.4f, 1}, false},
    {{0.78f, 0.12f, 0.1f, 1}, 3.3f, false, true, false, false, true, true, true, 2, {0.3f, 0.3f, 0.32f, 1}, false},
};

void buildTruck(VehicleShape& s, int k) {
    const TruckLook& t = kTrucks[std::clamp(k, 0, VehicleTuning::kGarageTrucks - 1)];
    s.paint = t.paint;
    s.truck = true;
    Builder b(s);
    const float W = 1.25f;  // half width of cab and bed
    const float front = 4.55f, back = 2.76f, floor = 1.0f;
    const float screenTop = 2.95f;

    // ---- The cab (its own mesh: hidden in the driver's-seat view).
    b.part = &b.cab;
    Outline cab{{back, floor}, {front, floor}, {front + 0.02f, 1.95f}, {front - 0.04f, 2.02f}, {4.36f, screenTop}};
    if (t.highRoof) cab.insert(cab.end(), {{4.05f, t.roof}, {back + 0.1f, t.roof}, {back, t.roof - 0.12f}});
    else if (t.roundRoof)
        cab.insert(cab.end(), {{4.26f, t.roof - 0.02f}, {3.2f, t.roof}, {back + 0.05f, t.roof - 0.18f}});
    else cab.insert(cab.end(), {{4.28f, t.roof}, {back + 0.06f, t.roof}, {back, t.roof - 0.08f}});
    b.paint();
    b.part->prism(cab, -W, W);
    // A darker band along the bottom of the cab and a stripe at the belt line.
    b.paint(0.8f);
    b.part->box({0, floor + 0.14f, (back + front) / 2 + 0.01f}, {2 * W + 0.02f, 0.28f, front - back + 0.02f});
    b.trim(shade(t.paint, 0.45f));
    b.pair({W + 0.006f, 1.92f, 3.6f}, {0.012f, 0.07f, 1.7f});
    // Windscreen with its dark frame, side windows in the doors, door seams and handles.
    b.endWindow({front - 0.04f, 2.02f}, {4.36f, screenTop}, W - 0.1f, W - 0.14f, 1);
    b.sideWindow(W, {{3.45f, 2.05f}, {4.42f, 2.05f}, {4.3f, 2.82f}, {3.45f, 2.82f}});
    if (t.highRoof) b.sideWindow(W, {{2.95f, 2.2f}, {3.3f, 2.2f}, {3.3f, 2.6f}, {2.95f, 2.6f}});
    b.trim(kBlack);
    b.pair({W + 0.006f, 1.55f, 3.4f}, {0.012f, 1.1f, 0.025f});
    b.pair({W + 0.006f, 2.44f, 3.4f}, {0.012f, 0.8f, 0.05f});
    b.pair({W + 0.006f, 1.9f, 4.47f}, {0.012f, 1.8f, 0.025f});
    b.trim(kChrome);
    b.pair({W + 0.02f, 1.82f, 3.6f}, {0.04f, 0.05f, 0.22f});
    // Grille, maker's bar and the lower panel.
    b.trim(shade(kChrome, t.bullBar ? 1.0f : 0.75f));
    b.part->box({0, 1.58f, front + 0.03f}, {1.5f, 0.66f, 0.04f});
    b.trim(kBlack);
    b.part->box({0, 1.58f, front + 0.04f}, {1.38f, 0.56f, 0.04f});
    b.trim(kChrome);
    for (int i = 0; i < 5; ++i)
        b.part->box({0, 1.36f + 0.11f * static_cast<float>(i), front + 0.065f}, {1.38f, 0.035f, 0.02f});
    // Lamps in the cab's front corners; the indicators at the very corners.
    b.lampPair(LampGroup::LowBeam, {0.95f, 1.16f, front + 0.03f}, {0.42f, 0.2f, 0.05f}, kHeadLens, kLitHead);
    b.lampPair(LampGroup::IndicatorRight, {1.2f, 1.16f, front + 0.01f}, {0.09f, 0.2f, 0.09f}, kIndicatorLens,
               kLitIndicator);
    // Bumper (a bull bar on the heaviest), steps under the doors, mirrors on arms.
    b.trim(t.bullBar ? kChrome : kChassis);
    b.part->box({0, 0.84f, front + 0.1f}, {2 * W + 0.04f, 0.3f, 0.22f});
    b.trim(kPlate);
    b.part->box({0, 0.84f, front + 0.215f}, {0.52f, 0.12f, 0.01f});
    if (t.bullBar) {
        b.trim(kChrome);
        for (float x : {-0.75f, 0.75f}) b.part->box({x, 1.2f, front + 0.28f}, {0.07f, 0.72f, 0.07f});
        b.part->box({0, 1.56f, front + 0.28f}, {1.6f, 0.07f, 0.07f});
    }
    b.trim(kChassis);
    b.pair({W - 0.08f, 0.72f, 3.75f}, {0.2f, 0.05f, 0.5f});
    b.pair({W - 0.08f, 0.45f, 3.75f}, {0.18f, 0.05f, 0.45f});
    b.pair({W + 0.16f, 2.42f, 4.3f}, {0.34f, 0.04f, 0.04f});
    b.pair({W + 0.16f, 2.0f, 4.3f}, {0.34f, 0.04f, 0.04f});
    b.trim(kBlack);
    b.pair({W + 0.34f, 2.2f, 4.3f}, {0.07f, 0.56f, 0.24f});
    b.trim(shade(kChrome, 0.5f));
    b.pair({W + 0.34f, 2.2f, 4.17f}, {0.05f, 0.48f, 0.01f});
    // Roof: sun visor, light bar, beacons, the wind deflector.
    if (t.visor) {
        b.paint(0.9f);
        b.part->prism(
            {{4.25f, t.roof - 0.02f}, {4.7f, t.roof - 0.12f}, {4.72f, t.roof - 0.06f}, {4.25f, t.roof + 0.04f}},
            -W + 0.05f, W - 0.05f);
    }
    if (t.lightBar) {
        b.trim(kChassis);
        b.part->box({0, t.roof + 0.1f, 4.1f}, {1.8f, 0.12f, 0.14f});
        b.trim(kHeadLens);
        for (int i = 0; i < 4; ++i)
            b.part->box({-0.6f + 0.4f * static_cast<float>(i), t.roof + 0.1f, 4.18f}, {0.22f, 0.09f, 0.03f});
    }
    // Marker lamps along the roof's front edge.
    b.trim({0.85f, 0.45f, 0.05f, 1});
    const float markerZ = t.highRoof ? 4.06f : 4.3f;
    for (int i = 0; i < 5; ++i)
        b.part->box({-0.6f + 0.3f * static_cast<float>(i), t.roof + 0.03f, markerZ}, {0.12f, 0.06f, 0.08f});
    if (t.beacons) {
        b.trim({0.95f, 0.5f, 0.05f, 1});
        b.pair({0.85f, t.roof + 0.09f, 3.9f}, {0.22f, 0.16f, 0.22f});
    }
    if (t.deflector) {
        b.paint();
        b.part->prism(
            {{back + 0.1f, t.roof}, {4.15f, t.roof}, {back + 0.4f, t.roof + 0.85f}, {back + 0.1f, t.roof + 0.88f}},
            -W + 0.06f, W - 0.06f);
        b.trim(shade(t.paint, 0.45f));
        b.part->box({0, t.roof + 0.02f, 3.5f}, {2 * W - 0.1f, 0.04f, 1.3f});
    }

    // ---- Everything else: frame, mudguards, tanks, bed, rear lights.
    b.part = &b.body;
    b.trim(kChassis);
    b.pair({0.46f, 0.72f, -1.0f}, {0.16f, 0.3f, 10.6f});
    for (float z : {3.8f, 1.6f, -0.8f, -2.85f, -4.6f, -6.1f}) b.part->box({0, 0.72f, z}, {0.8f, 0.2f, 0.12f});
    // Front mudguards under the cab, behind the bumper.
    b.trim(kBlack);
    b.arch({0, 0.25f, 3.2f}, 0.6f, 0.05f, 0.78f, 1.3f, 0.1f, kPi * 0.95f, 4);
    // Tanks and a tool box between the axles.
    b.trim(t.chromeTank ? kChrome : kSteel);
    {
        MeshBuilder& m = *b.part;
        const Mat4 along = glm::rotate(Mat4(1.0f), kPi / 2, Vec3(0, 1, 0));
        for (float sign : {-1.0f, 1.0f}) {
            m.setTransform(glm::translate(Mat4(1.0f), Vec3(sign * 0.9f, 0.82f, 1.45f)) * along);
            m.cylinderX({0, 0, 0}, 0.3f, 1.5f, 12);
        }
        m.setTransform(Mat4(1.0f));
    }
    b.trim(kChassis);
    b.pair({0.95f, 0.82f, 0.45f}, {0.5f, 0.42f, 0.42f});
    // The bed: deck, side boards with their stakes, the tailboard and the head guard.
    b.trim(t.deck);
    b.part->box({0, 1.92f, -0.9f}, {2 * W, 0.16f, 7.2f});
    b.trim(kChassis);
    b.part->box({0, 1.55f, -0.9f}, {1.6f, 0.6f, 7.1f});
    b.paint();
    b.pair({W - 0.04f, 1.66f, -0.9f}, {0.08f, 0.38f, 7.2f});
    b.paint(0.85f);
    b.pair({1.2f, 2.175f, -0.9f}, {0.1f, 0.35f, 7.2f});
    b.part->box({0, 2.175f, -4.45f}, {2.5f, 0.35f, 0.1f});
    b.trim(kChrome);
    for (int i = 0; i < 6; ++i) b.pair({1.26f, 2.12f, 2.55f - 1.42f * static_cast<float>(i)}, {0.03f, 0.46f, 0.07f});
    b.trim(shade(t.paint, 0.45f));
    b.pair({1.26f, 1.66f, -0.9f}, {0.012f, 0.06f, 7.2f});
    b.trim(kChassis);
    b.part->box({0, 2.5f, 2.7f}, {2 * W - 0.1f, 1.0f, 0.06f});
    b.trim(kSteel);
    for (int i = 0; i < 5; ++i)
        b.part->box({0, 2.1f + 0.2f * static_cast<float>(i), 2.66f}, {2 * W - 0.14f, 0.04f, 0.03f});
    // Exhaust stacks behind the cab.
    if (t.stacks > 0) {
        b.trim(kChrome);
        for (int i = 0; i < t.stacks; ++i) {
            const float x = (i == 0 ? 1.08f : -1.08f);
            b.part->cylinderY({x, 2.35f, 2.82f}, 0.08f, 2.5f, 10);
            b.trim(kBlack);
            b.part->cylinderY({x, 3.62f, 2.82f}, 0.065f, 0.05f, 10);
            b.trim(kChrome);
            s.exhausts.push_back({x, 3.7f, 2.82f});
        }
    }
    // Mudguards over the tandem and the last axle, and the rear bar with the lamps.
    b.trim(kBlack);
    b.pair({1.05f, 0.86f, -2.85f}, {0.5f, 0.05f, 2.5f});
    b.pair({1.05f, 0.62f, -1.62f}, {0.5f, 0.45f, 0.04f});
    b.pair({1.05f, 0.62f, -4.1f}, {0.5f, 0.45f, 0.04f});
    b.pair({1.05f, 0.86f, -5.5f}, {0.5f, 0.05f, 1.3f});
    b.pair({1.05f, 0.62f, -6.14f}, {0.5f, 0.45f, 0.04f});
    // Behind the bed, over the last axle: a low steel platform with a tool locker and a spare
    // wheel hung under the bed's end.
    b.trim(kSteel);
    b.part->box({0, 1.16f, -5.38f}, {2 * W, 0.1f, 1.76f});
    b.trim(shade(kSteel, 0.7f));
    for (int i = 0; i < 4; ++i)
        b.part->box({0, 1.215f, -4.7f - 0.45f * static_cast<float>(i)}, {2 * W - 0.1f, 0.012f, 0.05f});
    b.paint(0.85f);
    b.part->box({0, 1.55f, -4.78f}, {2 * W - 0.2f, 0.68f, 0.5f});
    b.trim(kChrome);
    b.pair({0.55f, 1.55f, -5.035f}, {0.12f, 0.05f, 0.02f});
    b.trim(kRubber);
    b.part->cylinderX({0, 1.02f, -4.3f}, 0.42f, 0.3f, 14);
    b.trim(kChassis);
    b.part->box({0, 0.9f, -6.26f}, {2.5f, 0.3f, 0.12f});
    b.trim(kSteel);
    b.part->box({0, 0.5f, -6.22f}, {2.3f, 0.1f, 0.1f});
    b.trim(kPlate);
    b.part->box({0, 0.9f, -6.33f}, {0.52f, 0.12f, 0.01f});
    b.lampPair(LampGroup::Brake, {0.94f, 0.9f, -6.34f}, {0.26f, 0.2f, 0.04f}, kTailLens, kLitBrake);
    b.lampPair(LampGroup::Reverse, {0.62f, 0.9f, -6.34f}, {0.18f, 0.16f, 0.04f}, kReverseLens, kLitReverse);
    b.lampPair(LampGroup::IndicatorRight, {1.17f, 0.9f, -6.34f}, {0.14f, 0.2f, 0.04f}, kIndicatorLens, kLitIndicator);
    // Tail lights with the low beam: a dimmer lit copy of the brake lamps.
    auto& tails = b.lit[static_cast<int>(LampGroup::LowBeam)];
    tails.setColor(kLitTail);
    for (float x : {-0.94f, 0.94f}) {
        tails.box({x, 0.9f, -6.345f}, {0.27f, 0.21f, 0.04f});
        s.lampCentres[static_cast<int>(LampGroup::LowBeam)].push_back({x, 0.9f, -6.34f});
    }

    if (s.exhausts.empty()) {
        // A pipe under the cab's right side, blowing sideways and down.
        b.trim(kSteel);
        b.part->cylinderX({1.2f, 0.62f, 2.5f}, 0.06f, 0.2f, 8);
        s.exhausts.push_back({1.32f, 0.62f, 2.5f});
        s.exhaustDirection = glm::normalize(Vec3(1, -0.3f, 0));
    }
    s.body = b.body.build("TruckBody");
    s.cab = b.cab.build("TruckCab");
    for (int g = 0; g < kLampGroups; ++g)
        s.lamps[static_cast<std::size_t>(g)] = b.lit[static_cast<std::size_t>(g)].build("Lamps");
    s.wheel = makeWheel(0.52f, 0.42f, 0.6f, false);
}

// The shape of a car's body: the lower body's outline, the glasshouse over it and its width.
struct CarLook {
    Outline lower, house;
    float half = 0.9f, houseHalf = 0.78f, lean = 0.14f;
    float frontZ = 2.2f, rearZ = -2.2f;
    Color paint;
    bool spoiler = false, stripes = false, bed = false, alloy = false;
    float pillarZ = -0.25f;  // between the front and rear side windows
};

CarLook carLook(const std::string& style) {
    CarLook c;
    if (style == "bonusCar") {
        c.lower = {{-2.2f, -0.16f}, {2.2f, -0.16f}, {2.3f, 0.05f},   {2.12f, 0.3f},
                   {0.6f, 0.44f},   {-1.9f, 0.5f},  {-2.25f, 0.42f}, {-2.3f, 0.05f}};
        c.house = {{-1.2f, 0.46f}, {0.62f, 0.44f}, {-0.12f, 0.84f}, {-0.9f, 0.84f}};
        c.houseHalf = 0.76f, c.lean = 0.2f;
        c.frontZ = 2.3f, c.rearZ = -2.3f;
        c.paint = {0.9f, 0.07f, 0.06f, 1};
        c.spoiler = c.stripes = c.alloy = true;
        c.pillarZ = 1e9f;
    } else if (style == "hatchback") {
        c.lower = {{-1.85f, -0.12f}, {1.95f, -0.12f}, {2.02f, 0.18f}, {1.85f, 0.45f},
                   {0.8f, 0.56f},    {-1.8f, 0.6f},   {-1.92f, 0.2f}};
        c.house = {{-1.8f, 0.6f}, {0.78f, 0.56f}, {0.2f, 1.04f}, {-1.62f, 1.04f}};
        c.frontZ = 2.02f, c.rearZ = -1.92f;
        c.paint = {0.15f, 0.55f, 0.3f, 1};
        c.pillarZ = -0.45f;
    } else if (style == "van") {
        c.lower = {{-2.2f, -0.1f}, {2.15f, -0.1f},  {2.25f, 0.22f}, {2.1f, 0.56f},
                   {1.55f, 0.76f}, {-2.22f, 0.76f}, {-2.25f, 0.2f}};
        c.house = {{-2.22f, 0.76f}, {1.55f, 0.76f}, {0.95f, 1.62f}, {-2.18f, 1.66f}};
        c.houseHalf = 0.9f, c.lean = 0.06f;
        c.frontZ = 2.25f, c.rearZ = -2.25f;
        c.paint = {0.9f, 0.9f, 0.88f, 1};
        c.pillarZ = 1e9f;
    } else if (style == "pickup") {
        c.lower = {{-2.2f, -0.08f}, {2.2f, -0.08f}, {2.28f, 0.25f}, {2.12f, 0.56f},
                   {1.0f, 0.64f},   {-2.2f, 0.64f}, {-2.25f, 0.25f}};
        c.house = {{-0.72f, 0.64f}, {0.98f, 0.64f}, {0.45f, 1.12f}, {-0.66f, 1.14f}};
        c.houseHalf = 0.84f, c.lean = 0.1f;
        c.frontZ = 2.28f, c.rearZ = -2.25f;
        c.paint = {0.25f, 0.25f, 0.28f, 1};
        c.bed = true;
        c.pillarZ = 1e9f;
    } else {  // sedan
        c.lower = {{-2.15f, -0.12f}, {2.2f, -0.12f}, {2.25f, 0.2f},  {2.1f, 0.45f},
                   {0.9f, 0.55f},    {-1.5f, 0.55f}, {-2.15f, 0.5f}, {-2.25f, 0.2f}};
        c.house = {{-1.45f, 0.55f}, {0.88f, 0.55f}, {0.3f, 0.98f}, {-0.98f, 0.98f}};
        c.paint = {0.12f, 0.3f, 0.75f, 1};
    }
    return c;
}

void buildCar(VehicleShape& s, const std::string& style) {
    const CarLook c = carLook(style);
    s.paint = c.paint;
    Builder b(s);
    const VehicleTuning tuning = VehicleTuning::lightCar();
    const float r = tuning.wheelRadius;
    const float core = 0.64f;  // the body between the wheels' inner faces
    const float archTop = 0.05f + r + 0.06f;
    const float fa = tuning.axles.front(), ra = tuning.axles.back();
    const float archHalf = r + 0.1f;

    // Lower body: a narrow core the whole length, and the outer slabs cut round the wheels.
    b.paint();
    b.part->prism(c.lower, -core, core);
    struct Span {
        float z0, z1;
        bool overWheel;
    };
    const Span spans[] = {{c.rearZ - 0.1f, ra - archHalf, false},
                          {ra - archHalf, ra + archHalf, true},
                          {ra + archHalf, fa - archHalf, false},
                          {fa - archHalf, fa + archHalf, true},
                          {fa + archHalf, c.frontZ + 0.1f, false}};
    for (const Span& sp : spans) {
        Outline o = clipZ(c.lower, sp.z0, sp.z1);
        if (sp.overWheel) o = clipY(o, archTop);
        if (o.size() < 3) continue;
        b.part->prism(o, core, c.half);
        b.part->prism(o, -c.half, -core);
    }
    // Arch linings, sills and a dark band low on the sides.
    b.trim(kBlack);
    for (float z : {fa, ra})
        for (int i = 0; i < 5; ++i) {
            const float a0 = -0.05f + (kPi + 0.1f) * static_cast<float>(i) / 5,
                        a1 = -0.05f + (kPi + 0.1f) * static_cast<float>(i + 1) / 5;
            const float rr = r + 0.07f;
            for (float sign : {-1.0f, 1.0f}) {
                const float x0 = sign * core, x1 = sign * (c.half - 0.01f);
                const Vec3 p0(0, 0.05f + std::sin(a0) * rr, z + std::cos(a0) * rr),
                    p1(0, 0.05f + std::sin(a1) * rr, z + std::cos(a1) * rr);
                const Vec3 down = -(p0 + p1) * 0.5f + Vec3(0, 0.05f, z);  // toward the wheel
                b.part->face({{x0, p0.y, p0.z}, {x1, p0.y, p0.z}, {x1, p1.y, p1.z}, {x0, p1.y, p1.z}}, down);
            }
        }
    b.pair({c.half + 0.004f, -0.04f, (ra + fa) / 2}, {0.012f, 0.1f, fa - ra - 2 * archHalf});
    // Bumpers, grille, plates.
    b.part->box({0, 0.02f, c.frontZ + 0.02f}, {2 * c.half - 0.04f, 0.22f, 0.14f});
    b.part->box({0, 0.02f, c.rearZ - 0.02f}, {2 * c.half - 0.04f, 0.22f, 0.14f});
    b.part->box({0, 0.3f, c.frontZ - 0.02f}, {0.8f, 0.14f, 0.08f});
    b.trim(kChrome);
    b.part->box({0, 0.3f, c.frontZ + 0.005f}, {0.8f, 0.02f, 0.04f});
    b.trim(kPlate);
    b.part->box({0, 0.04f, c.frontZ + 0.095f}, {0.46f, 0.11f, 0.01f});
    b.part->box({0, 0.04f, c.rearZ - 0.095f}, {0.46f, 0.11f, 0.01f});

    // The glasshouse: roof and pillars in the paint, the windows a little outside them.
    b.paint();
    b.part->prism(c.house, -c.houseHalf, c.houseHalf, c.lean);
    const float y0 = c.house[0].y, y1 = c.house[2].y;
    const float lean = c.lean / (y1 - y0);
    const Vec2 f0 = c.house[1], f1 = c.house[2], r0 = c.house[0], r1 = c.house[3];
    b.endWindow(f0, f1, c.houseHalf - 0.08f, c.houseHalf - c.lean - 0.06f, 1);
    if (style != "van" && !c.bed) b.endWindow(r0, r1, c.houseHalf - 0.08f, c.houseHalf - c.lean - 0.06f, -1);
    if (c.bed) b.endWindow(r0, r1, c.houseHalf - 0.2f, c.houseHalf - c.lean - 0.2f, -1);
    {
        // Side windows between the pillars, below the roof line.
        const float top = y1 - 0.06f, bottom = y0 + 0.05f;
        auto zAt = [&](Vec2 a, Vec2 bb, float y) { return a.x + (bb.x - a.x) * (y - a.y) / (bb.y - a.y); };
        float zf0 = zAt(f0, f1, bottom) - 0.08f, zf1 = zAt(f0, f1, top) - 0.06f;
        float zr0 = zAt(r0, r1, bottom) + 0.08f, zr1 = zAt(r0, r1, top) + 0.06f;
        if (style == "van") zr0 = zr1 = 0.2f;  // windows only in the front doors
        if (c.pillarZ < 1e8f) {
            b.sideWindow(c.houseHalf,
                         {{c.pillarZ + 0.05f, bottom}, {zf0, bottom}, {zf1, top}, {c.pillarZ + 0.05f, top}}, y0, lean);
            b.sideWindow(c.houseHalf,
                         {{zr0, bottom}, {c.pillarZ - 0.05f, bottom}, {c.pillarZ - 0.05f, top}, {zr1, top}}, y0, lean);
        } else {
            b.sideWindow(c.houseHalf, {{zr0, bottom}, {zf0, bottom}, {zf1, top}, {zr1, top}}, y0, lean);
        }
    }
    // Door seams and handles, mirrors.
    b.trim(shade(c.paint, 0.4f));
    const float doorTop = c.lower[4].y;
    b.pair({c.half + 0.005f, (doorTop - 0.1f) / 2, 0.8f}, {0.01f, doorTop + 0.06f, 0.02f});
    if (c.pillarZ < 1e8f) b.pair({c.half + 0.005f, (doorTop - 0.1f) / 2, c.pillarZ}, {0.01f, doorTop + 0.06f, 0.02f});
    b.trim(kChrome);
    b.pair({c.half + 0.012f, doorTop - 0.1f, 0.45f}, {0.02f, 0.03f, 0.14f});
    b.trim(kBlack);
    b.pair({c.houseHalf + 0.12f, y0 + 0.1f, f0.x - 0.15f}, {0.16f, 0.12f, 0.08f});
    b.paint();
    b.pair({c.houseHalf + 0.16f, y0 + 0.1f, f0.x - 0.19f}, {0.1f, 0.13f, 0.04f});

    // Lamps: head lamps and indicators in the nose, tail, brake, reverse and indicators behind.
    const float headY = std::min(0.34f, topAt(c.lower, c.frontZ - 0.1f) - 0.12f);
    b.lampPair(LampGroup::LowBeam, {0.6f, headY, c.frontZ - 0.06f}, {0.36f, 0.13f, 0.14f}, kHeadLens, kLitHead);
    b.lampPair(LampGroup::IndicatorRight, {0.84f, headY, c.frontZ - 0.1f}, {0.1f, 0.1f, 0.12f}, kIndicatorLens,
               kLitIndicator);
    const float tailY = std::min(0.34f, topAt(c.lower, c.rearZ + 0.1f) - 0.1f);
    b.lampPair(LampGroup::Brake, {0.64f, tailY, c.rearZ + 0.06f}, {0.28f, 0.14f, 0.14f}, kTailLens, kLitBrake);
    b.lampPair(LampGroup::Reverse, {0.38f, tailY, c.rearZ + 0.06f}, {0.18f, 0.1f, 0.14f}, kReverseLens, kLitReverse);
    b.lampPair(LampGroup::IndicatorRight, {0.85f, tailY, c.rearZ + 0.06f}, {0.11f, 0.14f, 0.14f}, kIndicatorLens,
               kLitIndicator);
    auto& tails = b.lit[static_cast<int>(LampGroup::LowBeam)];
    tails.setColor(kLitTail);
    for (float x : {-0.64f, 0.64f}) {
        tails.box({x, tailY, c.rearZ + 0.06f}, {0.29f, 0.15f, 0.15f});
        s.lampCentres[static_cast<int>(LampGroup::LowBeam)].push_back({x, tailY, c.rearZ + 0.06f});
    }

    if (c.spoiler) {
        b.trim(kBlack);
        b.pair({0.6f, 0.62f, -2.02f}, {0.06f, 0.2f, 0.12f});
        b.paint();
        b.part->prism({{-2.25f, 0.72f}, {-1.85f, 0.74f}, {-1.88f, 0.78f}, {-2.26f, 0.8f}}, -0.86f, 0.86f);
    }
    if (c.stripes) {
        b.trim({0.96f, 0.96f, 0.94f, 1});
        for (float x : {-0.2f, 0.2f}) {
            MeshBuilder& m = *b.part;
            m.setTransform(glm::translate(Mat4(1.0f), Vec3(x, 0, 0)));
            b.stripe(c.lower, 0.09f, 0.6f, 2.2f);
            b.stripe(c.lower, 0.09f, -2.3f, -1.22f);
            b.stripe(c.house, 0.09f, -1.0f, 0.0f);
            m.setTransform(Mat4(1.0f));
        }
    }
    if (c.bed) {
        // An open load bed behind the cab: floor, sides and tailgate.
        b.trim(kChassis);
        b.part->box({0, c.lower[4].y + 0.01f, -1.46f}, {2 * c.half - 0.2f, 0.02f, 1.5f});
        b.paint();
        b.pair({c.half - 0.04f, c.lower[4].y + 0.17f, -1.45f}, {0.08f, 0.34f, 1.55f});
        b.part->box({0, c.lower[4].y + 0.17f, -2.19f}, {2 * c.half, 0.34f, 0.08f});
        b.trim(kBlack);
        b.part->box({0, c.lower[4].y + 0.35f, -1.45f}, {2 * c.half, 0.03f, 0.02f});
    }

    {
        // The tail pipe under the rear bumper, on the left.
        b.trim(kSteel);
        MeshBuilder& m = *b.part;
        m.setTransform(glm::translate(Mat4(1.0f), Vec3(-0.5f, -0.1f, c.rearZ)) *
                       glm::rotate(Mat4(1.0f), kPi / 2, Vec3(0, 1, 0)));
        m.cylinderX({0, 0, 0}, 0.045f, 0.2f, 8);
        m.setTransform(Mat4(1.0f));
        s.exhausts.push_back({-0.5f, -0.1f, c.rearZ - 0.1f});
        s.exhaustDirection = {0, 0.2f, -1};
    }
    s.body = b.body.build("CarBody");
    {
        MeshBuilder far;
        far.setSubMesh(VehicleShape::Paint);
        far.prism(c.lower, -c.half, c.half);
        far.setSubMesh(VehicleShape::Glass);
        far.prism(c.house, -c.houseHalf, c.houseHalf, c.lean);
        s.farBody = far.build("CarBodyFar");
        MeshBuilder wheel;
        wheel.setColor(kRubber);
        wheel.cylinderX({0, 0, 0}, r, 0.24f, 8);
        s.farWheel = wheel.build("WheelFar");
    }
    for (int g = 0; g < kLampGroups; ++g)
        s.lamps[static_cast<std::size_t>(g)] = b.lit[static_cast<std::size_t>(g)].build("Lamps");
    s.wheel = makeWheel(r, 0.24f, 0.66f, c.alloy || style == "sedan");
}

}  // namespace

std::vector<Color> litColours(LampGroup g) {
    switch (g) {
    case LampGroup::LowBeam: return {kLitHead, kLitTail};
    case LampGroup::Brake: return {kLitBrake};
    case LampGroup::Reverse: return {kLitReverse};
    case LampGroup::IndicatorLeft:
    case LampGroup::IndicatorRight: return {kLitIndicator};
    }
    return {};
}

const std::vector<std::string>& trafficStyles() {
    static const std::vector<std::string> styles{"sedan", "hatchback", "van", "pickup"};
    return styles;
}

VehicleShape buildVehicleShape(const std::string& style) {
    VehicleShape s;
    VehicleTuning tuning = VehicleTuning::lightCar();
    float sag = 0;
    int truck = -1;
    for (int k = 0; k < VehicleTuning::kGarageTrucks; ++k)
        if (style == VehicleTuning::garageTruckName(k)) truck = k;
    if (truck >= 0) {
        buildTruck(s, truck);
        tuning = VehicleTuning::garageTruck(truck);
        sag = 0.05f;  // standing on its springs under the body's weight
    } else {
        buildCar(s, style);
    }
    const float y = tuning.connectionHeight - tuning.suspensionRestLength + sag;
    for (float z : tuning.axles)
        for (float x : {-tuning.trackHalfWidth, tuning.trackHalfWidth}) s.wheelPositions.push_back({x, y, z});
    return s;
}

}  // namespace rv::game
