#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/world/Behaviour.h"

namespace ys {

class Canvas;

/// Makes the power label give way to the gates. Near the camera a gate's label sweeps down
/// over the bottom of the screen, where the power label sits; while one comes past it the
/// label fades out, so the gate's number reads, and once the gate has gone by it fades back.
/// The fade starts when a label is about to reach the power label (it looks ahead by the
/// fade's length at the speed the label moves on the screen), so the two never show over
/// each other.
class PowerLabelFade : public Behaviour {
  public:
    /// The group faded: the power label with its badge and caption. The group on this object
    /// when the scene leaves it empty.
    CanvasGroup* group = nullptr;
    /// Gates carry this tag; the world canvases below them are their labels.
    std::string doorTag = "Door";
    float fadeOutSeconds = 0.08f;
    float fadeInSeconds = 0.3f;
    /// Room kept clear around the power label, as a fraction of the screen height.
    float margin = 0.01f;

    static void describe(Fields<PowerLabelFade>& f) {
        f.field("group", &PowerLabelFade::group)
            .field("doorTag", &PowerLabelFade::doorTag)
            .field("fadeOutSeconds", &PowerLabelFade::fadeOutSeconds)
            .field("fadeInSeconds", &PowerLabelFade::fadeInSeconds)
            .field("margin", &PowerLabelFade::margin);
    }

    void created() override;
    /// After the follow camera has had its turn, as close to the drawing as game code gets.
    void afterFrame() override;

    /// A screen box, pixels with y down.
    struct Box {
        Vec2 min{0.0f};
        Vec2 max{0.0f};
        [[nodiscard]] bool empty() const { return !(min.x < max.x && min.y < max.y); }
        [[nodiscard]] bool overlaps(const Box& other) const {
            return !empty() && !other.empty() && min.x < other.max.x && other.min.x < max.x &&
                   min.y < other.max.y && other.min.y < max.y;
        }
    };
    /// Where a gate label covers the screen this frame; empty when it is not in view. Public
    /// for tests, which check the two never meet.
    [[nodiscard]] Box labelBox(const SceneObject& label) const;
    /// The same, seen by `camera` through a world bend of `bend` (0 for none).
    [[nodiscard]] Box labelBox(const SceneObject& label, const Camera& camera, float bend) const;
    /// Where the power label is drawn (at full opacity), with the margin around it.
    [[nodiscard]] Box powerBox() const;
    /// A gate label has come too close: the power label fades out.
    [[nodiscard]] bool yielding() const { return yielding_; }

  private:
    /// The world bend's size the labels are drawn with; 0 without one.
    [[nodiscard]] float bendSize() const;
    struct Seen {
        const SceneObject* label;
        Box box;
    };
    [[nodiscard]] bool onADoor(const SceneObject& object) const;

    /// A label's box as last worked out, with all it was worked out from: most labels and the
    /// camera stand still from one frame to the next, and projecting every corner was most of
    /// the fade's cost.
    struct Projected {
        const SceneObject* label = nullptr;
        Camera::ScreenMapping screen;
        float bend = 0.0f;
        std::vector<Vec3> corners;
        Box box;
    };
    /// labelBox through a mapping of the camera taken beforehand.
    [[nodiscard]] Box boxThrough(const SceneObject& label, const Camera& camera,
                                 const Camera::ScreenMapping& screen, float bend) const;
    [[nodiscard]] Box projectedBox(const SceneObject& label, const Camera& camera,
                                   const Camera::ScreenMapping& screen, float bend,
                                   const std::vector<Vec3>& corners) const;

    bool yielding_ = false;
    /// Each label's box in the last frame, to see how fast it moves.
    std::vector<Seen> seen_;
    std::vector<Seen> seenNow_;
    std::vector<Canvas*> canvases_;
    mutable std::vector<Vec3> corners_;
    mutable std::vector<Projected> projected_;
};

}  // namespace ys
