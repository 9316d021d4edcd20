#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"

namespace ys {

/// How a surface looks: an entry of assets/materials.json, or a renderer's own copy of one.
///
///     "Gate 1": { "color": "#2EC4FFB0", "transparent": true }
///     "Ground": { "color": [0.95, 0.93, 0.9], "texture": "tiles" }
struct Material {
    std::string name;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// A picture under assets/pictures/, multiplied by `color`; empty for none.
    PictureRef texture;
    /// Shaded by the light; unlit surfaces show their colour as it is.
    bool lit = true;
    /// Alpha blended, drawn after the opaque scene from far to near.
    bool transparent = false;

    static void describe(Fields<Material>& f) {
        f.field("color", &Material::color)
            .field("texture", &Material::texture)
            .field("lit", &Material::lit)
            .field("transparent", &Material::transparent);
    }

    /// A TweenEngine ApplyFn writing a tween's value into a Material's colour:
    ///
    ///     tweens.value(&m, &object(), m.color, grey, 0.3f, &Material::applyColor, &m);
    static void applyColor(void* material, const Vec4& color) {
        static_cast<Material*>(material)->color = color;
    }
};

/// The materials of assets/materials.json by name, read once on first use. Knows nothing of the
/// GPU, so it serves headless runs and tests too.
class MaterialLibrary : public System {
  public:
    /// The World's library, added on first use, reading from the scene manager's assets root.
    static MaterialLibrary& of(World& world);

    explicit MaterialLibrary(std::filesystem::path file);

    /// The material of that name; an unknown name logs once and gives a plain white material,
    /// so a scene typo shows as a white shape instead of a crash.
    [[nodiscard]] const Material* find(std::string_view name);
    [[nodiscard]] const Material* find(const MaterialRef& ref) { return find(ref.name); }
    [[nodiscard]] bool contains(std::string_view name);
    /// The material shapes get when their renderer names none.
    [[nodiscard]] const Material* fallback() const { return &fallback_; }

    /// Problems of a materials file as "file:pointer: message" lines, for `yearshot check`.
    static std::vector<std::string> check(const std::filesystem::path& file, const std::string& displayName);

  private:
    using Materials = std::map<std::string, std::unique_ptr<Material>, std::less<>>;
    static Materials read(const std::filesystem::path& file, const std::string& displayName,
                          std::vector<std::string>& errors);
    void load();

    std::filesystem::path file_;
    bool loaded_ = false;
    Materials materials_;
    std::map<std::string, std::unique_ptr<Material>, std::less<>> unknown_;
    Material fallback_;
};

}  // namespace ys
