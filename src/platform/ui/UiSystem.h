#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/UiDrawList.h"

namespace ys {

class Button;
class Canvas;
class Font;
class SceneObject;
class Text;
struct UiNode;

/// The UI layer of a World: the font and pictures, button taps, and the draw list.
/// It joins the frame after the input system, so taps see the input of the same frame.
class UiSystem : public System {
  public:
    /// The World's UI layer (and the input system and device before it); added on first use.
    static UiSystem& of(World& world);
    explicit UiSystem(World& world);
    ~UiSystem() override;

    /// The UI font, loaded on first use; null when it cannot be read (texts then draw nothing).
    Font* font();
    Pictures& pictures() { return pictures_; }

    /// The room a text takes at its font size, in canvas units: its widest line and the height
    /// of its lines, broken as drawn in a rectangle `maxWidth` wide (which matters only with
    /// `wrap`). Zero without the font. What a layout checks a text against its rectangle with.
    Vec2 textSize(const Text& text, float maxWidth);

    /// Appends every active canvas's quads for a screen of this size (see collectUiQuads).
    void collect(World& world, Vec2 screen, std::vector<UiQuad>& out);

    /// The button drawn on top at a screen point (pixels, y down), interactable or not; null
    /// when no button is there.
    Button* buttonAt(World& world, Vec2 point, Vec2 screen);
    /// Corners (top-left, top-right, bottom-right, bottom-left, screen pixels) of an object's
    /// rectangle on a screen canvas, as drawn; none when the object is not shown on one. How
    /// the bot and tests find where to tap.
    std::optional<std::array<Vec2, 4>> screenCorners(World& world, const SceneObject& object, Vec2 screen);
    /// Appends the corners of every rectangle drawn at or below `object` (enabled images and
    /// texts with something to show, whatever their groups' alpha) to `out`, in the output of
    /// its canvas: screen pixels, y down, z 0 for screen canvases; world coordinates for world
    /// ones. Nothing when the object is not shown. What covers what, for the game and tests.
    void drawnCorners(const SceneObject& object, Vec2 screen, std::vector<Vec3>& out);

    void sampleInput(World& world) override;
    void objectDeactivated(SceneObject& object) override;
    void objectDestroyed(SceneObject& object) override;

  private:
    struct LineSpan {
        std::size_t begin;
        std::size_t end;
        float width;
    };

    void appendText(Text& text, const UiNode& node, std::vector<UiQuad>& out);
    /// Lines of `text` drawn at `size` canvas units per em.
    void breakLines(const Text& text, Font& font, float maxWidth, float pixelsPerEm, float size);

    /// What one drawnCorners call read, object by object in the order it laid them out, and
    /// the corners it gave. Gate labels are asked for theirs every frame and seldom change, so a
    /// call that would read the same again gives the noted corners without laying anything out.
    struct CornersNote;
    /// The layout of `start` (laid out already) and below, noted in `note` as it goes.
    static void noteLayoutBelow(CornersNote& note, const UiNode& node, std::vector<Vec3>& out);
    /// The note still gives the object's corners; takes a new reading of the canvas that still
    /// places it as noted.
    [[nodiscard]] static bool noteHolds(CornersNote& note, Canvas& root, Vec2 screen);
    std::vector<std::unique_ptr<CornersNote>> cornersNotes_;

    World* world_;
    Pictures pictures_;
    std::unique_ptr<Font> font_;
    bool fontTried_ = false;
    /// Scratch lists kept between frames so drawing allocates nothing once warmed up.
    std::vector<Canvas*> canvases_;
    std::vector<LineSpan> lines_;
    std::vector<const SceneObject*> path_;
    /// The button the pointer went down on, until it comes up.
    Button* pressed_ = nullptr;
};

}  // namespace ys
