#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/services/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayout.h"
#include "platform/world/World.h"

namespace ys {
namespace {

/// Pixels per em a world text is rasterised for: its size on screen is not known here.
constexpr float kWorldTextPixels = 64.0f;

bool isBelow(const SceneObject& object, const SceneObject& ancestor) {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

float horizontalFraction(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            return 0.0f;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return 1.0f;
        default:
            return 0.5f;
    }
}

/// 1 top, 0.5 middle, 0 bottom.
float verticalFraction(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight:
            return 1.0f;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return 0.0f;
        default:
            return 0.5f;
    }
}

void appendImage(const UiImage& image, const UiNode& node, Pictures& pictures, std::vector<UiQuad>& out) {
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f || image.color.a * node.alpha <= 0.0f) return;
    UiQuad quad;
    const Vec2 max(node.rectMin.x + (node.rectMax.x - node.rectMin.x) * fill, node.rectMax.y);
    quad.corners = node.cornersOf(node.rectMin, max);
    quad.uvMin = Vec2(0.0f);
    quad.uvMax = Vec2(fill, 1.0f);
    quad.color = image.color;
    quad.color.a *= node.alpha;
    quad.texture = image.picture.empty() ? nullptr : pictures.find(image.picture.name);
    quad.worldSpace = node.worldSpace;
    out.push_back(quad);
}

}  // namespace

UiSystem& UiSystem::of(World& world) {
    if (auto* ui = world.system<UiSystem>()) return *ui;
    InputSystem::of(world);
    Device::of(world);
    return world.addSystem<UiSystem>(world);
}

UiSystem::UiSystem(World& world) : world_(&world), pictures_(world.assets().path("pictures")) {}
UiSystem::~UiSystem() = default;

Font* UiSystem::font() {
    if (!fontTried_) {
        fontTried_ = true;
        font_ = Font::load(Font::kDefaultPath);
    }
    return font_.get();
}

void UiSystem::collect(World& world, Vec2 screen, std::vector<UiQuad>& out) {
    const std::size_t first = out.size();
    gatherCanvases(world, canvases_);
    for (Canvas* canvas : canvases_) {
        layoutCanvas(*canvas, screen, [&](const UiNode& node) {
            for (const auto& component : node.object->components()) {
                if (!component->enabled()) continue;
                if (auto* image = dynamic_cast<UiImage*>(component.get()))
                    appendImage(*image, node, pictures_, out);
                else if (auto* text = dynamic_cast<Text*>(component.get()))
                    appendText(*text, node, out);
            }
        });
    }
    // Glyph quads carry atlas pixels until now: the atlas may have grown while they were made.
    if (font_ != nullptr) {
        const UiTexture& atlas = font_->atlas();
        const Vec2 atlasSize(static_cast<float>(atlas.width), static_cast<float>(atlas.height));
        for (std::size_t i = first; i < out.size(); ++i) {
            if (out[i].texture != &atlas) continue;
            out[i].uvMin /= atlasSize;
            out[i].uvMax /= atlasSize;
        }
    }
}

void UiSystem::breakLines(const Text& text, Font& font, float maxWidth, float pixelsPerEm, float size) {
    lines_.clear();
    const std::string_view s = text.text;
    std::size_t i = 0;
    for (;;) {
        const std::size_t begin = i;
        std::size_t end = s.size();
        std::size_t lastSpace = std::string_view::npos;
        float widthAtSpace = 0.0f;
        float width = 0.0f;
        char32_t previous = 0;
        bool more = false;
        while (i < s.size()) {
            const std::size_t at = i;
            const char32_t cp = nextCodePoint(s, i);
            if (cp == U'\n') {
                end = at;
                more = true;
                break;
            }
            const float advance =
                (font.glyph(cp, pixelsPerEm).advance + (previous != 0 ? font.kerning(previous, cp) : 0.0f)) *
                size;
            if (text.wrap && cp == U' ') {
                lastSpace = at;
                widthAtSpace = width;
            }
            if (text.wrap && width + advance > maxWidth && lastSpace != std::string_view::npos) {
                end = lastSpace;
                i = lastSpace + 1;
                width = widthAtSpace;
                more = true;
                break;
            }
            width += advance;
            previous = cp;
        }
        lines_.push_back({begin, end, width});
        if (!more) return;
    }
}

