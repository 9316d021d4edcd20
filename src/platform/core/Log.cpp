/*
 * Sends each line to the most recently added sink, or to stderr when there is none. A ScopedSink
 * is registered for its own lifetime, and Capture uses one to collect lines. The registry's mutex
 * stays locked while a sink runs, so a sink must not log or create or destroy a ScopedSink itself.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace ys::log {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<std::size_t, Sink>> sinks;
    std::size_t nextId = 1;
};

Registry& registry() {
    // Built on first use, so logging works even while other globals are being initialised.
    static Registry instance;
    return instance;
}

}  // namespace

void once(bool& flag, std::string_view text) {
    if (flag) return;
    flag = true;
    line(text);
}

void line(std::string_view text) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.sinks.empty()) {
        // The length is passed explicitly because a string_view need not end in a null character.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        return;
    }
    r.sinks.back().second(text);
}

ScopedSink::ScopedSink(Sink sink) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    id_ = r.nextId++;
    r.sinks.emplace_back(id_, std::move(sink));
}

ScopedSink::~ScopedSink() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Removal goes by id, not position, so sinks may end in any order.
    std::erase_if(r.sinks, [this](const auto& entry) { return entry.first == id_; });
}

struct Capture::Shared {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

// The sink shares ownership of the lines and copies shared_, which must therefore be initialised
// before sink_.
Capture::Capture()
    : shared_(std::make_shared<Shared>()), sink_([shared = shared_](std::string_view text) {
          std::lock_guard lock(shared->mutex);
          shared->lines.emplace_back(text);
      }) {}

std::vector<std::string> Capture::lines() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->lines;
}

// Counts lines equal to the whole text, while countContaining counts a line once however often the
// fragment occurs in it.
int Capture::count(std::string_view text) const {
    std::lock_guard lock(shared_->mutex);
    return static_cast<int>(std::count(shared_->lines.begin(), shared_->lines.end(), text));
}

int Capture::countContaining(std::string_view fragment) const {
    std::lock_guard lock(shared_->mutex);
    return static_cast<int>(
        std::count_if(shared_->lines.begin(), shared_->lines.end(),
                      [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
}

void Capture::clear() {
    std::lock_guard lock(shared_->mutex);
    shared_->lines.clear();
}

}  // namespace ys::log
