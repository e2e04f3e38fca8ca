#pragma once
// The world's pictures, painted from a seed at load (nothing is read from files): asphalt with
// grain, wear and patches; road paint; kerb concrete; paving; grass and soil (blended by slope
// on the ground); plaster and brick walls with windows and doors; roof tiles; corrugated metal;
// rock; bark; needles. Each is the same bit for bit from the same seed. The walls' window
// panes carry an alpha below one: the lit ones glow at night (the "EMISSION_MASK" keyword).
#include "engine/render/ImageCodec.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rv {
class Texture;
}

namespace rv::game {

enum class WorldTexture {
    Asphalt,       ///< 8 m across
    Paint,         ///< 2 m
    Concrete,      ///< 2 m (kerbs)
    Paving,        ///< 4 m (pavements)
    Grass,         ///< 4 m
    Soil,          ///< 4 m
    PlasterDoor,   ///< 6 m wide, one storey (3 m): a door and a window
    PlasterUpper,  ///< 12 m wide, one storey: four windows
    BrickDoor,
    BrickUpper,
    RoofTiles,   ///< 4 m
    Corrugated,  ///< 2.5 m
    Rock,        ///< 6 m
    Bark,        ///< 2 m
    Needles,     ///< 4 m
};

/// Paints one picture (square, `size` pixels) from `seed`.
Image paintWorldTexture(WorldTexture kind, std::uint32_t seed, int size);
/// The picture for the world's materials: mipmapped and repeating, shared while in use.
std::shared_ptr<Texture> worldTexture(WorldTexture kind, std::uint32_t seed = 1);
/// Metres one repeat of the picture covers (across, up).
float worldTextureTile(WorldTexture kind);

}  // namespace rv::game
