/*
 * Turns a seed into tiling noise and pictures. Lattice hashes are blended into smooth noise,
 * layers of that noise are summed, and the sky picture samples the sums pixel by pixel through
 * `paint`. Finished textures are shared through a map that does not keep them alive.
 */
#include "engine/render/ProceduralTexture.h"

#include "engine/render/Texture.h"

#include <cmath>
#include <map>
#include <utility>

namespace rv::procedural {

float hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and never
    // rounds up to 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float noise(float x, float y, int period, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto at = [&](int cx, int cy) {
        // The second modulo brings negative cells into range: with p = 6, cell -1 gives -1, then
        // 5, the same corner as cell 5.
        const int p = period > 0 ? period : 1;
        return hash(((cx % p) + p) % p, ((cy % p) + p) % p, seed);
    };
    const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float fbm(float x, float y, int period, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(x, y, period, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
        total += weight;
        // The period doubles with the coordinates, so each finer layer still closes at the same
        // edge.
        x *= 2, y *= 2, period *= 2, weight *= 0.5f;
    }
    return sum / total;
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

Image skyNoise(int size, std::uint32_t seed) {
    return paint(size, [&](float u, float v) {
        const float clouds = fbm(u * 6, v * 6, 6, 5, seed);
        const float lit = fbm(u * 6 + 0.35f, v * 6 + 0.5f, 6, 4, seed);
        const float star = hash(static_cast<int>(u * static_cast<float>(size)),
                                static_cast<int>(v * static_cast<float>(size)), seed ^ 0x51u);
        // The difference of two offset samples stands in for light: 0.6 against 0.5 gives 0.75,
        // and `paint` clamps what leaves 0..1.
        return Color{clouds, 0.5f + (clouds - lit) * 2.5f, star, 1};
    });
}

std::shared_ptr<Texture> cached(const std::string& key, Image (*make)(std::uint32_t), std::uint32_t seed) {
    // Weak: a picture lives while something draws with it (as loaded assets do).
    static std::map<std::pair<std::string, std::uint32_t>, std::weak_ptr<Texture>> made;
    // `make` is not part of the key, so different makers need different names.
    auto& slot = made[{key, seed}];
    if (auto hit = slot.lock()) return hit;
    auto tex = std::make_shared<Texture>(make(seed));
    slot = tex;
    return tex;
}

}  // namespace rv::procedural
