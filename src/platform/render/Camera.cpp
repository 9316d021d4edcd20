#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"
#include "platform/services/Device.h"
#include "platform/world/World.h"

namespace ys {

Camera* Camera::main(World& world) {
    // Asked several times a frame: the scene's cameras are gathered once per change of the
    // hierarchy, and which of them is on and active is checked here.
    for (Component* c : world.componentsOfType<Camera>())
        if (c->enabled() && c->object().activeInHierarchy()) return static_cast<Camera*>(c);
    return nullptr;
}

void Camera::setPixelSize(int width, int height) {
    Device::of(world()).setScreenSize(width, height);
}

int Camera::pixelWidth() const {
    return Device::of(world()).screenWidth();
}

int Camera::pixelHeight() const {
    return Device::of(world()).screenHeight();
}

Mat4 Camera::viewMatrix() const {
    // Left-handed: the world has x right, y up, z forward, and so does the view.
    const Transform& t = object().transform();
    const Vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Mat4 Camera::projectionMatrix() const {
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), nearClip, std::max(farClip, nearClip + 0.01f));
}

Vec3 Camera::screenToViewport(const Vec3& screen) const {
    return {screen.x / static_cast<float>(pixelWidth()), 1.0f - screen.y / static_cast<float>(pixelHeight()),
            screen.z};
}

Vec3 Camera::viewportToScreen(const Vec3& viewport) const {
    return {viewport.x * static_cast<float>(pixelWidth()),
            (1.0f - viewport.y) * static_cast<float>(pixelHeight()), viewport.z};
}

Vec3 Camera::viewportToWorld(const Vec3& viewport) const {
    // A ray through the viewport point whose forward component is 1, scaled by the depth.
    const float halfHeight = std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
    const Vec3 direction((viewport.x * 2.0f - 1.0f) * halfHeight * aspect(),
                         (viewport.y * 2.0f - 1.0f) * halfHeight, 1.0f);
    const Transform& t = object().transform();
    return t.position() + t.rotation() * (direction * viewport.z);
}

Vec3 Camera::screenToWorld(const Vec3& screen) const {
    return viewportToWorld(screenToViewport(screen));
}

const Camera::ScreenMapping& Camera::mapping() const {
    const Transform& t = object().transform();
    const Vec3 eye = t.position();
    const Quat rotation = t.rotation();
    const int width = pixelWidth();
    const int height = pixelHeight();
    ScreenMapping& m = mapping_;
    if (eye != m.eye || rotation != m.rotation || fieldOfView != m.fieldOfView || nearClip != m.nearClip ||
        farClip != m.farClip || width != m.width || height != m.height) {
        m = {eye,      rotation,    fieldOfView,
             nearClip, farClip,     width,
             height,   t.forward(), projectionMatrix() * viewMatrix()};
    }
    return m;
}

Vec3 Camera::worldToViewport(const Vec3& world) const {
    return mapping().worldToViewport(world);
}

Vec3 Camera::worldToScreen(const Vec3& world) const {
    return mapping().worldToScreen(world);
}

}  // namespace ys
