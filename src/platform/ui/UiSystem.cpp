#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/services/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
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

/// One object as a layout read it: the values childNode reads, and what it draws.
struct LaidOutObject {
    const SceneObject* object = nullptr;
    std::uint64_t id = 0;
    bool activeSelf = true;
    /// Its rects, as found when it was noted: components are only ever added, so while it has as
    /// many as then, they are the ones a look-up finds.
    const LandscapeRect* landscapeRect = nullptr;
    const UiRect* uiRect = nullptr;
    ui_detail::RectValues rect;
    float z = 0.0f;
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    std::size_t components = 0;
    /// Where its images and texts are among its components, in notedDrawers.
    std::uint32_t firstDrawer = 0;
    std::uint32_t drawerCount = 0;
    bool draws = false;
};

/// What canvasNode reads of the root canvas, with the world revision of its transform: while
/// all of it reads the same, so does the canvas node.
struct CanvasReading {
    CanvasSpace space = CanvasSpace::Screen;
    CanvasScale scaleMode = CanvasScale::ScaleWithScreen;
    Vec2 referenceResolution{0.0f};
    float matchWidthOrHeight = 0.0f;
    float unitsPerPixel = 0.0f;
    Vec2 size{0.0f};
    std::uint64_t worldRevision = 0;
};

struct UiSystem::CornersNote {
    std::uint64_t id = 0;
    Vec2 screen{0.0f};
    const Canvas* root = nullptr;
    std::uint64_t rootId = 0;
    /// The root canvas object's structure revision: nothing below it was added, moved, reordered
    /// or freed since, so the noted objects are still there, in the same places.
    std::uint64_t structure = 0;
    CanvasReading canvasReading;
    UiNode canvas;
    /// The way down from below the canvas to the object, then the object's subtree in layout
    /// order, inactive children included (with nothing below them).
    std::vector<LaidOutObject> objects;
    std::vector<std::uint32_t> drawers;
    std::vector<Vec3> corners;
};

