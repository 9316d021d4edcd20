#pragma once

#include <unordered_map>

#include "bot/Observation.h"

namespace ys {

class SingleDoor;

/// Foresees where the gates ahead will be when the rig reaches them. A sliding gate swings from
/// one side of the centre line to the other and back, one easing-out leg every 1.5 s; which way
/// it is going shows only from one frame to the next, so the watch remembers each gate's last x.
class GateWatch {
  public:
    /// Seconds of one leg of a sliding gate's swing.
    static constexpr float kLeg = 1.5f;

    /// Notes where every gate ahead is now; call once per frame, before asking.
    void see(const Observation& seen);
    /// Where `gate` will stand `seconds` from now: where it is, for a gate not seen moving.
    [[nodiscard]] float xIn(const BotGate& gate, float seconds) const;
    /// The row as it will stand when the rig runs through it: each gate moved to where it will be
    /// as the rig reaches it, and the clear lane the one that stays clear while the rig passes.
    [[nodiscard]] BotGateRow rowOnArrival(const Observation& seen, const BotGateRow& row) const;

  private:
    struct Track {
        float x = 0.0f;
        /// +1 or -1 once the gate has been seen moving; 0 for a gate that stands still.
        int direction = 0;
    };
    std::unordered_map<const SingleDoor*, Track> gates_;
};

}  // namespace ys
