#pragma once

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/tween/EaseNames.h"
#include "platform/world/Behaviour.h"
#include "platform/world/World.h"

namespace ys {

class ComponentRegistry;

namespace app {

/// Turns its object at a steady rate.
class Spinner : public Behaviour {
  public:
    Vec3 degreesPerSecond{0.0f, 90.0f, 0.0f};

    static void describe(Fields<Spinner>& f) {
        f.field("degreesPerSecond", &Spinner::degreesPerSecond,
                "Turn per second about each local axis, in degrees");
    }
    void everyFrame() override;
};

/// Pops its object's scale up and back at every interval, from a timed sequence.
class Pulser : public Behaviour {
  public:
    float interval = 1.0f;
    float peakScale = 1.4f;
    int pulses = 0;

    static void describe(Fields<Pulser>& f) {
        f.field("interval", &Pulser::interval, "Seconds between pulses")
            .field("peakScale", &Pulser::peakScale, "The object's scale at the top of a pulse")
            .field("pulses", &Pulser::pulses);
    }
    void beforeFirstFrame() override;

  private:
    Sequence pulse();
};

/// Slides its object along x between -range and +range with an easing, turning round when a
/// tween completes.
class Shuttle : public Behaviour {
  public:
    float range = 3.0f;
    float duration = 1.5f;
    Ease easing = Ease::InOutSine;

    static void describe(Fields<Shuttle>& f) {
        f.field("range", &Shuttle::range, "Slides between -range and +range along x, in world units")
            .field("duration", &Shuttle::duration, "Seconds of one slide")
            .field("easing", &Shuttle::easing, "Easing of each slide");
    }
    void beforeFirstFrame() override;

  private:
    void slideTo(float x);
};

/// Instantiates a template at every interval and destroys each copy after its lifetime.
class Spawner : public Behaviour {
  public:
    TemplateRef prefab;
    float interval = 0.5f;
    float lifetime = 1.2f;
    float spread = 2.0f;
    int spawned = 0;

    static void describe(Fields<Spawner>& f) {
        f.field("prefab", &Spawner::prefab, "The template copied")
            .field("interval", &Spawner::interval, "Seconds between copies")
            .field("lifetime", &Spawner::lifetime, "Seconds each copy lives")
            .field("spread", &Spawner::spread,
                   "Copies land up to this far either side along x, in world units");
    }
    void beforeFirstFrame() override;

  private:
    Sequence spawnLoop();
    Sequence expire(SceneObject* copy);
};

/// Logs what the engine holds once a second: objects, running sequences, live tweens.
class Reporter : public Behaviour {
  public:
    float every = 1.0f;

    static void describe(Fields<Reporter>& f) {
        f.field("every", &Reporter::every, "Seconds between reports");
    }
    void beforeFirstFrame() override;

  private:
    Sequence report();
};

/// Registers the demo's component types.
void registerDemoComponents(ComponentRegistry& registry);

}  // namespace app
}  // namespace ys
