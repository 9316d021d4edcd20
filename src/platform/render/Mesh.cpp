#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace ys {
namespace {

constexpr int kSegments = 32;
constexpr int kRings = 16;
constexpr float kPi = std::numbers::pi_v<float>;

struct Builder {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;

    std::uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<std::uint32_t>(positions.size() - 1);
    }
    /// Adds a triangle wound counter-clockwise about its vertices' normals; triangles without
    /// area (at the poles of revolved shapes) are dropped, so the builders need not care.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        if (glm::dot(face, face) < 1e-14f) return;
        const Vec3 outward = normals[a] + normals[b] + normals[c];
        if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
};

/// One point of a profile in the x-y half plane (radius, height), with its normal there.
struct ProfilePoint {
    float radius;
    float y;
    Vec2 normal;  // (radial, up)
};

/// Sweeps a profile (listed top to bottom) once round the y axis; the seam is duplicated so the
/// texture wraps cleanly.
void revolve(Builder& b, const std::vector<ProfilePoint>& profile) {
    const auto first = static_cast<std::uint32_t>(b.positions.size());
    const auto rows = profile.size();
    for (std::size_t i = 0; i < rows; ++i) {
        const ProfilePoint& p = profile[i];
        const float v = rows > 1 ? static_cast<float>(i) / static_cast<float>(rows - 1) : 0.0f;
        for (int j = 0; j <= kSegments; ++j) {
            const float phi = 2.0f * kPi * static_cast<float>(j) / kSegments;
            const Vec3 radial(std::cos(phi), 0.0f, std::sin(phi));
            const Vec3 n = glm::normalize(radial * p.normal.x + Vec3(0, p.normal.y, 0));
            b.vertex(radial * p.radius + Vec3(0, p.y, 0), n, Vec2(static_cast<float>(j) / kSegments, v));
        }
    }
    const std::uint32_t stride = kSegments + 1;
    for (std::uint32_t i = 0; i + 1 < rows; ++i) {
        for (std::uint32_t j = 0; j < kSegments; ++j) {
            const std::uint32_t a = first + i * stride + j;
            b.quad(a, a + stride, a + stride + 1, a + 1);
        }
    }
}

/// Points of a half circle arc of `radius` centred at height `centerY`, from angle `from` to `to`
/// (0 = straight up, pi = straight down).
void arc(std::vector<ProfilePoint>& out, float radius, float centerY, float from, float to, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        const Vec2 n(std::sin(t), std::cos(t));
        out.push_back({radius * n.x, centerY + radius * n.y, n});
    }
}

void box(Builder& b, const Vec3& size) {
    const Vec3 half = size * 0.5f;
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : axes) {
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        const Vec3 c = n * half;
        std::uint32_t corner[4];
        const Vec2 st[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
            const Vec3 p = c + (u * st[k].x + v * st[k].y) * half;
            corner[k] = b.vertex(p, n, Vec2((st[k].x + 1) * 0.5f, 1.0f - (st[k].y + 1) * 0.5f));
        }
        b.quad(corner[0], corner[1], corner[2], corner[3]);
    }
}

void cylinderLike(Builder& b, float radius, float height, float topRadius) {
    const float h = height * 0.5f;
    // The side's normal leans up by the slope, so a cone shades as one smooth surface.
    const Vec2 side = glm::normalize(Vec2(height, radius - topRadius));
    revolve(b, {{topRadius, h, side}, {radius, -h, side}});
    if (topRadius > 0.0f) revolve(b, {{0.0f, h, {0, 1}}, {topRadius, h, {0, 1}}});
    revolve(b, {{radius, -h, {0, -1}}, {0.0f, -h, {0, -1}}});
}

}  // namespace

Aabb Aabb::transformed(const Mat4& transform) const {
    Aabb out{Vec3(INFINITY), Vec3(-INFINITY)};
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        const Vec3 p = Vec3(transform * Vec4(corner, 1.0f));
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}

Mesh::Mesh(std::vector<Vec3> positions, std::vector<Vec3> normals, std::vector<Vec2> uvs,
           std::vector<std::uint32_t> indices)
    : positions_(std::move(positions)),
      normals_(std::move(normals)),
      uvs_(std::move(uvs)),
      indices_(std::move(indices)) {
    if (positions_.empty()) return;
    bounds_ = {positions_.front(), positions_.front()};
    for (const Vec3& p : positions_) {
        bounds_.min = glm::min(bounds_.min, p);
        bounds_.max = glm::max(bounds_.max, p);
    }
}

Mesh Mesh::build(const MeshShape& shape) {
    Builder b;
    const Vec3 size = glm::max(shape.size, Vec3(0.0f));
    const float radius = size.x * 0.5f;
    switch (shape.kind) {
        case MeshKind::Box:
            box(b, size);
            break;
        case MeshKind::Sphere: {
            std::vector<ProfilePoint> profile;
            arc(profile, radius, 0.0f, 0.0f, kPi, kRings);
            revolve(b, profile);
            break;
        }
        case MeshKind::Cylinder:
            cylinderLike(b, radius, size.y, radius);
            break;
        case MeshKind::Cone:
            cylinderLike(b, radius, size.y, 0.0f);
            break;
        case MeshKind::Capsule: {
            // A capsule never gets shorter than its own ball.
            const float straight = std::max(size.y - size.x, 0.0f) * 0.5f;
            std::vector<ProfilePoint> profile;
            arc(profile, radius, straight, 0.0f, kPi * 0.5f, kRings / 2);
            arc(profile, radius, -straight, kPi * 0.5f, kPi, kRings / 2);
            revolve(b, profile);
            break;
        }
        case MeshKind::Plane: {
            const float hx = size.x * 0.5f;
            const float hz = size.z * 0.5f;
            const Vec3 up(0, 1, 0);
            const auto a = b.vertex({-hx, 0, hz}, up, {0, 0});
            const auto c = b.vertex({hx, 0, hz}, up, {1, 0});
            const auto d = b.vertex({hx, 0, -hz}, up, {1, 1});
            const auto e = b.vertex({-hx, 0, -hz}, up, {0, 1});
            b.quad(a, c, d, e);
            break;
        }
    }
    return Mesh(std::move(b.positions), std::move(b.normals), std::move(b.uvs), std::move(b.indices));
}

std::shared_ptr<const Mesh> Mesh::shared(const MeshShape& shape) {
    static std::mutex mutex;
    static std::vector<std::pair<MeshShape, std::shared_ptr<const Mesh>>> cache;
    const std::lock_guard lock(mutex);
    for (const auto& [key, mesh] : cache)
        if (key == shape) return mesh;
    cache.emplace_back(shape, std::make_shared<const Mesh>(build(shape)));
    return cache.back().second;
}

}  // namespace ys
