/*
 * Drives coroutine sequences from a frame clock. Starting one wraps it in a run and resumes it up
 * to its first wait; the awaiters then write the wake time, frame and condition into that run, and
 * the once-a-frame pass resumes the innermost coroutine when they are met. Ended runs are first
 * only marked finished, and are moved out for reuse once no sequence code is on the stack.
 * Coroutine frames come from a shared pool.
 */
#include "platform/sequence/Sequencer.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <string>

#include "platform/core/Log.h"

namespace ys {
namespace {

/// Recycles coroutine frames by size class. Sequences run on the main thread only.
class FramePool {
  public:
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are recycled

    void* allocate(std::size_t size) {
        const std::size_t c = sizeClass(size);
        if (c >= kClasses) return ::operator new(size);
        auto& list = free_[c];
        if (!list.empty()) {
            void* block = list.back();
            list.pop_back();
            return block;
        }
        // Allocates the whole class size, not the size asked for, so that any later frame of the
        // class fits: 100 bytes falls in class 1 and gets 128.
        return ::operator new((c + 1) * kGranule);
    }

    // `size` must be the one given to allocate, since the class is worked out from it again.
    void release(void* block, std::size_t size) noexcept {
        const std::size_t c = sizeClass(size);
        if (c >= kClasses) {
            ::operator delete(block);
            return;
        }
        // Growing the list can throw, which must not leave a noexcept function; the block then
        // goes back to the heap.
        try {
            free_[c].push_back(block);
        } catch (...) {
            ::operator delete(block);
        }
    }

    ~FramePool() {
        for (auto& list : free_)
            for (void* block : list) ::operator delete(block);
    }

