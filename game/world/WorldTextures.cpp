/*
 * Paints the world's surface pictures in code and says how many metres one repeat of each covers.
 * Each painter is a function of u, v and a seed: it starts from a base colour, varies its
 * brightness with noise, then lays details such as joints, cracks or windows over it.
 * paintWorldTexture picks the painter for a kind, and worldTexture goes through it on behalf of
 * the shared cache. The details are counted per repeat, so their real size holds only together
 * with the metres from worldTextureTile: change one and the other has to follow.
 */
#include "game/world/WorldTextures.h"

#include "engine/render/ProceduralTexture.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace rv::game {
namespace {

using procedural::fbm;
using procedural::hash;
using procedural::mix;
using procedural::shade;

// Eases from 0 at a to 1 at b, level at both ends. The edges may be given in reverse for a fall:
// smooth(0.6, 0, v) is 1 at v = 0, 0.5 at v = 0.3 and 0 from v = 0.6 on. They must differ, since
// their difference is the divisor.
float smooth(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// Fine grain: one value per pixel.
float grain(float u, float v, int size, std::uint32_t seed) {
    // The cell is one pixel only when size is the picture's own; the other patterns are laid out
    // in u and v, so a larger picture gets finer grain but the same layout.
    return hash(static_cast<int>(u * static_cast<float>(size)), static_cast<int>(v * static_cast<float>(size)), seed);
}

// The layers take seed, seed + 1 and so on, so that wear, patches and cracks don't follow one
// another's shapes.
Image asphalt(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        const float g = grain(u, v, size, seed), mid = fbm(u * 8, v * 8, 8, 4, seed + 1),
                    wear = fbm(u * 3, v * 3, 3, 3, seed + 2);
        Color c = shade(Color{0.30f, 0.30f, 0.31f, 1}, 0.82f + 0.3f * g + 0.25f * (mid - 0.5f));
        c = mix(c, Color{0.42f, 0.41f, 0.39f, 1}, smooth(0.58f, 0.75f, wear) * 0.6f);  // worn, lighter
        // Patches: some cells of a coarse grid were laid again, darker and smoother.
        const int cx = static_cast<int>(u * 4), cy = static_cast<int>(v * 4);
        // The grid is 4 by 4 over 8 m, so a cell is 2 m wide. The hash depends on the cell alone,
        // so all its pixels agree on whether there is a patch and on its size.
        if (hash(cx, cy, seed + 3) < 0.12f) {
            const float fx = u * 4 - static_cast<float>(cx), fy = v * 4 - static_cast<float>(cy);
            const float w = 0.25f + 0.6f * hash(cx, cy, seed + 4), h = 0.25f + 0.6f * hash(cx, cy, seed + 5);
            // With hashes from 0 to 1, w and h run from 0.25 to 0.85, so a patch ends at 0.78 of
            // its cell at most and is never cut off at the cell's edge. It replaces the colour so
            // far, wear included.
            if (fx > 0.1f && fx < 0.1f + w * 0.8f && fy > 0.1f && fy < 0.1f + h * 0.8f)
                c = shade(Color{0.27f, 0.27f, 0.28f, 1}, 0.85f + 0.3f * g);
        }
        // Thin dark cracks where a noise crosses its middle.
        const float crack = std::abs(fbm(u * 5 + 0.3f, v * 5, 5, 4, seed + 6) - 0.5f);
        // Darkens whatever colour stands by now, so a crack runs on across a patch; done earlier,
        // the patch would cover it.
        if (crack < 0.003f) c = shade(c, 0.75f);
        return c;
    });
}

// Shares its name with procedural::paint, so the painters in this namespace have to call that one
// by its qualified name.
Image paint(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        const float g = grain(u, v, size, seed), worn = fbm(u * 6, v * 6, 6, 4, seed + 1);
        Color c = shade(Color{0.95f, 0.95f, 0.92f, 1}, 0.94f + 0.06f * g);
        return mix(c, Color{0.42f, 0.42f, 0.42f, 1}, smooth(0.62f, 0.8f, worn) * 0.7f);  // worn through to the asphalt
    });
}

Image concrete(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        const float g = grain(u, v, size, seed), m = fbm(u * 6, v * 6, 6, 4, seed + 1);
        Color c = shade(Color{0.78f, 0.77f, 0.74f, 1}, 0.85f + 0.12f * g + 0.2f * (m - 0.5f));
        const float joint = std::fmod(v * 2, 1.0f);  // a joint every metre along
        // Of a metre, 0.012 is a joint 1.2 cm wide, about one and a half pixels at 256 pixels for
        // 2 m; much thinner and it could fall between pixels.
        if (joint < 0.012f) c = shade(c, 0.55f);
        return c;
    });
}

