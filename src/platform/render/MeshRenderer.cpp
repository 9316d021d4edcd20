#include "platform/render/MeshRenderer.h"

#include "platform/core/SceneObject.h"
#include "platform/render/MeshFilter.h"
#include "platform/world/World.h"

namespace ys {

void MeshRenderer::created() {
    // Systems must not be added while the World runs its systems (a trigger callback may
    // change a material), so the library comes into being when the first renderer does.
    MaterialLibrary::of(world());
}

const Material& MeshRenderer::sharedMaterial() const {
    if (own_) return *own_;
    // The scene may set the name after construction, and code may change it; resolve lazily.
    if (shared_ == nullptr || !(resolvedFrom_ == materialName)) {
        shared_ = MaterialLibrary::of(object().world()).find(materialName);
        resolvedFrom_ = materialName;
    }
    return *shared_;
}

Material& MeshRenderer::material() {
    if (!own_) {
        own_ = std::make_unique<Material>(sharedMaterial());
        own_->name += " (Instance)";
    }
    return *own_;
}

void MeshRenderer::setMaterial(const Material* shared) {
    if (own_) {
        // A colour tween may still be writing into the copy that goes away now.
        object().world().tweens().kill(own_.get());
        own_.reset();
    }
    shared_ = shared != nullptr ? shared : MaterialLibrary::of(object().world()).fallback();
    materialName.name = shared != nullptr ? shared->name : std::string();
    resolvedFrom_ = materialName;
}

void MeshRenderer::setMaterial(const MaterialRef& ref) {
    setMaterial(MaterialLibrary::of(object().world()).find(ref));
}

Aabb MeshRenderer::bounds() const {
    const Mat4 toWorld = object().transform().localToWorld();
    if (const auto* filter = object().getComponent<MeshFilter>())
        return filter->mesh().bounds().transformed(toWorld);
    const Vec3 p(toWorld[3]);
    return {p, p};
}

}  // namespace ys
