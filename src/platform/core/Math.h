#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ys {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
/// RGBA, each channel 0..1.
using Color = glm::vec4;

/// Rotation from Euler angles in degrees, applied z first, then x, then y.
Quat quatFromEuler(const Vec3& degrees);
/// Euler angles in degrees (each 0..360) of a rotation, inverse of quatFromEuler.
Vec3 eulerFromQuat(const Quat& rotation);
/// The signed difference b - a of two angles in degrees, in (-180, 180].
float deltaAngle(float a, float b);

}  // namespace ys