Image paving(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        const float g = grain(u, v, size, seed);
        const int sx = static_cast<int>(u * 8), sy = static_cast<int>(v * 8);  // half-metre slabs
        const float fx = u * 8 - static_cast<float>(sx), fy = v * 8 - static_cast<float>(sy);
        Color c = shade(Color{0.64f, 0.62f, 0.58f, 1}, 0.88f + 0.16f * hash(sx, sy, seed) + 0.08f * g);
        // Only the low edges of a slab are darkened: its neighbour's low edge closes the other
        // side, so each joint is drawn once, 2 cm wide.
        if (fx < 0.04f || fy < 0.04f) c = shade(c, 0.62f);
        return c;
    });
}

Image grass(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        const float g = grain(u, v, size, seed), m = fbm(u * 8, v * 8, 8, 5, seed + 1),
                    dry = fbm(u * 2, v * 2, 2, 3, seed + 2);
        Color c = mix(Color{0.26f, 0.45f, 0.18f, 1}, Color{0.45f, 0.52f, 0.24f, 1}, smooth(0.45f, 0.75f, dry));
        // Squaring the grain keeps most pixels dark and lets few stand out: a grain of 0.5 adds
        // only 0.09, a grain of 1 adds 0.35.
        return shade(c, 0.75f + 0.35f * g * g + 0.3f * (m - 0.5f));
    });
}

Image soil(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        const float g = grain(u, v, size, seed), m = fbm(u * 8, v * 8, 8, 5, seed + 1);
        Color c = shade(Color{0.45f, 0.36f, 0.26f, 1}, 0.8f + 0.2f * g + 0.35f * (m - 0.5f));
        // 64 cells over 4 m make square pebbles of about 6 cm, 4 pixels wide in a picture of 256.
        if (hash(static_cast<int>(u * 64), static_cast<int>(v * 64), seed + 2) > 0.93f)
            c = shade(Color{0.6f, 0.58f, 0.54f, 1}, 0.9f + 0.2f * g);  // pebbles
        return c;
    });
}

// A window in a storey of 3 m: frame, sill, panes; the pane's alpha is below one where it is
// lit at night (about a third of them, by the window's own hash).
Color window(Color wall, float fx, float fy, float w, float h, std::uint32_t id, float g) {
    // fx and fy run from 0 to 1 over the bay and the storey. With w = 0.5 and h = 0.48 the opening
    // spans 0.25 to 0.75 across and 0.28 to 0.76 up: 1.5 m wide, from 0.84 m to 2.28 m above the
    // floor.
    const float x0 = (1 - w) / 2, y0 = 0.28f;
    if (fx < x0 || fx > 1 - x0 || fy < y0 || fy > y0 + h) return wall;
    const float lx = (fx - x0) / w, ly = (fy - y0) / h;
    // Tested before the frame, so that the shadow covers the full width of the opening, the
    // frame's sides included.
    if (ly > 0.93f) return shade(wall, 0.7f);  // the lintel's shadow
    if (lx < 0.07f || lx > 0.93f || ly < 0.07f || std::abs(lx - 0.5f) < 0.03f)
        return Color{0.92f, 0.92f, 0.9f, 1};  // frame
    // The id is the bay's number, so the choice is the same for every seed: of four bays 0, 2 and
    // 3 are lit and 1 is dark. Beside a door the only window is bay 1, which stays dark.
    const bool lit = id % 3 != 1;             // two of three panes along a wall
    Color glass = mix(Color{0.16f, 0.2f, 0.26f, 1}, Color{0.42f, 0.5f, 0.58f, 1}, ly * 0.7f + 0.1f * g);
    // The alpha is a mask for the glow, not transparency of the glass: 0 marks a lit pane, 1 a
    // dark one like the frame.
    glass.a = lit ? 0.0f : 1.0f;
    return glass;
}

// In a bay 3 m wide the door is 1.2 m across and 2.25 m high, frame included. It reaches down to
// the floor, so it covers the plinth already in the wall's colour.
Color door(Color wall, float fx, float fy, float g) {
    const float x0 = 0.3f, x1 = 0.7f;
    if (fx < x0 || fx > x1 || fy > 0.75f) return wall;
    const float lx = (fx - x0) / (x1 - x0);
    if (lx < 0.06f || lx > 0.94f || fy > 0.72f) return Color{0.85f, 0.85f, 0.82f, 1};
    Color wood = shade(Color{0.36f, 0.22f, 0.13f, 1}, 0.85f + 0.2f * g);
    if (std::abs(lx - 0.5f) < 0.02f || std::abs(fy - 0.36f) < 0.01f) wood = shade(wood, 0.7f);
    return wood;
}

