/*
 * Records where an object has been and gives each point a width and colour by its age. points_ and
 * births_ run in parallel, so every append or erase is done to both, and live entries begin at
 * first_, oldest first. A frame expires old points, appends the current position if it is far
 * enough from the last, and fades at the end, so a new point gets its looks in the same frame.
 */
#include "platform/fx/Trail.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/world/World.h"

namespace ys {

void Trail::created() {
    reserveStorage();
}

void Trail::reserveStorage() {
    const int clamped = std::clamp(maxPoints, 1, kPointLimit);
    const auto capacity = static_cast<std::size_t>(clamped);
    // capacity_ starts at 0 and the clamp gives at least 1, so the first call always goes on to
    // reserve.
    if (capacity == capacity_) return;
    if (clamped != maxPoints)
        log::line("Trail on \"" + object().path() + "\": maxPoints " + std::to_string(maxPoints) +
                  " taken as " + std::to_string(clamped));
    capacity_ = capacity;
    // Dead entries go first, so the trim below counts from the oldest live point.
    compact();
    points_.reserve(2 * capacity);
    births_.reserve(2 * capacity);
    faded_.reserve(capacity);
    if (points_.size() > capacity) {
        // Shrinking loses the oldest points: going from 256 live to a capacity of 100 erases the
        // first 156.
        const auto extra = static_cast<std::ptrdiff_t>(points_.size() - capacity);
        points_.erase(points_.begin(), points_.begin() + extra);
        births_.erase(births_.begin(), births_.begin() + extra);
    }
}

void Trail::compact() {
    const auto gone = static_cast<std::ptrdiff_t>(first_);
    points_.erase(points_.begin(), points_.begin() + gone);
    births_.erase(births_.begin(), births_.begin() + gone);
    first_ = 0;
}

void Trail::afterFrame() {
    reserveStorage();
    const Ticks now = world().now();
    const Ticks window = ticksFromSeconds(std::max(time, 0.0f));
    // A `time` of 0 or less gives an empty window: every point is dropped here and none is added
    // below.
    dropOlderThan(now - window);
    if (emitting && window > 0) {
        const Vec3 here = transform().position();
        if (first_ == points_.size() || glm::distance(points_.back().position, here) >= minVertexDistance)
            append(here, now);
    }
    fade(now);
}

void Trail::fade(Ticks now) {
    const FadeInputs inputs{time, startWidth, endWidth, startColor, endColor};
    // Bits, not values: a point keeps what the same arithmetic on the same inputs gave.
    if (std::memcmp(&inputs, &fadeInputs_, sizeof inputs) != 0) {
        fadeInputs_ = inputs;
        faded_.clear();
    }
    const std::size_t live = points_.size() - first_;
    // New entries have age -1, which matches no real age, so they are worked out on first use.
    if (faded_.size() < live) faded_.resize(live);
    // Wraps round when there are no points, but the loop then does not run.
    const std::size_t newest = points_.size() - 1;
    for (std::size_t i = first_; i < points_.size(); ++i) {
        const Ticks age = now - births_[i];
        Faded& f = faded_[newest - i];
        if (f.age != age) {
            f.age = age;
            f.seconds = static_cast<float>(secondsFromTicks(age));
            // At age 2 with `time` 5 this is 0.4, so a width going from 1 to 0 comes out as 0.6.
            const float along = time > 0.0f ? std::clamp(f.seconds / time, 0.0f, 1.0f) : 1.0f;
            f.width = startWidth + (endWidth - startWidth) * along;
            f.color = glm::mix(startColor, endColor, along);
        }
        TrailPoint& p = points_[i];
        p.age = f.seconds;
        p.width = f.width;
        p.color = f.color;
    }
}

void Trail::dropOlderThan(Ticks oldestBirth) {
    // A point born exactly `time` ago has reached the end of its life.
    const auto from = births_.begin() + static_cast<std::ptrdiff_t>(first_);
    // Births are in ascending order, so the first one young enough ends the search.
    const auto stale = std::find_if(from, births_.end(), [&](Ticks b) { return b > oldestBirth; });
    first_ += static_cast<std::size_t>(stale - from);
    if (first_ == points_.size()) clear();
}

void Trail::append(const Vec3& position, Ticks now) {
    // At capacity the oldest point goes by a step of first_, with nothing moved.
    if (points_.size() - first_ >= capacity_) ++first_;
    // With a capacity of 256, the vector reaches 512 entries before 257 dead ones are erased and
    // 255 moved down. It never outgrows its reserve, so appending does not reallocate.
    if (points_.size() >= 2 * capacity_) compact();
    points_.push_back(TrailPoint{position, startWidth, startColor, 0.0f});
    births_.push_back(now);
}

void Trail::clear() {
    points_.clear();
    births_.clear();
    first_ = 0;
}

}  // namespace ys
