#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/FieldTable.h"

namespace ys {

/// Draws its object's MeshFilter shape with a material:
///
///     { "type": "MeshRenderer", "material": "Enemy Red" }
///
/// The material named in the scene is shared by every renderer naming it. Code that changes a
/// renderer's look goes through material() (or setColor), which first gives this renderer a
/// copy of its own, so greying one enemy leaves every other enemy as it was.
class MeshRenderer : public Component {
  public:
    /// Scene value: the shared material's name (empty: plain white).
    MaterialRef materialName;

    static void describe(Fields<MeshRenderer>& f) {
        f.field("material", &MeshRenderer::materialName,
                "The shared material drawn with; none draws plain white");
    }

    /// Makes sure the World has its material library before any frame needs it.
    void created() override;

    /// What the renderer draws with: its own copy once it has one, else the shared material.
    [[nodiscard]] const Material& sharedMaterial() const;
    /// This renderer's own material, copied from the shared one on first call; changing it
    /// changes this renderer only.
    [[nodiscard]] Material& material();
    /// Replaces the material with a shared one (from MaterialLibrary::find); drops this
    /// renderer's own copy, ending any tween on it.
    void setMaterial(const Material* shared);
    void setMaterial(const MaterialRef& ref);
    /// Whether this renderer has a copy of its own (material() was called since the last
    /// setMaterial).
    [[nodiscard]] bool hasOwnMaterial() const { return own_ != nullptr; }

    [[nodiscard]] Color color() const { return sharedMaterial().color; }
    /// Sets the colour of this renderer's own material.
    void setColor(const Color& color) { material().color = color; }

    /// World-space box around the drawn mesh (a point at the object's position without a
    /// MeshFilter).
    [[nodiscard]] Aabb bounds() const;

  private:
    mutable const Material* shared_ = nullptr;
    mutable MaterialRef resolvedFrom_;
    std::unique_ptr<Material> own_;
};

}  // namespace ys
