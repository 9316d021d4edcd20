#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ys {

/// The engine's debug log: plain lines for developers, never shown to the player.
/// Safe to call from any thread (advert callbacks may log from a vendor thread).
namespace log {

/// Writes one line. Lines go to every installed sink, or to stderr when there is none.
void line(std::string_view text);

/// Receives every line while installed; sinks nest, the innermost one sees lines first.
using Sink = std::function<void(std::string_view)>;

/// Installs a sink for its lifetime.
class ScopedSink {
  public:
    explicit ScopedSink(Sink sink);
    ~ScopedSink();
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

  private:
    std::size_t id_;
};

/// Collects the lines written while it lives, so a test can assert on them line by line.
/// Nothing reaches stderr while a capture is installed.
class Capture {
  public:
    Capture();
    [[nodiscard]] std::vector<std::string> lines() const;
    /// Number of captured lines equal to `text`.
    [[nodiscard]] int count(std::string_view text) const;
    /// Number of captured lines containing `fragment`.
    [[nodiscard]] int countContaining(std::string_view fragment) const;
    void clear();

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    ScopedSink sink_;
};

/// Writes `text` the first time `flag` is false, then sets it: for a missing piece of the scene
/// or a missing service that would otherwise be reported every frame.
void once(bool& flag, std::string_view text);

}  // namespace log
}  // namespace ys
