/*
 * Dresses a gate when the scene starts and keeps a sliding one moving. created() settles the
 * slide, the unit line, the materials and the number; AssignDoorSpecs() then turns the kind into a
 * label and a panel material, so it relies on created() having run. MoveDoor() makes one swing and
 * starts itself again.
 */
#include "track/SingleDoor.h"

#include <cmath>
#include <string>

#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "platform/world/World.h"

namespace ys {

namespace {

constexpr const char* kGoodGate = "Gate 1";
constexpr const char* kBadGate = "Gate";
/// The weapon door's unit line is set in a smaller type than its number.
constexpr float kWeaponLineSize = 1.3f;

}  // namespace

void SingleDoor::created() {
    if (gunDoor || singleYearDoor) {
        if (singleYearDoor && yearText != nullptr) yearText->object().setActive(true);
        startX = transform().position().x;
        if (!dontMove) startSequence(MoveDoor());
    }
    if (doorType != DoorType::GunAmountDoor && IntervalText != nullptr)
        IntervalText->text = month ? "Months" : "Years";
    // Good first, bad second: AssignDoorSpecs() picks by index, so both must be in place before it
    // runs.
    materials = {MaterialRef{kGoodGate}, MaterialRef{kBadGate}};
    // Runs before the label is built, so a multiply gate left at 0 reads "X1" and not "X0".
    if (yearAddInt == 0) yearAddInt = 1;
}

void SingleDoor::beforeFirstFrame() {
    AssignDoorSpecs();
}

void SingleDoor::AssignDoorSpecs() {
    const std::string number = std::to_string(yearAddInt);
    std::string label;
    switch (doorType) {
        case DoorType::Multiply:
            correct = true;
            label = "X" + number;
            break;
        case DoorType::Divide:
            correct = false;
            // The two bytes are the division sign in UTF-8.
            label = "\xC3\xB7" + number;
            break;
        case DoorType::Add:
            correct = true;
            label = "+" + number;
            break;
        case DoorType::Substract:
            correct = false;
            label = "-" + number;
            break;
        case DoorType::GunAmountDoor:
            correct = true;
            label = "X3";
            gunDoor = true;
            multiAmountGun = 1;
            if (IntervalText != nullptr) {
                IntervalText->text = "Weapon";
                IntervalText->fontSize = kWeaponLineSize;
            }
            break;
        default:
            return;
    }
    if (Text* value = object().getComponentInChildren<Text>()) value->text = label;
    if (door != nullptr)
        if (auto* panel = door->getComponent<MeshRenderer>()) panel->setMaterial(materials[correct ? 0 : 1]);
}

Sequence SingleDoor::MoveDoor() {
    co_await nextFrame();
    TweenEngine& tweens = world().tweens();
    tweens.kill(&transform());
    // The side comes from the current x, the distance from startX: a door at -2 heads for 2, then
    // back to -2. One created at x 0 stays there.
    const float target = transform().position().x < 0.0f ? std::fabs(startX) : -std::fabs(startX);
    tweens.moveX(transform(), target, 1.5f);
    // As long as the tween: a shorter wait would let the next swing kill this one midway.
    co_await seconds(1.5);
    startSequence(MoveDoor());
}

void DoorParentScript::created() {
    doorsInside = object().getComponentsInChildren<SingleDoor>();
}

}  // namespace ys