// A wall of `bays` windows (or a door and windows) across one storey; v from the top.
Image wall(std::uint32_t seed, int size, bool brick, bool withDoor, int bays) {
    // Works out the bare wall first, then hands its colour to door or window, which return it
    // unchanged outside their opening.
    return procedural::paint(size, [&](float u, float v) {
        const float g = grain(u, v, size, seed), m = fbm(u * 6, v * 3, 6, 4, seed + 1);
        const float fy = 1 - v;  // from the floor up
        Color c;
        if (brick) {
            // Bricks 0.25 x 0.075 m in a 6 m x 3 m storey.
            const float bx = u * 6 * static_cast<float>(bays) / 2 / 0.25f, by = fy * 3 / 0.075f;
            // A storey holds 40 rows, an even number, so the half-brick shift of odd rows carries
            // on correctly into the storey above. Along the wall a bay counts as 3 m: two bays
            // give 24 bricks, four give 48.
            const int row = static_cast<int>(by);
            const float sx = bx + (row % 2 ? 0.5f : 0.0f);
            const int col = static_cast<int>(sx);
            const float fx = sx - static_cast<float>(col), fr = by - static_cast<float>(row);
            c = shade(Color{0.62f, 0.3f, 0.22f, 1}, 0.78f + 0.3f * hash(col, row, seed + 2) + 0.08f * g);
            if (fx < 0.06f || fr < 0.14f) c = shade(Color{0.72f, 0.7f, 0.66f, 1}, 0.9f + 0.1f * g);
        } else {
            c = shade(Color{0.93f, 0.91f, 0.87f, 1}, 0.9f + 0.08f * g + 0.14f * (m - 0.5f));
        }
        if (fy < 0.06f) c = shade(c, 0.72f);  // the plinth, darker and dirtier
        const float bay = u * static_cast<float>(bays);
        const int b = static_cast<int>(bay);
        const float fx = bay - static_cast<float>(b);
        if (withDoor && b == 0) return door(c, fx, fy, g);
        return window(c, fx, fy, 0.5f, 0.48f, static_cast<std::uint32_t>(b), g);
    });
}

Image roofTiles(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        const float g = grain(u, v, size, seed);
        const float rows = v * 16, fr = rows - std::floor(rows);
        const int row = static_cast<int>(rows);
        const float cols = u * 12 + (row % 2 ? 0.5f : 0.0f);
        const float fc = cols - std::floor(cols);
        // Brightness climbs by 0.3 within a row and drops back where the next begins; that sharp
        // step makes the rows look overlapped.
        float f = 0.7f + 0.3f * fr + 0.1f * hash(static_cast<int>(cols), row, seed) + 0.06f * g;
        if (fc < 0.05f) f *= 0.7f;
        return shade(Color{0.9f, 0.9f, 0.9f, 1}, f);
    });
}

Image corrugated(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        const float g = grain(u, v, size, seed), rust = fbm(u * 4, v * 8, 4, 4, seed + 1);
        // A whole number of waves, so the ribs join up where the picture repeats.
        const float rib = 0.5f + 0.5f * std::sin(u * 6.2831853f * 10);  // ten ribs per repeat
        Color c = shade(Color{0.92f, 0.92f, 0.92f, 1}, 0.72f + 0.3f * rib + 0.05f * g);
        // Rust runs down from the top edge in streaks.
        const float streak = smooth(0.55f, 0.8f, rust) * smooth(0.6f, 0.0f, v);
        c = mix(c, Color{0.45f, 0.27f, 0.16f, 1}, streak * 0.6f);
        if (v > 0.96f || v < 0.02f) c = shade(c, 0.6f);
        return c;
    });
}

Image rock(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        // The second noise runs six times faster along v than along u, which stretches it into
        // flat bands like layers of stone.
        const float g = grain(u, v, size, seed), m = fbm(u * 6, v * 6, 6, 6, seed + 1),
                    lay = fbm(u * 2, v * 12, 2, 3, seed + 2);
        Color c = shade(Color{0.55f, 0.53f, 0.5f, 1}, 0.65f + 0.55f * m + 0.1f * g);
        c = mix(c, Color{0.45f, 0.42f, 0.36f, 1}, smooth(0.5f, 0.7f, lay) * 0.5f);
        if (std::abs(fbm(u * 4, v * 4, 4, 4, seed + 3) - 0.5f) < 0.008f) c = shade(c, 0.5f);  // cracks
        return c;
    });
}

