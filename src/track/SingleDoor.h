#pragma once

#include <vector>

#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/ui/Text.h"
#include "platform/world/Behaviour.h"
#include "track/DoorType.h"

namespace ys {

/// A gate panel on the track: its kind and number, shown as a sign and a number over a unit
/// line, drawn in the good-gate or the bad-gate material, and sliding across the track when
/// the level designer asks for it. The rig applies the gate when it runs through.
class SingleDoor : public Behaviour {
  public:
    /// Good gate (it helps the player); set from the kind.
    bool correct = false;
    /// Slides (when set in the scene); weapon doors get it set too, after the slide is decided.
    bool gunDoor = false;
    /// Shows its year line and slides.
    bool singleYearDoor = false;
    SceneObject* materialObject = nullptr;
    /// The visible panel, which gets the gate material.
    SceneObject* door = nullptr;
    /// The number the gate applies; 0 from the scene counts as 1.
    int yearAddInt = 0;
    int yearToWrite = 0;
    /// World x where it stood at creation; a sliding door swings between +|startX| and -|startX|.
    float startX = 0.0f;
    int multiAmountGun = 0;
    Text* yearText = nullptr;
    /// The unit line: "Years", "Months" or "Weapon".
    Text* IntervalText = nullptr;
    /// The good-gate and the bad-gate material.
    std::vector<MaterialRef> materials;
    bool dontMove = false;
    DoorType doorType = DoorType::Multiply;
    /// The number counts months: adding or subtracting applies a twelfth of it.
    bool month = false;

    static void describe(Fields<SingleDoor>& f) {
        f.field("correct", &SingleDoor::correct)
            .field("gunDoor", &SingleDoor::gunDoor, "Slides across the track")
            .field("singleYearDoor", &SingleDoor::singleYearDoor,
                   "Shows its year line and slides across the track")
            .field("materialObject", &SingleDoor::materialObject, "Kept for scene files; nothing reads it")
            .field("door", &SingleDoor::door,
                   "The visible panel, drawn in the good-gate or the bad-gate material")
            .field("yearAddInt", &SingleDoor::yearAddInt, "The number the gate applies; 0 counts as 1")
            .field("yearToWrite", &SingleDoor::yearToWrite)
            .field("startX", &SingleDoor::startX)
            .field("multiAmountGun", &SingleDoor::multiAmountGun)
            .field("yearText", &SingleDoor::yearText, "The year line, shown on single-year doors")
            .field("IntervalText", &SingleDoor::IntervalText,
                   "The unit line: \"Years\", \"Months\" or \"Weapon\"")
            .field("materials", &SingleDoor::materials)
            .field("dontMove", &SingleDoor::dontMove, "Never slides, even with gunDoor or singleYearDoor set")
            .field("doorType", &SingleDoor::doorType,
                   "What passing the gate does: multiply, divide, add to or subtract from the power, or "
                   "bring out the companion guns")
            .field("month", &SingleDoor::month,
                   "The number counts months: the unit line reads \"Months\" and adding or subtracting "
                   "applies a twelfth of it");
    }

    void created() override;
    void beforeFirstFrame() override;

    /// Labels and colours the gate by its kind.
    void AssignDoorSpecs();
    /// One swing across the centre line, then the next.
    Sequence MoveDoor();
};

/// Holds the doors of a pair: once the rig has taken one, the others close.
class DoorParentScript : public Behaviour {
  public:
    std::vector<SingleDoor*> doorsInside;

    static void describe(Fields<DoorParentScript>& f) {
        f.field("doorsInside", &DoorParentScript::doorsInside);
    }

    void created() override;
};

/// Marks a gate as good or bad for the level designer; nothing reads it.
class DoorScript : public Behaviour {
  public:
    bool correct = false;

    static void describe(Fields<DoorScript>& f) {
        f.field("correct", &DoorScript::correct,
                "Marks a good gate for the level designer; nothing reads it");
    }
};

}  // namespace ys
