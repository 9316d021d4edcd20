#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/sequence/Sequence.h"

namespace ys {

/// One started sequence: its owner, its outermost and innermost coroutine, and what it waits for.
struct SequenceRun {
    std::uint64_t id = 0;
    Sequencer* sequencer = nullptr;
    Component* owner = nullptr;
    Sequence::Handle root;
    /// The coroutine to resume: the innermost of a chain of nested sequences.
    Sequence::Handle leaf;
    Ticks wakeAt = 0;
    std::int64_t waitFrame = 0;
    std::function<bool()> condition;
    bool executing = false;
    bool finished = false;
    bool stopRequested = false;
};

/// Runs the timed sequences of a World: resumes those whose wait is over, once per frame.
class Sequencer {
  public:
    explicit Sequencer(const FrameClock& clock) : clock_(&clock) {}
    ~Sequencer();
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    /// Runs `sequence` at once up to its first wait; the run belongs to `owner`.
    SequenceHandle start(Component* owner, Sequence sequence);
    /// Ends a run, if it is still going; none of its code runs again.
    void stop(SequenceHandle handle);
    [[nodiscard]] bool isRunning(SequenceHandle handle) const;
    /// Ends every run owned by `owner` (its object was deactivated or destroyed).
    void stopOwnedBy(const Component* owner);
    /// Resumes every run whose wait is over. New runs started meanwhile wait for the next frame.
    void resumeDue();
    [[nodiscard]] std::size_t runningCount() const;
    [[nodiscard]] const FrameClock& clock() const { return *clock_; }

  private:
    SequenceRun* find(SequenceHandle handle) const;
    void resume(SequenceRun& run);
    void end(SequenceRun& run);
    void compact();

    const FrameClock* clock_;
    std::uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<SequenceRun>> runs_;
    std::vector<std::unique_ptr<SequenceRun>> spare_;
    int resumeDepth_ = 0;
};

}  // namespace ys
