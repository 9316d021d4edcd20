#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace ys {

class EventOutbox;
class World;

/// The strengths of tap the game asks for.
enum class HapticKind { Light, Medium };

/// "light" or "medium", as recorded in the event outbox.
std::string_view hapticName(HapticKind kind);

/// The device's vibration motor: short taps that accompany shots, hits and pickups.
class Haptics {
  public:
    Haptics() = default;
    virtual ~Haptics() = default;
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    virtual void lightImpact() = 0;
    virtual void mediumImpact() = 0;
};

/// Stands in for a phone's haptics SDK: counts every tap and records it in the event outbox
/// (service "haptics", name "light" or "medium"), so tests and `yearshot events` see each one.
class LocalHaptics final : public Haptics {
  public:
    /// Records into `outbox`, which must outlive this object.
    explicit LocalHaptics(EventOutbox& outbox) : outbox_(&outbox) {}

    void lightImpact() override { tap(HapticKind::Light); }
    void mediumImpact() override { tap(HapticKind::Medium); }

    /// Taps of one kind since construction.
    [[nodiscard]] int count(HapticKind kind) const { return counts_[index(kind)]; }

  private:
    static std::size_t index(HapticKind kind) { return kind == HapticKind::Light ? 0 : 1; }
    void tap(HapticKind kind);

    EventOutbox* outbox_;
    std::array<int, 2> counts_{};
};

/// Plays one tap through the World's Haptics service; does nothing when none is provided, so
/// tests and tools that don't care about vibration need not set one up, and nothing when the
/// player has turned haptics off (PlayerSettings.h). Every tap the game plays comes through here.
void haptic(World& world, HapticKind kind);

}  // namespace ys
