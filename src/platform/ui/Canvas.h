#pragma once

#include <string_view>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"

namespace ys {

/// Where a canvas draws.
enum class CanvasSpace {
    /// Over the 3D scene, in screen pixels scaled from the reference resolution.
    Screen,
    /// In the 3D scene, placed by the canvas object's transform (door labels).
    World,
};

/// How a screen canvas maps its reference resolution onto the window.
enum class CanvasScale {
    /// Canvas units are reference pixels; see Canvas::matchWidthOrHeight.
    ScaleWithScreen,
    /// Canvas units are reference pixels, scaled so that the whole reference resolution fits the
    /// window: the canvas matches the width on screens narrower than the reference (taller
    /// phones) and the height on wider ones (tablets, landscape windows), growing the other way.
    Expand,
    /// Canvas units are screen pixels (for layouts computed in pixels, like the banner strip).
    ConstantPixelSize,
};

template <>
struct EnumNames<CanvasSpace> {
    static constexpr std::pair<CanvasSpace, std::string_view> names[] = {{CanvasSpace::Screen, "Screen"},
                                                                         {CanvasSpace::World, "World"}};
};
template <>
struct EnumNames<CanvasScale> {
    static constexpr std::pair<CanvasScale, std::string_view> names[] = {
        {CanvasScale::ScaleWithScreen, "ScaleWithScreen"},
        {CanvasScale::Expand, "Expand"},
        {CanvasScale::ConstantPixelSize, "ConstantPixelSize"}};
};

/// The root of a UI tree: every UI object below it (UiRect, Text, Image, Button) is laid out in
/// the canvas's rectangle, in canvas units with x right and y up from the bottom-left corner.
///
/// A screen canvas covers the window. With ScaleWithScreen, one canvas unit is
/// `scaleFactor` screen pixels, where the factor blends the width ratio and the height ratio
/// of screen to reference resolution (in log space, as `matchWidthOrHeight` goes from 0 to 1).
/// The default matches the width: a portrait layout keeps its horizontal arrangement on every
/// phone, and taller screens just get more room between top- and bottom-anchored elements.
/// Expand keeps at least the reference resolution in both directions, so a layout made for it
/// fits any window, and a landscape window gets room at the sides. The canvas object's own
/// transform is not used. A screen canvas wider than tall is in landscape: objects with a
/// LandscapeRect take its rectangle there.
///
/// A world canvas is a `size` rectangle centred on the canvas object, drawn in its plane (x
/// right, y up of the object) at `unitsPerPixel` world units per canvas unit.
///
/// Canvases draw in hierarchy order, screen canvases above world ones and sorted by
/// `sortOrder` (higher on top). A canvas inside another canvas is just a UI object of it.
class Canvas : public Component {
  public:
    CanvasSpace space = CanvasSpace::Screen;
    CanvasScale scaleMode = CanvasScale::ScaleWithScreen;
    Vec2 referenceResolution{1080.0f, 1920.0f};
    /// 0: match width, 1: match height.
    float matchWidthOrHeight = 0.0f;
    int sortOrder = 0;
    /// World canvases: world units per canvas unit, and the canvas rectangle in canvas units.
    float unitsPerPixel = 0.01f;
    Vec2 size{100.0f, 100.0f};

    static void describe(Fields<Canvas>& f) {
        f.field("space", &Canvas::space,
                "Screen draws over the 3D scene; World draws in it, placed by the canvas object's transform")
            .field("scaleMode", &Canvas::scaleMode,
                   "How canvas units map to screen pixels: ScaleWithScreen scales the reference resolution "
                   "by width or height, Expand fits all of it on the screen, ConstantPixelSize takes pixels "
                   "as they are")
            .field("referenceResolution", &Canvas::referenceResolution,
                   "The screen size, in pixels, the layout is made for")
            .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight,
                   "With ScaleWithScreen: 0 scales with the screen's width, 1 with its height")
            .field("sortOrder", &Canvas::sortOrder, "Screen canvases with a higher order draw on top")
            .field("unitsPerPixel", &Canvas::unitsPerPixel, "World canvases: world units per canvas unit")
            .field("size", &Canvas::size,
                   "World canvases: the rectangle in canvas units, centred on the canvas object");
    }

    /// Screen pixels per canvas unit for a screen of this size (1 for world canvases).
    [[nodiscard]] float scaleFactor(Vec2 screen) const;
    /// The canvas rectangle's size in canvas units.
    [[nodiscard]] Vec2 canvasSize(Vec2 screen) const;
    /// A screen canvas wider than tall on a screen of this size (world canvases never are).
    [[nodiscard]] bool landscape(Vec2 screen) const;

    void created() override;
};

}  // namespace ys
