#pragma once
// Pictures made from a seed: tiling value noise and its sums (fbm), and a few helpers to paint
// with them. Everything is integer hashing and float arithmetic in a fixed order, so the same
// seed gives the same picture bit for bit.
#include "engine/base/Math.h"
#include "engine/render/ImageCodec.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rv {

class Texture;

namespace procedural {

/// A hash of a lattice point and a seed, in [0, 1).
float hash(int x, int y, std::uint32_t seed);
/// Smooth value noise in [0, 1) at (x, y), repeating every `period` lattice cells.
float noise(float x, float y, int period, std::uint32_t seed);
/// `octaves` layers of noise, each twice as fine and half as strong, in [0, 1); the picture it
/// paints tiles when (x, y) spans [0, period).
float fbm(float x, float y, int period, int octaves, std::uint32_t seed);

/// An opaque picture of the given size filled by `paint(u, v)` (u, v in [0, 1), v from the top).
template <class Paint> Image paint(int size, Paint paintPixel) {
    Image img;
    img.width = img.height = size;
    img.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Color c = paintPixel(static_cast<float>(x) / static_cast<float>(size),
                                       static_cast<float>(y) / static_cast<float>(size));
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(glm::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = static_cast<std::uint8_t>(glm::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = static_cast<std::uint8_t>(glm::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = static_cast<std::uint8_t>(glm::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    return img;
}

/// Mixes two colours (t in [0, 1]).
Color mix(const Color& a, const Color& b, float t);
/// Scales a colour's red, green and blue.
Color shade(const Color& c, float f);

/// The sky's noise: red the clouds, green their shading, blue single stars.
Image skyNoise(int size, std::uint32_t seed);

/// A generated texture kept while in use: made by `make` the first time `key` is asked for, and
/// shared from then on until the last user lets it go.
std::shared_ptr<Texture> cached(const std::string& key, Image (*make)(std::uint32_t seed), std::uint32_t seed);

}  // namespace procedural
}  // namespace rv
