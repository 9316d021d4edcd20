#pragma once

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/scene/FieldTable.h"

namespace ys {

/// One recorded point of a trail, as the renderer draws it: a ribbon through the points, each
/// `width` wide and coloured `color`.
struct TrailPoint {
    Vec3 position{0.0f};
    float width = 1.0f;
    Color color{1.0f};
    /// Seconds since the point was recorded.
    float age = 0.0f;
};

/// A fading ribbon behind a moving object: the world positions its object passed through in the
/// last `time` seconds, a new point whenever it has moved `minVertexDistance` from the last one.
/// Width and colour run from their start values at the newest point to their end values at the
/// age of `time`.
///
/// It records in the after-frame step, once the frame's movers, sequences and tweens have placed
/// the object. Points live in storage of `maxPoints` made once; when it is full the oldest point
/// makes room.
class Trail : public Component {
  public:
    /// Seconds a point lives.
    float time = 5.0f;
    float minVertexDistance = 0.1f;
    float startWidth = 1.0f;
    float endWidth = 0.0f;
    Color startColor{1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    /// Off: no new points are recorded (old ones still age and go).
    bool emitting = true;
    /// Most points kept; at most kPointLimit.
    int maxPoints = 256;

    static constexpr int kPointLimit = 10000;

    static void describe(Fields<Trail>& f) {
        f.field("time", &Trail::time, "Seconds a point lives: how far back the ribbon reaches")
            .field("minVertexDistance", &Trail::minVertexDistance,
                   "How far the object moves, in world units, before a new point is recorded")
            .field("startWidth", &Trail::startWidth, "Width at the newest point, in world units")
            .field("endWidth", &Trail::endWidth, "Width at the oldest point, in world units")
            .field("startColor", &Trail::startColor, "Colour at the newest point")
            .field("endColor", &Trail::endColor, "Colour at the oldest point")
            .field("emitting", &Trail::emitting, "Records new points; off, the old ones still age and go")
            .field("maxPoints", &Trail::maxPoints,
                   "Most points kept (up to 10000); the oldest makes room for a new one");
    }

    void created() override;
    void afterFrame() override;

    /// Forgets every point, so a reused object starts a fresh trail where it now is.
    void clear();
    /// Oldest first; valid until the trail next runs or changes.
    [[nodiscard]] std::span<const TrailPoint> points() const {
        return std::span<const TrailPoint>(points_).subspan(first_);
    }

  private:
    void reserveStorage();
    void dropOlderThan(Ticks oldestBirth);
    void append(const Vec3& position, Ticks now);

    /// Fills in the age, width and colour of every point for the frame at `now`.
    void fade(Ticks now);

    /// Moves the live points to the front of the storage.
    void compact();

    /// The live points are those from first_ on: the oldest go by moving first_ up, and the
    /// storage (twice the points kept) is moved down only when it fills.
    std::vector<TrailPoint> points_;
    /// Birth time of each point, beside points_.
    std::vector<Ticks> births_;
    std::size_t first_ = 0;
    std::size_t capacity_ = 0;

    /// What an age gives a point, by its place counted from the newest: a trail that records a
    /// point a frame holds a point of the same age at each place every frame.
    struct Faded {
        Ticks age = -1;
        float seconds = 0.0f;
        float width = 0.0f;
        Color color{0.0f};
    };
    /// The fields an age is turned into a width and a colour by; a change to any forgets faded_.
    struct FadeInputs {
        float time = 0.0f;
        float startWidth = 0.0f;
        float endWidth = 0.0f;
        Color startColor{0.0f};
        Color endColor{0.0f};
    };
    std::vector<Faded> faded_;
    FadeInputs fadeInputs_;
};

}  // namespace ys