Image bark(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        // Eight times as fine across as along, so the noise draws out into long ridges up the
        // trunk.
        const float g = grain(u, v, size, seed), ridges = fbm(u * 16, v * 2, 16, 4, seed + 1);
        return shade(Color{0.38f, 0.26f, 0.17f, 1}, 0.6f + 0.7f * ridges + 0.1f * g);
    });
}

Image needles(std::uint32_t seed, int size) {
    return procedural::paint(size, [&](float u, float v) {
        const float g = grain(u, v, size, seed), m = fbm(u * 8, v * 8, 8, 5, seed + 1);
        const float tufts = fbm(u * 24, v * 24, 24, 2, seed + 2);
        // The two noises are multiplied, so a spot is bright only where both are high: 0.5 and 0.5
        // add 0.24, 1 and 1 add 0.96.
        return shade(Color{0.2f, 0.4f, 0.2f, 1}, 0.5f + 0.6f * m * tufts * 1.6f + 0.2f * g);
    });
}

}  // namespace

Image paintWorldTexture(WorldTexture kind, std::uint32_t seed, int size) {
    switch (kind) {
    case WorldTexture::Asphalt: return asphalt(seed, size);
    case WorldTexture::Paint: return paint(seed, size);
    case WorldTexture::Concrete: return concrete(seed, size);
    case WorldTexture::Paving: return paving(seed, size);
    case WorldTexture::Grass: return grass(seed, size);
    case WorldTexture::Soil: return soil(seed, size);
    // The last number is the count of bays: two for 6 m and four for 12 m in worldTextureTile, so
    // windows and bricks keep one size on both kinds of wall.
    case WorldTexture::PlasterDoor: return wall(seed, size, false, true, 2);
    case WorldTexture::PlasterUpper: return wall(seed, size, false, false, 4);
    case WorldTexture::BrickDoor: return wall(seed, size, true, true, 2);
    case WorldTexture::BrickUpper: return wall(seed, size, true, false, 4);
    case WorldTexture::RoofTiles: return roofTiles(seed, size);
    case WorldTexture::Corrugated: return corrugated(seed, size);
    case WorldTexture::Rock: return rock(seed, size);
    case WorldTexture::Bark: return bark(seed, size);
    case WorldTexture::Needles: return needles(seed, size);
    }
    // Reached only by a value outside the enum. A new kind without a case also ends up here and
    // comes out as asphalt.
    return asphalt(seed, size);
}

// For the walls this is the width alone; in height their picture is one storey of 3 m.
float worldTextureTile(WorldTexture kind) {
    switch (kind) {
    case WorldTexture::Asphalt: return 8;
    case WorldTexture::Paint: return 2;
    case WorldTexture::Concrete: return 2;
    case WorldTexture::Paving: return 4;
    case WorldTexture::Grass:
    case WorldTexture::Soil: return 4;
    case WorldTexture::PlasterDoor:
    case WorldTexture::BrickDoor: return 6;
    case WorldTexture::PlasterUpper:
    case WorldTexture::BrickUpper: return 12;
    case WorldTexture::RoofTiles: return 4;
    case WorldTexture::Corrugated: return 2.5f;
    case WorldTexture::Rock: return 6;
    case WorldTexture::Bark: return 2;
    case WorldTexture::Needles: return 4;
    }
    return 4;
}

std::shared_ptr<Texture> worldTexture(WorldTexture kind, std::uint32_t seed) {
    // One painter per kind (a plain function, as the cache keys by it). All are painted while
    // the level loads: sizes are kept to what a phone's screen shows of them.
    static Image (*const painters[])(std::uint32_t) = {
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::Asphalt, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::Paint, s, 128); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::Concrete, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::Paving, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::Grass, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::Soil, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::PlasterDoor, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::PlasterUpper, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::BrickDoor, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::BrickUpper, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::RoofTiles, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::Corrugated, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::Rock, s, 256); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::Bark, s, 128); },
        [](std::uint32_t s) { return paintWorldTexture(WorldTexture::Needles, s, 256); },
    };
    // The table is indexed by the enum's value with no check, so its order must be that of
    // WorldTexture, with an entry for each kind. A kind added in the middle of one must go to the
    // same place in the other.
    const auto k = static_cast<std::size_t>(kind);
    // The number keeps the names apart, "world0" for asphalt and "world12" for rock; the seed is
    // passed separately.
    return procedural::cached("world" + std::to_string(k), painters[k], seed);
}

}  // namespace rv::game
