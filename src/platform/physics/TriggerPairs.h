#pragma once

// Bullet's side of the physics system; included by the physics sources only.

#include <cstddef>
#include <cstdint>
#include <vector>

class btDispatcher;

namespace ys {

class Collider;
class LayerTable;
class SceneObject;

/// Which colliders overlap, step by step, with at least one of each pair a trigger; the pairs
/// new in a step are its trigger enters, told to the components of both sides' objects.
class TriggerPairs {
  public:
    explicit TriggerPairs(const LayerTable& layers);

    /// Starts a step's pairs from the contacts Bullet found touching.
    void collectContacts(btDispatcher& dispatcher);
    /// Two colliders overlap this step, in either order; a repeat is harmless.
    void add(Collider& a, Collider& b);
    /// The collider is out: its overlaps end, and enters of this step not yet told are dropped.
    void end(const Collider& collider);
    /// Tells both sides of every pair that overlaps now and did not at the last step.
    void deliverEnters();

    /// Inside deliverEnters: callbacks are running.
    [[nodiscard]] bool delivering() const { return delivering_; }
    [[nodiscard]] std::int64_t entersDelivered() const { return entersDelivered_; }

  private:
    /// Two colliders overlapping, the one with the smaller id first.
    struct Pair {
        std::uint64_t key;
        Collider* a;
        Collider* b;
        friend bool operator<(const Pair& x, const Pair& y) { return x.key < y.key; }
        friend bool operator==(const Pair& x, const Pair& y) { return x.key == y.key; }
    };

    void deliver(std::size_t enter, SceneObject& object, Collider& other);

    const LayerTable* layers_;
    std::vector<Pair> previous_;
    std::vector<Pair> current_;
    std::vector<Pair> enters_;
    std::int64_t entersDelivered_ = 0;
    bool delivering_ = false;
};

}  // namespace ys
