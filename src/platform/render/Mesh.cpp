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
    /// Around the axis of round shapes.
    int segments = kSegments;
    /// Flat faces' cells are 2^cellShift times kMaxCell long.
    int cellShift = 0;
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
        for (int j = 0; j <= b.segments; ++j) {
            const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(b.segments);
            const Vec3 radial(std::cos(phi), 0.0f, std::sin(phi));
            const Vec3 n = glm::normalize(radial * p.normal.x + Vec3(0, p.normal.y, 0));
            b.vertex(radial * p.radius + Vec3(0, p.y, 0), n,
                     Vec2(static_cast<float>(j) / static_cast<float>(b.segments), v));
        }
    }
    const auto stride = static_cast<std::uint32_t>(b.segments + 1);
    for (std::uint32_t i = 0; i + 1 < rows; ++i) {
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(b.segments); ++j) {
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

/// Cells of flat faces are at most this long, so the world bend (applied per vertex) curves
/// a long track smoothly instead of bending only at its far corners. A straight edge across a
/// cell strays from the curve by bend * cell^2 / 4: under a hundredth of a unit for the
/// strongest bend the levels use, a fraction of a pixel however near; shorter cells only cost
/// vertices.
constexpr float kMaxCell = 5.0f;
constexpr int kMaxCellsPerSide = 160;

int cellsAlong(float length) {
    return std::clamp(static_cast<int>(std::ceil(length / kMaxCell)), 1, kMaxCellsPerSide);
}

/// A flat rectangle facing `n`, centred on `c`, spanning `u` and `v` (half extents) in a grid.
void grid(Builder& b, const Vec3& c, const Vec3& n, const Vec3& u, const Vec3& v) {
    const int merged = (1 << b.cellShift) - 1;
    const int nu = (cellsAlong(2.0f * glm::length(u)) + merged) >> b.cellShift;
    const int nv = (cellsAlong(2.0f * glm::length(v)) + merged) >> b.cellShift;
    const auto first = static_cast<std::uint32_t>(b.positions.size());
    for (int j = 0; j <= nv; ++j) {
        for (int i = 0; i <= nu; ++i) {
            const float s = static_cast<float>(i) / static_cast<float>(nu);
            const float t = static_cast<float>(j) / static_cast<float>(nv);
            b.vertex(c + u * (s * 2.0f - 1.0f) + v * (t * 2.0f - 1.0f), n, Vec2(s, 1.0f - t));
        }
    }
    const auto stride = static_cast<std::uint32_t>(nu + 1);
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(nv); ++j) {
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(nu); ++i) {
            const std::uint32_t a = first + j * stride + i;
            b.quad(a, a + 1, a + stride + 1, a + stride);
        }
    }
}

void box(Builder& b, const Vec3& size) {
    const Vec3 half = size * 0.5f;
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : axes) {
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        grid(b, n * half, n, u * half, v * half);
    }
}

void cylinderLike(Builder& b, float radius, float height, float topRadius) {
    const float h = height * 0.5f;
    // The side's normal leans up by the slope, so a cone shades as one smooth surface.
    const Vec2 side = glm::normalize(Vec2(height, radius - topRadius));
    std::vector<ProfilePoint> wall;
    const int rows = cellsAlong(height);
    for (int i = 0; i <= rows; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rows);
        wall.push_back({topRadius + (radius - topRadius) * t, h - height * t, side});
    }
    revolve(b, wall);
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
    const int detail = std::clamp<int>(shape.detail, 0, kCoarsest);
    const bool flat = shape.kind == MeshKind::Box || shape.kind == MeshKind::Plane;
    b.segments = kSegments >> (flat ? 0 : detail);
    b.cellShift = flat ? std::min(detail, 1) : 0;
    const int rings = kRings >> detail;
    const Vec3 size = glm::max(shape.size, Vec3(0.0f));
    const float radius = size.x * 0.5f;
    switch (shape.kind) {
        case MeshKind::Box:
            box(b, size);
            break;
        case MeshKind::Sphere: {
            std::vector<ProfilePoint> profile;
            arc(profile, radius, 0.0f, 0.0f, kPi, rings);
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
            arc(profile, radius, straight, 0.0f, kPi * 0.5f, rings / 2);
            arc(profile, radius, -straight, kPi * 0.5f, kPi, rings / 2);
            revolve(b, profile);
            break;
        }
        case MeshKind::Plane:
            grid(b, Vec3(0.0f), {0, 1, 0}, {size.x * 0.5f, 0, 0}, {0, 0, size.z * 0.5f});
            break;
    }
    return Mesh(std::move(b.positions), std::move(b.normals), std::move(b.uvs), std::move(b.indices));
}

ScaledShape scaledShapeOf(const MeshShape& shape) {
    const Vec3 size = shape.size;
    // Grids are cut by length, so the base keeps each axis's cell count.
    const auto cut = [](float length) { return static_cast<float>(cellsAlong(length)) * kMaxCell; };
    switch (shape.kind) {
        case MeshKind::Box:
            if (size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) break;
            {
                const Vec3 base(cut(size.x), cut(size.y), cut(size.z));
                return {{MeshKind::Box, base, shape.detail}, size / base};
            }
        case MeshKind::Sphere:
            if (size.x <= 0.0f) break;
            return {{MeshKind::Sphere, Vec3(1.0f), shape.detail}, Vec3(size.x)};
        case MeshKind::Cylinder:
        case MeshKind::Cone:
            if (size.x <= 0.0f || size.y <= 0.0f) break;
            {
                const float height = cut(size.y);
                return {{shape.kind, {1.0f, height, 1.0f}, shape.detail}, {size.x, size.y / height, size.x}};
            }
        case MeshKind::Capsule:
            // Its ends stay round: only the same proportions share a mesh.
            if (size.x <= 0.0f || size.y <= 0.0f) break;
            return {{MeshKind::Capsule, {1.0f, size.y / size.x, 1.0f}, shape.detail}, Vec3(size.x)};
        case MeshKind::Plane:
            if (size.x <= 0.0f || size.z <= 0.0f) break;
            {
                const Vec3 base(cut(size.x), 1.0f, cut(size.z));
                return {{MeshKind::Plane, base, shape.detail}, {size.x / base.x, 1.0f, size.z / base.z}};
            }
    }
    return {shape, Vec3(1.0f)};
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
