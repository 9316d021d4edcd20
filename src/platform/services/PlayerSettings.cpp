/*
 * Stores each switch as an int and reads it back through readSwitch, which takes only 0 and 1 at
 * face value.
 */
#include "platform/services/PlayerSettings.h"

#include "platform/data/Store.h"
#include "platform/world/World.h"

namespace ys {

namespace {

bool readSwitch(const Store& store, std::string_view key, bool byDefault) {
    const int stored = store.getInt(key, byDefault ? 1 : 0);
    // With a default of true, a stored 2 reads as on and a stored 0 as off.
    if (stored == 0 || stored == 1) return stored == 1;
    return byDefault;
}

}  // namespace

bool hapticsOn(const Store& store) {
    return readSwitch(store, kHapticsKey, true);
}

void setHapticsOn(Store& store, bool on) {
    store.setInt(kHapticsKey, on ? 1 : 0);
}

bool reducedMotion(const Store& store) {
    return readSwitch(store, kReducedMotionKey, false);
}

bool reducedMotion(World& world) {
    return reducedMotion(world.store());
}

void setReducedMotion(Store& store, bool on) {
    store.setInt(kReducedMotionKey, on ? 1 : 0);
}

}  // namespace ys