namespace {

bool sameBits(const auto& a, const auto& b) {
    static_assert(sizeof a == sizeof b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameNode(const UiNode& a, const UiNode& b) {
    return a.object == b.object && sameBits(a.toOutput, b.toOutput) && sameBits(a.rectMin, b.rectMin) &&
           sameBits(a.rectMax, b.rectMax) && a.worldSpace == b.worldSpace && a.landscape == b.landscape;
}

enum class DrawerKind { None, Image, Text };

/// Whether a component is an image or a text. Neither type has subtypes, so the exact type tells
/// at a fraction of a dynamic_cast's cost: a label that moves is noted again every frame.
DrawerKind drawerKind(const Component& component) {
    static_assert(std::is_final_v<UiImage> && std::is_final_v<Text>);
    const std::type_info& type = typeid(component);
    if (type == typeid(UiImage)) return DrawerKind::Image;
    if (type == typeid(Text)) return DrawerKind::Text;
    return DrawerKind::None;
}

/// An enabled image or text with something to show.
bool componentDraws(const Component& component, DrawerKind kind) {
    if (!component.enabled()) return false;
    if (kind == DrawerKind::Image) {
        const auto& image = static_cast<const UiImage&>(component);
        return image.fillAmount > 0.0f && image.color.a > 0.0f;
    }
    if (kind == DrawerKind::Text) {
        const auto& text = static_cast<const Text&>(component);
        return !text.text.empty() && text.color.a > 0.0f && text.fontSize > 0.0f;
    }
    return false;
}

/// The same for the components noted as images and texts (see noteDrawers).
bool notedDraws(const SceneObject& object, const std::vector<std::uint32_t>& drawers,
                const LaidOutObject& noted) {
    for (std::uint32_t i = 0; i < noted.drawerCount; ++i) {
        const std::uint32_t drawer = drawers[noted.firstDrawer + i];
        const Component& c = *object.components()[drawer >> 1];
        if (!c.enabled()) continue;
        if ((drawer & 1u) == 0) {
            const auto& image = static_cast<const UiImage&>(c);
            if (image.fillAmount > 0.0f && image.color.a > 0.0f) return true;
        } else if (const auto& text = static_cast<const Text&>(c);
                   !text.text.empty() && text.color.a > 0.0f && text.fontSize > 0.0f) {
            return true;
        }
    }
    return false;
}

/// What a layout reads of an object placed on a node's rectangle.
LaidOutObject readObject(const SceneObject& object, bool landscape) {
    LaidOutObject o;
    o.object = &object;
    o.id = object.id();
    o.activeSelf = object.activeSelf();
    o.landscapeRect = landscape ? object.getComponent<LandscapeRect>() : nullptr;
    o.uiRect = object.getComponent<UiRect>();
    o.rect = ui_detail::rectValues(object, o.landscapeRect, o.uiRect);
    const Transform& t = object.transform();
    o.z = t.localPosition().z;
    o.rotation = t.localRotation();
    o.scale = t.localScale();
    o.components = object.components().size();
    return o;
}

/// Whether the noted object reads as it did. Its place in the tree is the structure revision's
/// to tell.
bool readsTheSame(const LaidOutObject& noted) {
    const SceneObject& object = *noted.object;
    if (noted.id != object.id() || noted.activeSelf != object.activeSelf() ||
        noted.components != object.components().size())
        return false;
    if (!noted.activeSelf) return true;
    const Transform& t = object.transform();
    const ui_detail::RectValues rect = ui_detail::rectValues(object, noted.landscapeRect, noted.uiRect);
    return sameBits(noted.rect.anchorMin, rect.anchorMin) && sameBits(noted.rect.anchorMax, rect.anchorMax) &&
           sameBits(noted.rect.pivot, rect.pivot) && sameBits(noted.rect.sizeDelta, rect.sizeDelta) &&
           sameBits(noted.rect.position, rect.position) && sameBits(noted.z, t.localPosition().z) &&
           sameBits(noted.rotation, t.localRotation()) && sameBits(noted.scale, t.localScale());
}

CanvasReading readCanvas(const Canvas& canvas) {
    CanvasReading r;
    r.space = canvas.space;
    r.scaleMode = canvas.scaleMode;
    r.referenceResolution = canvas.referenceResolution;
    r.matchWidthOrHeight = canvas.matchWidthOrHeight;
    r.unitsPerPixel = canvas.unitsPerPixel;
    r.size = canvas.size;
    // A screen canvas is placed by the screen alone.
    r.worldRevision = canvas.space == CanvasSpace::World ? canvas.transform().worldRevision() : 0;
    return r;
}

bool sameCanvasReading(const CanvasReading& a, const CanvasReading& b) {
    return a.space == b.space && a.scaleMode == b.scaleMode &&
           sameBits(a.referenceResolution, b.referenceResolution) &&
           sameBits(a.matchWidthOrHeight, b.matchWidthOrHeight) &&
           sameBits(a.unitsPerPixel, b.unitsPerPixel) && sameBits(a.size, b.size) &&
           a.worldRevision == b.worldRevision;
}

/// Notes which of an object's components are images or texts (their index, times two, plus
/// one for a text), and whether one draws.
void noteDrawers(LaidOutObject& o, const SceneObject& object, std::vector<std::uint32_t>& drawers) {
    o.firstDrawer = static_cast<std::uint32_t>(drawers.size());
    const auto& components = object.components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Component& c = *components[i];
        const DrawerKind kind = drawerKind(c);
        if (kind == DrawerKind::None) continue;
        drawers.push_back(static_cast<std::uint32_t>(i) * 2u + (kind == DrawerKind::Image ? 0u : 1u));
        o.draws = o.draws || componentDraws(c, kind);
    }
    o.drawerCount = static_cast<std::uint32_t>(drawers.size()) - o.firstDrawer;
}

void pushCorners(const UiNode& node, std::vector<Vec3>& out) {
    for (const Vec3& corner : node.corners()) out.push_back(corner);
}

}  // namespace

bool UiSystem::noteHolds(CornersNote& note, Canvas& root, Vec2 screen) {
    if (note.structure != root.object().structureRevision()) return false;
    const CanvasReading reading = readCanvas(root);
    if (!sameCanvasReading(reading, note.canvasReading)) {
        // Moved and back, or set to what it was: the node itself decides.
        if (!sameNode(note.canvas, ui_detail::canvasNode(root, screen))) return false;
        note.canvasReading = reading;
    }
    for (const LaidOutObject& noted : note.objects) {
        if (!readsTheSame(noted)) return false;
        if (noted.activeSelf && notedDraws(*noted.object, note.drawers, noted) != noted.draws) return false;
    }
    return true;
}

void UiSystem::noteLayoutBelow(CornersNote& note, const UiNode& node, std::vector<Vec3>& out) {
    for (const auto& child : node.object->children()) {
        note.objects.push_back(readObject(*child, node.landscape));
        if (!child->activeSelf()) continue;
        const std::size_t at = note.objects.size() - 1;
        noteDrawers(note.objects[at], *child, note.drawers);
        const UiNode n = ui_detail::childNode(node, *child);
        if (note.objects[at].draws) pushCorners(n, out);
        noteLayoutBelow(note, n, out);
    }
}

void UiSystem::drawnCorners(const SceneObject& object, Vec2 screen, std::vector<Vec3>& out) {
    if (!object.activeInHierarchy()) return;
    Canvas* root = nullptr;
    for (const SceneObject* o = &object; o != nullptr; o = o->parent())
        if (auto* canvas = o->getComponent<Canvas>()) root = canvas;
    if (root == nullptr || !root->enabled()) return;

    CornersNote* note = nullptr;
    for (const auto& n : cornersNotes_)
        if (n->id == object.id()) note = n.get();
    if (note != nullptr && sameBits(note->screen, screen) && note->root == root &&
        note->rootId == root->object().id() && noteHolds(*note, *root, screen)) {
        out.insert(out.end(), note->corners.begin(), note->corners.end());
        return;
    }
    if (note == nullptr) {
        // Notes of objects that went are dropped now and then rather than looked for each time.
        if (cornersNotes_.size() >= 64) cornersNotes_.clear();
        note = cornersNotes_.emplace_back(std::make_unique<CornersNote>()).get();
    }
    // Only the way down to the object is laid out, then everything below it: the rest of the
    // canvas places nothing here. Every object on the way is active, as the object is.
    path_.clear();
    for (const SceneObject* o = &object; o != &root->object(); o = o->parent()) path_.push_back(o);
    const UiNode canvas = ui_detail::canvasNode(*root, screen);
    note->id = object.id();
    note->screen = screen;
    note->root = root;
    note->rootId = root->object().id();
    note->structure = root->object().structureRevision();
    note->canvasReading = readCanvas(*root);
    note->canvas = canvas;
    note->objects.clear();
    note->drawers.clear();
    note->corners.clear();

    UiNode start = canvas;
    for (std::size_t i = path_.size(); i-- > 0;) {
        note->objects.push_back(readObject(*path_[i], canvas.landscape));
        start = ui_detail::childNode(start, const_cast<SceneObject&>(*path_[i]));
    }
    if (path_.empty()) note->objects.push_back(readObject(object, canvas.landscape));
    LaidOutObject& self = note->objects.back();
    noteDrawers(self, object, note->drawers);
    if (self.draws) pushCorners(start, note->corners);
    noteLayoutBelow(*note, start, note->corners);
    out.insert(out.end(), note->corners.begin(), note->corners.end());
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