Vec2 UiSystem::textSize(const Text& text, float maxWidth) {
    Font* f = font();
    if (f == nullptr || text.text.empty() || !(text.fontSize > 0.0f)) return Vec2(0.0f);
    // Advances are kept in ems whatever the raster size, so any pixel size measures the same.
    breakLines(text, *f, maxWidth, text.fontSize, text.fontSize);
    float widest = 0.0f;
    for (const LineSpan& line : lines_) widest = std::max(widest, line.width);
    const float height = (f->ascent() - f->descent()) * text.fontSize +
                         f->lineHeight() * text.fontSize * static_cast<float>(lines_.size() - 1);
    return Vec2(widest, height);
}

void UiSystem::appendText(Text& text, const UiNode& node, std::vector<UiQuad>& out) {
    if (text.text.empty() || text.color.a * node.alpha <= 0.0f || !(text.fontSize > 0.0f)) return;
    Font* f = font();
    if (f == nullptr) return;
    float size = text.fontSize;
    const float rectWidth = node.rectMax.x - node.rectMin.x;
    const float rectHeight = node.rectMax.y - node.rectMin.y;
    const auto pixelsPerEmAt = [&](float em) {
        return em * (node.worldSpace ? kWorldTextPixels / em : glm::length(Vec2(node.toOutput[0])));
    };
    const auto heightOfBlock = [&](float em) {
        return (f->ascent() - f->descent()) * em +
               f->lineHeight() * em * static_cast<float>(lines_.size() - 1);
    };
    breakLines(text, *f, rectWidth, pixelsPerEmAt(size), size);
    if (text.shrinkToFit && !text.wrap) {
        float widest = 0.0f;
        for (const LineSpan& line : lines_) widest = std::max(widest, line.width);
        const float fit =
            std::min(widest > rectWidth ? rectWidth / widest : 1.0f,
                     heightOfBlock(size) > rectHeight ? rectHeight / heightOfBlock(size) : 1.0f);
        if (fit < 1.0f && fit > 0.0f) {
            size *= fit;
            // Glyph advances are measured at the drawn size, so lay the lines out again there.
            breakLines(text, *f, rectWidth, pixelsPerEmAt(size), size);
        }
    }
    const float pixelsPerEm = pixelsPerEmAt(size);

    const float lineHeight = f->lineHeight() * size;
    const float blockHeight = heightOfBlock(size);
    const float v = verticalFraction(text.alignment);
    const float blockTop = node.rectMin.y + blockHeight + (node.rectMax.y - node.rectMin.y - blockHeight) * v;
    float baseline = blockTop - f->ascent() * size;
    const float h = horizontalFraction(text.alignment);
    const std::string_view s = text.text;
    for (const LineSpan& line : lines_) {
        float pen = node.rectMin.x + (node.rectMax.x - node.rectMin.x - line.width) * h;
        char32_t previous = 0;
        for (std::size_t i = line.begin; i < line.end;) {
            const char32_t cp = nextCodePoint(s, i);
            if (previous != 0) pen += f->kerning(previous, cp) * size;
            previous = cp;
            const Font::Glyph& g = f->glyph(cp, pixelsPerEm);
            if (!g.blank()) {
                UiQuad quad;
                quad.corners = node.cornersOf(Vec2(pen, baseline) + g.boxMin * size,
                                              Vec2(pen, baseline) + g.boxMax * size);
                // Atlas pixels; collect() turns them into texture coordinates at the end.
                quad.uvMin = Vec2(static_cast<float>(g.x0), static_cast<float>(g.y0));
                quad.uvMax = Vec2(static_cast<float>(g.x1), static_cast<float>(g.y1));
                quad.color = text.color;
                quad.color.a *= node.alpha;
                quad.texture = &f->atlas();
                quad.worldSpace = node.worldSpace;
                out.push_back(quad);
            }
            pen += g.advance * size;
        }
        baseline -= lineHeight;
    }
}

