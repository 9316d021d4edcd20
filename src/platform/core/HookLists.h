#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ys {

class Component;
class SceneObject;

/// The components each hook of the frame goes to, in hierarchy order, so that the frame walks
/// these instead of the whole scene: the components on live objects that are active in the
/// hierarchy and not being destroyed, whose class has the hook (for the first-frame hook: that
/// have not had it). Disabled components stay in: one enabled by an earlier hook of the same
/// frame is still called in that frame.
///
/// Activating and deactivating objects updates the lists in place. A change to the hierarchy
/// itself (components added, objects moved, reordered, brought to life or freed) makes them
/// stale, and they are gathered again before the next frame's hooks.
class HookLists {
  public:
    enum Hook : std::size_t { Start, EveryFrame, AfterFrame, kHookCount };
    struct Entry {
        std::uint32_t order;
        Component* component;
    };

    [[nodiscard]] const std::vector<Entry>& list(Hook hook) const { return lists_[hook]; }
    /// Empties the lists until the next refresh: what they point to may be about to go.
    void markStale();
    /// Gathers the lists again if they are stale.
    void refresh(const std::vector<std::unique_ptr<SceneObject>>& roots);

    /// `object` and the descendants that are now active in the hierarchy became so.
    void activated(SceneObject& object);
    /// `object` and its descendants stopped being active in the hierarchy.
    void deactivated(SceneObject& object);
    /// Drops the components that have had their first frame, and, where the frame found one,
    /// those whose class turned out not to have a hook.
    void prune(bool lostEveryFrame, bool lostAfterFrame);

  private:
    /// Beyond this many components a change is cheaper to gather again than to insert.
    static constexpr std::size_t kMostInPlace = 32;

    /// The components of `object` and its descendants that were, or are, active in the
    /// hierarchy with it, into `scratch_`, in hierarchy order; false when there are too many.
    bool gatherActiveBelow(SceneObject& object);
    void add(Component& component);

    std::vector<Entry> lists_[kHookCount];
    std::vector<Component*> scratch_;
    bool stale_ = true;
};

}  // namespace ys