  private:
    // Rounds up to whole granules, counted from 0: 64 bytes is class 0, 65 is class 1, 2048 is
    // class 31, and 2049 gives 32, which bypasses the pool.
    static std::size_t sizeClass(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }
    std::array<std::vector<void*>, kClasses> free_;
};

FramePool& framePool() {
    static FramePool pool;
    return pool;
}

}  // namespace

// ---- Sequence ---------------------------------------------------------------------------------

void* Sequence::promise_type::operator new(std::size_t size) {
    return framePool().allocate(size);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    framePool().release(frame, size);
}

// A nested sequence passes control straight to its parent, which becomes the leaf again. The
// outermost one marks the run finished and returns to Sequencer::resume, which destroys the frame.
// After a stop request the parent is not resumed, and resume ends the whole run.
std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    promise_type& p = self.promise();
    SequenceRun* run = p.run;
    if (p.continuation && run != nullptr && !run->stopRequested) {
        run->leaf = p.continuation;
        return p.continuation;
    }
    if (run != nullptr && !p.continuation) run->finished = true;
    return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() noexcept {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    log::line("Sequence ended by an exception: " + what);
    // The whole run ends: an outer sequence must not carry on as if the inner one succeeded.
    if (run != nullptr) run->stopRequested = true;
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

// The run is handed to the child before it starts, because the child's own waits find their run
// through its promise. The child's frame still belongs to the awaited Sequence object, so
// destroying the root also frees the chain below it.
std::coroutine_handle<> Sequence::NestedAwaiter::await_suspend(Handle parent) noexcept {
    SequenceRun* run = parent.promise().run;
    child.promise().run = run;
    child.promise().continuation = parent;
    if (run != nullptr) run->leaf = child;
    return child;
}

void WaitTicks::await_suspend(Sequence::Handle self) const noexcept {
    SequenceRun* run = self.promise().run;
    if (run == nullptr) return;
    const FrameClock& clock = run->sequencer->clock();
    run->wakeAt = clock.now + ticks;
    // resumeDue wants a later frame than this one, so even a wait of 0 ticks lasts until the next
    // frame.
    run->waitFrame = clock.frame;
    // Clears what an earlier WaitUntil left behind, or this wait would depend on that condition
    // too.
    run->condition = nullptr;
}

void WaitUntil::await_suspend(Sequence::Handle self) {
    SequenceRun* run = self.promise().run;
    if (run == nullptr) return;
    const FrameClock& clock = run->sequencer->clock();
    run->wakeAt = clock.now;
    run->waitFrame = clock.frame;
    run->condition = condition;
}

// ---- Sequencer --------------------------------------------------------------------------------

Sequencer::~Sequencer() {
    for (auto& run : runs_)
        if (run->root) run->root.destroy();
}

SequenceHandle Sequencer::start(Component* owner, Sequence sequence) {
    if (!sequence.valid()) return {};
    std::unique_ptr<SequenceRun> fresh;
    if (!spare_.empty()) {
        fresh = std::move(spare_.back());
        spare_.pop_back();
        *fresh = SequenceRun{};
    } else {
        fresh = std::make_unique<SequenceRun>();
    }
    // The reference survives growth of runs_ when the sequence starts others, as each run has its
    // own heap allocation.
    SequenceRun& run = *fresh;
    run.id = nextId_++;
    run.sequencer = this;
    run.owner = owner;
    run.root = sequence.release();
    run.leaf = run.root;
    run.root.promise().run = &run;
    run.waitFrame = clock_->frame;
    runs_.push_back(std::move(fresh));
    // Taken before resuming: the sequence may finish without waiting, and the caller then gets a
    // handle that is simply not running.
    const SequenceHandle handle{run.id};
    resume(run);
    if (resumeDepth_ == 0) compact();
    return handle;
}

// Ids are not reused, so an old handle cannot match a later run, even one built in a recycled
// SequenceRun.
SequenceRun* Sequencer::find(SequenceHandle handle) const {
    if (!handle) return nullptr;
    for (const auto& run : runs_)
        if (run->id == handle.id) return run->finished ? nullptr : run.get();
    return nullptr;
}

void Sequencer::stop(SequenceHandle handle) {
    if (SequenceRun* run = find(handle)) end(*run);
    if (resumeDepth_ == 0) compact();
}

bool Sequencer::isRunning(SequenceHandle handle) const {
    const SequenceRun* run = find(handle);
    return run != nullptr && !run->stopRequested;
}

void Sequencer::stopOwnedBy(const Component* owner) {
    for (auto& run : runs_)
        if (run->owner == owner && !run->finished) end(*run);
    if (resumeDepth_ == 0) compact();
}

void Sequencer::end(SequenceRun& run) {
    if (run.executing) {
        // Its own code is on the stack: the frame goes when it next suspends.
        run.stopRequested = true;
        return;
    }
    if (run.root) run.root.destroy();
    run.root = {};
    run.leaf = {};
    run.condition = nullptr;
    run.finished = true;
}

// The flag and depth tell end and compact that sequence code is on the stack. `executing` must be
// cleared before end is called, or end would only request a stop again and leave the frame alive.
void Sequencer::resume(SequenceRun& run) {
    ++resumeDepth_;
    run.executing = true;
    run.leaf.resume();
    run.executing = false;
    --resumeDepth_;
    if (run.finished || run.stopRequested) end(run);
}

void Sequencer::resumeDue() {
    const std::int64_t frame = clock_->frame;
    const Ticks now = clock_->now;
    // Index loop: runs started while resuming are appended and wait for a later frame.
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        SequenceRun& run = *runs_[i];
        // A run that began waiting in frame 10 can resume in frame 11 at the earliest, and only
        // once its wake time is reached.
        if (run.finished || run.executing || run.waitFrame >= frame || now < run.wakeAt) continue;
        if (run.condition && !run.condition()) continue;
        resume(*runs_[i]);
    }
    compact();
}

void Sequencer::compact() {
    // By hand rather than std::stable_partition, which takes a heap buffer every call.
    std::size_t keep = 0;
    // Swapping keeps live runs in order and gathers finished ones at the tail: [A, done, C]
    // becomes [A, C, done]. Positions change, so start and the stop methods skip this while a
    // sequence is being resumed.
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (runs_[i]->finished) continue;
        if (i != keep) std::swap(runs_[keep], runs_[i]);
        ++keep;
    }
    for (std::size_t i = keep; i < runs_.size(); ++i) spare_.push_back(std::move(runs_[i]));
    runs_.resize(keep);
}

std::size_t Sequencer::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(runs_.begin(), runs_.end(), [](const auto& r) { return !r->finished; }));
}

}  // namespace ys