Button* UiSystem::buttonAt(World& world, Vec2 point, Vec2 screen) {
    Button* hit = nullptr;
    gatherCanvases(world, canvases_);
    for (Canvas* canvas : canvases_) {
        if (canvas->space != CanvasSpace::Screen) continue;
        layoutCanvas(*canvas, screen, [&](const UiNode& node) {
            auto* button = node.object->getComponent<Button>();
            if (button == nullptr || !button->enabled()) return;
            // Later in draw order is on top, so the last hit wins.
            if (quadContains(node.corners(), point)) hit = button;
        });
    }
    return hit;
}

std::optional<std::array<Vec2, 4>> UiSystem::screenCorners(World& world, const SceneObject& object,
                                                           Vec2 screen) {
    std::optional<std::array<Vec2, 4>> found;
    gatherCanvases(world, canvases_);
    for (Canvas* canvas : canvases_) {
        if (canvas->space != CanvasSpace::Screen) continue;
        layoutCanvas(*canvas, screen, [&](const UiNode& node) {
            if (node.object != &object) return;
            const auto c = node.corners();
            found = std::array<Vec2, 4>{Vec2(c[0]), Vec2(c[1]), Vec2(c[2]), Vec2(c[3])};
        });
    }
    return found;
}

void UiSystem::drawnCorners(const SceneObject& object, Vec2 screen, std::vector<Vec3>& out) {
    if (!object.activeInHierarchy()) return;
    Canvas* root = nullptr;
    for (const SceneObject* o = &object; o != nullptr; o = o->parent())
        if (auto* canvas = o->getComponent<Canvas>()) root = canvas;
    if (root == nullptr || !root->enabled()) return;
    // Only the way down to the object is laid out, then everything below it: the rest of the
    // canvas places nothing here. Every object on the way is active, as the object is.
    path_.clear();
    for (const SceneObject* o = &object; o != &root->object(); o = o->parent()) path_.push_back(o);
    UiNode start = ui_detail::canvasNode(*root, screen);
    for (std::size_t i = path_.size(); i-- > 0;)
        start = ui_detail::childNode(start, const_cast<SceneObject&>(*path_[i]));
    const auto visit = [&](const UiNode& node) {
        for (const auto& component : node.object->components()) {
            if (!component->enabled()) continue;
            bool draws = false;
            if (const auto* image = dynamic_cast<const UiImage*>(component.get()))
                draws = image->fillAmount > 0.0f && image->color.a > 0.0f;
            else if (const auto* text = dynamic_cast<const Text*>(component.get()))
                draws = !text->text.empty() && text->color.a > 0.0f && text->fontSize > 0.0f;
            if (!draws) continue;
            for (const Vec3& corner : node.corners()) out.push_back(corner);
            return;
        }
    };
    visit(start);
    ui_detail::layoutBelow(start, visit);
}

void UiSystem::sampleInput(World& world) {
    const InputSystem& input = InputSystem::of(world);
    if (!input.pointerWentDown() && !input.pointerWentUp()) return;
    const Vec2 screen = deviceScreen(world);
    Button* under = buttonAt(world, input.pointerPosition(), screen);
    if (under != nullptr && !under->interactable) under = nullptr;
    if (input.pointerWentDown()) pressed_ = under;
    if (input.pointerWentUp()) {
        Button* pressed = std::exchange(pressed_, nullptr);
        if (pressed != nullptr && pressed == under) pressed->click();
    }
}

void UiSystem::objectDeactivated(SceneObject& object) {
    if (pressed_ != nullptr && isBelow(pressed_->object(), object)) pressed_ = nullptr;
}

void UiSystem::objectDestroyed(SceneObject& object) {
    if (pressed_ != nullptr && &pressed_->object() == &object) pressed_ = nullptr;
}

void collectUiQuads(World& world, int screenWidth, int screenHeight, std::vector<UiQuad>& out) {
    // Taps are hit-tested against the Device's screen size: keep it equal to what is drawn.
    Device::of(world).setScreenSize(screenWidth, screenHeight);
    const Vec2 screen(static_cast<float>(std::max(screenWidth, 1)),
                      static_cast<float>(std::max(screenHeight, 1)));
    UiSystem::of(world).collect(world, screen, out);
}

}  // namespace ys
