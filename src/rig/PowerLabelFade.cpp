#include "rig/PowerLabelFade.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldBend.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/World.h"

namespace ys {

namespace {

using Box = PowerLabelFade::Box;

Box nothing() {
    return {Vec2(std::numeric_limits<float>::max()), Vec2(std::numeric_limits<float>::lowest())};
}

void grow(Box& box, Vec2 point) {
    box.min = glm::min(box.min, point);
    box.max = glm::max(box.max, point);
}

/// Grows `box` by the part of a world quad in front of the camera's near plane, as drawn: a
/// label the camera is passing through covers the screen from its edge.
void growByQuad(Box& box, const Camera& camera, const Camera::ScreenMapping& screen, float bend,
                const Vec3* quad) {
    const Transform& eye = camera.transform();
    const Vec3 eyeAt = eye.position();
    const Vec3 forward = eye.forward();
    const Vec3 right = eye.right();
    const auto depth = [&](const Vec3& p) { return glm::dot(p - eyeAt, forward); };
    const float near = camera.nearClip;
    const auto draw = [&](const Vec3& p) {
        grow(box, Vec2(screen.worldToScreen(p + right * WorldBend::offsetAt(bend, depth(p)))));
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec3& a = quad[i];
        const Vec3& b = quad[(i + 1) % 4];
        const float da = depth(a);
        const float db = depth(b);
        if (da >= near) draw(a);
        if ((da >= near) != (db >= near)) draw(a + (b - a) * ((near - da) / (db - da)));
    }
}

}  // namespace

void PowerLabelFade::created() {
    if (group == nullptr) group = object().getComponent<CanvasGroup>();
}

void PowerLabelFade::afterFrame() {
    if (group == nullptr) return;
    const Box power = powerBox();
    const float dt = world().deltaTime();
    // How far a label gets while a fade started now runs, and one frame more: the camera may
    // still move after this in the frame.
    const float lead = fadeOutSeconds + dt;
    bool threatened = false;
    seenNow_.clear();
    // Looked up once a frame, not once per label: both are searches of the scene.
    const Camera* camera = Camera::main(world());
    const float bend = bendSize();
    // The camera stands still while the labels are measured: its mapping is taken once.
    std::optional<Camera::ScreenMapping> screen;
    if (camera != nullptr) screen = camera->screenMapping();
    gatherCanvases(world(), canvases_);
    for (Canvas* canvas : canvases_) {
        const SceneObject& label = canvas->object();
        if (canvas->space != CanvasSpace::World || !onADoor(label)) continue;
        const Box now = camera != nullptr ? boxThrough(label, *camera, *screen, bend) : Box{};
        seenNow_.push_back({&label, now});
        if (now.empty()) continue;
        Box reach = now;
        // The labels come in the same order frame after frame: last frame's entry is mostly
        // at the same place.
        const Seen* before = nullptr;
        if (const std::size_t at = seenNow_.size() - 1; at < seen_.size() && seen_[at].label == &label) {
            before = &seen_[at];
        } else {
            for (const Seen& s : seen_)
                if (s.label == &label) before = &s;
        }
        if (before != nullptr && !before->box.empty() && dt > 0.0f) {
            const float frames = lead / dt;
            grow(reach, now.min + (now.min - before->box.min) * frames);
            grow(reach, now.max + (now.max - before->box.max) * frames);
        }
        threatened = threatened || reach.overlaps(power);
    }
    std::swap(seen_, seenNow_);
    yielding_ = threatened;

    const float seconds = threatened ? fadeOutSeconds : fadeInSeconds;
    const float step = seconds > 0.0f ? dt / seconds : 1.0f;
    group->alpha = std::clamp(group->alpha + (threatened ? -step : step), 0.0f, 1.0f);
}

float PowerLabelFade::bendSize() const {
    const auto* bend = world().findComponent<WorldBend>();
    return bend != nullptr && bend->enabled() ? bend->horizontalBendSize : 0.0f;
}

PowerLabelFade::Box PowerLabelFade::labelBox(const SceneObject& label) const {
    const Camera* camera = Camera::main(world());
    return camera != nullptr ? labelBox(label, *camera, bendSize()) : Box{};
}

PowerLabelFade::Box PowerLabelFade::labelBox(const SceneObject& label, const Camera& camera,
                                             float bend) const {
    return boxThrough(label, camera, camera.screenMapping(), bend);
}

PowerLabelFade::Box PowerLabelFade::boxThrough(const SceneObject& label, const Camera& camera,
                                               const Camera::ScreenMapping& screen, float bend) const {
    corners_.clear();
    UiSystem::of(world()).drawnCorners(label, deviceScreen(world()), corners_);
    return projectedBox(label, camera, screen, bend, corners_);
}

PowerLabelFade::Box PowerLabelFade::projectedBox(const SceneObject& label, const Camera& camera,
                                                 const Camera::ScreenMapping& screen, float bend,
                                                 const std::vector<Vec3>& corners) const {
    Projected* last = nullptr;
    for (Projected& p : projected_)
        if (p.label == &label) last = &p;
    // Bits, not values: the box is what the same arithmetic on the same inputs gives.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // The mapping is made from the camera's pose, lens and screen, so equal ones map equally;
    // the near plane and the eye's axes come from the same camera.
    if (last != nullptr && same(last->screen.eye, screen.eye) &&
        same(last->screen.rotation, screen.rotation) && same(last->screen.fieldOfView, screen.fieldOfView) &&
        same(last->screen.nearClip, screen.nearClip) && same(last->screen.farClip, screen.farClip) &&
        last->screen.width == screen.width && last->screen.height == screen.height &&
        same(last->bend, bend) && same(camera.nearClip, screen.nearClip) &&
        last->corners.size() == corners.size() &&
        std::memcmp(last->corners.data(), corners.data(), corners.size() * sizeof(Vec3)) == 0)
        return last->box;
    Box box = nothing();
    for (std::size_t i = 0; i + 4 <= corners.size(); i += 4)
        growByQuad(box, camera, screen, bend, &corners[i]);
    if (last == nullptr) {
        // Labels that went leave their entries; a handful of gates never makes this long.
        if (projected_.size() >= 64) projected_.clear();
        last = &projected_.emplace_back();
        last->label = &label;
    }
    last->screen = screen;
    last->bend = bend;
    last->corners.assign(corners.begin(), corners.end());
    last->box = box;
    return box;
}

PowerLabelFade::Box PowerLabelFade::powerBox() const {
    const SceneObject& shown = group != nullptr ? group->object() : object();
    corners_.clear();
    const Vec2 screen = deviceScreen(world());
    UiSystem::of(world()).drawnCorners(shown, screen, corners_);
    Box box = nothing();
    for (const Vec3& c : corners_) grow(box, Vec2(c));
    if (box.empty()) return box;
    const Vec2 room(margin * screen.y);
    return {box.min - room, box.max + room};
}

bool PowerLabelFade::onADoor(const SceneObject& object) const {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent())
        if (o->compareTag(doorTag)) return true;
    return false;
}

}  // namespace ys
