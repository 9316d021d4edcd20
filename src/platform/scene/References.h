#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/core/EnumNames.h"

namespace ys {

class Component;
class Template;
struct MethodEntry;

/// A field naming an object template (assets/templates/<name>.json); null when the scene
/// leaves it empty.
class TemplateRef {
  public:
    TemplateRef() = default;
    explicit TemplateRef(const Template* t) : template_(t) {}

    [[nodiscard]] const Template* get() const { return template_; }
    [[nodiscard]] const Template* operator->() const { return template_; }
    [[nodiscard]] const Template& operator*() const { return *template_; }
    explicit operator bool() const { return template_ != nullptr; }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;

  private:
    const Template* template_ = nullptr;
};

/// A field naming a material of assets/materials.json; the renderer resolves the name.
struct MaterialRef {
    std::string name;
    [[nodiscard]] bool empty() const { return name.empty(); }
    friend bool operator==(const MaterialRef&, const MaterialRef&) = default;
};

/// A field naming a picture under assets/pictures/ (path without extension, "ui/Coin" for
/// pictures/ui/Coin.png); the renderer resolves the name.
struct PictureRef {
    std::string name;
    [[nodiscard]] bool empty() const { return name.empty(); }
    friend bool operator==(const PictureRef&, const PictureRef&) = default;
};

/// A field naming a no-argument method of a component, as buttons and animation events do:
/// `{"target": "Canvas/Start", "method": "startGame"}`. Bound when the scene is built to the
/// first component on the target whose type registered that method.
class MethodRef {
  public:
    MethodRef() = default;
    MethodRef(Component* target, const MethodEntry* method) : target_(target), method_(method) {}

    /// Calls the method; does nothing when the field was left empty.
    void invoke() const;
    [[nodiscard]] Component* target() const { return target_; }
    /// The method's name, or empty.
    [[nodiscard]] std::string_view method() const;
    explicit operator bool() const { return target_ != nullptr && method_ != nullptr; }

  private:
    Component* target_ = nullptr;
    const MethodEntry* method_ = nullptr;
};

}  // namespace ys
