#pragma once

#include "track/DoorType.h"

namespace ys {

/// Which way a gate moved the rig's power, which picks the rig's response: a rise re-checks the
/// model upwards and flashes green, a fall re-checks downwards and flashes red.
enum class PowerChange {
    Rise,
    Fall,
    /// The weapon door: the power is left alone.
    None,
};

/// What running through a gate does to the rig.
struct GateEffect {
    /// The rig's power after the gate, held within the int range.
    int power = 0;
    /// The number the rig passes on to its rise or fall (logged on a rise).
    int amount = 0;
    PowerChange change = PowerChange::None;

    friend bool operator==(const GateEffect&, const GateEffect&) = default;
};

/// A power worked out in 64 bits, held within the int range: every change of the rig's power
/// stops at its ends this way, so a huge power never wraps round to a negative one.
[[nodiscard]] int saturatedPower(long long value);

/// The gate arithmetic. A gate of `kind` with `number` (counted in months when `months` is set:
/// adding or subtracting then applies a whole twelfth of it) changes `power`; a multiply gate's
/// amount is what it is worth to the rig's current `gun` model, a divide gate's is how many
/// models it takes away. Results beyond the int range stop at its ends, and a divide by zero
/// leaves the power as it was.
[[nodiscard]] GateEffect gateEffect(DoorType kind, int number, bool months, int power, int gun);

}  // namespace ys
