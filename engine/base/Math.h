#pragma once
// Math types of the engine: GLM underneath, with the few conversions scripts need.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rv {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

/// Rotation from Euler angles in degrees: about z, then x, then y (the usual game-engine order).
Quat quatFromEuler(const Vec3& degrees);
/// Euler angles in degrees (each 0..360) of a rotation, the inverse of quatFromEuler.
Vec3 eulerFromQuat(const Quat& q);

}  // namespace rv
