#include "platform/render/ViewVolume.h"

#include <algorithm>
#include <cmath>

#include "platform/render/WorldBend.h"

namespace ys {

ViewVolume::ViewVolume(const FrameView& view, float farDistance) : view_(view), farDistance_(farDistance) {
    // Planes straight from the rows of the view-projection (clip space -w..w on every axis).
    const Mat4& m = view.viewProjection;
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // The projection's vertical scale is the length of its second row (any rotation of the view
    // keeps it); it spans half the screen's height.
    pixelsAtUnitDepth_ = glm::length(Vec3(row1)) * static_cast<float>(view.screenHeight) * 0.5f;
    planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (Vec4& p : planes_) {
        const float length = glm::length(Vec3(p));
        if (length > 0.0f) p /= length;
    }
}

float ViewVolume::depthOf(const Vec3& point) const {
    return glm::dot(point - view_.camPos, view_.camForward);
}

BoundingSphere ViewVolume::bent(const BoundingSphere& sphere) const {
    if (view_.bend == 0.0f) return sphere;
    // Every point of the ball lies within `radius` of the centre in depth, and the bend grows
    // with depth: the ball is drawn between the shifts of its nearest and farthest depths.
    const float depth = depthOf(sphere.centre);
    const float nearShift = WorldBend::offsetAt(view_.bend, std::max(depth - sphere.radius, 0.0f));
    const float farShift = WorldBend::offsetAt(view_.bend, std::max(depth + sphere.radius, 0.0f));
    return {sphere.centre + view_.camRight * ((nearShift + farShift) * 0.5f),
            sphere.radius + std::abs(farShift - nearShift) * 0.5f};
}

bool ViewVolume::sees(const BoundingSphere& sphere) const {
    if (depthOf(sphere.centre) - sphere.radius > farDistance_) return false;
    const BoundingSphere drawn = bent(sphere);
    for (const Vec4& p : planes_)
        if (glm::dot(Vec3(p), drawn.centre) + p.w < -drawn.radius) return false;
    return true;
}

Vec4 ViewVolume::screenBox(const BoundingSphere& sphere) const {
    const BoundingSphere drawn = bent(sphere);
    Vec4 box(INFINITY, INFINITY, -INFINITY, -INFINITY);
    // The corners of the camera-aligned cube around the ball hold its picture between them.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner = drawn.centre + view_.camRight * ((i & 1) != 0 ? drawn.radius : -drawn.radius) +
                            view_.camUp * ((i & 2) != 0 ? drawn.radius : -drawn.radius) +
                            view_.camForward * ((i & 4) != 0 ? drawn.radius : -drawn.radius);
        const Vec4 clip = view_.viewProjection * Vec4(corner, 1.0f);
        if (clip.w <= 1e-3f) return {-INFINITY, -INFINITY, INFINITY, INFINITY};
        const Vec2 ndc = Vec2(clip) / clip.w;
        box = Vec4(glm::min(Vec2(box), ndc), glm::max(Vec2(box.z, box.w), ndc));
    }
    return box;
}

float ViewVolume::pixelRadius(const BoundingSphere& sphere) const {
    const float depth = depthOf(sphere.centre) - sphere.radius;
    if (depth <= 0.1f) return INFINITY;
    return sphere.radius / depth * pixelsAtUnitDepth_;
}

BoundingSphere sphereAround(const Vec3& localCentre, const Vec3& localHalfSize, const Mat4& model) {
    return {Vec3(model * Vec4(localCentre, 1.0f)), glm::length(localHalfSize) * largestScale(model)};
}

float largestScale(const Mat4& model) {
    return std::sqrt(
        std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                  glm::dot(Vec3(model[2]), Vec3(model[2]))}));
}

}  // namespace ys
