#pragma once
// The generated looks of the game's vehicles: for each style the body (paint, trim and glass
// as sub-meshes 0, 1 and 2), a truck's cab apart from the rest (the cabin view hides it), one
// wheel, and the lamps that light up, each group a small mesh of its own so that switching a
// light is switching a node. Everything is in the vehicle's own space (x right, y up, z
// forward, the origin where the physics puts it), with the wheels where the physics has them.
#include "engine/base/Math.h"
#include "engine/render/Mesh.h"
#include <array>
#include <string>
#include <vector>

namespace rv::game {

enum class LampGroup { LowBeam, Brake, Reverse, IndicatorLeft, IndicatorRight };
inline constexpr int kLampGroups = 5;

struct VehicleShape {
    enum SubMesh { Paint = 0, Trim = 1, Glass = 2 };
    Mesh body;
    Mesh cab;    ///< empty for a car (its cab is part of the body)
    Mesh wheel;  ///< axle along x, centred on the origin
    /// Plainer stand-ins for a car seen from afar (empty for a truck): the body's outline in
    /// paint and glass, and a plain wheel.
    Mesh farBody, farWheel;
    std::array<Mesh, kLampGroups> lamps;
    /// The middle of each lamp of a group, for placing and checking them.
    std::array<std::vector<Vec3>, kLampGroups> lampCentres;
    /// Wheel centres at rest, front axle first, left then right (the physics' order).
    std::vector<Vec3> wheelPositions;
    /// Where the exhaust comes out, and the way it blows.
    std::vector<Vec3> exhausts;
    Vec3 exhaustDirection{0, 1, 0};
    Color paint;  ///< the style's own paint
    bool truck = false;
};

/// Styles: "truck0" … "truck4" (the garage's trucks), "bonusCar", and the traffic's bodies
/// "sedan", "hatchback", "van", "pickup". Any other name gives the sedan.
VehicleShape buildVehicleShape(const std::string& style);

/// The colours a lamp group shows lit (the low beam's head lamps and tail lights).
std::vector<Color> litColours(LampGroup g);

/// The traffic's bodies, in the order a car picks them by its number.
const std::vector<std::string>& trafficStyles();

}  // namespace rv::game
