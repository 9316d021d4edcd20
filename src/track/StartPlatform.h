#pragma once

#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// The holder of a level's start area. It puts itself and everything active below it on the
/// start-area layer, and lays out a row of platform pieces when a level designer asks for it;
/// the game itself never lays the row out while a level runs.
class StartPlatform : public Behaviour {
  public:
    /// How many pieces the row gets.
    int platformAmount = 0;
    /// The piece the row is made of.
    TemplateRef platform;

    static void describe(Fields<StartPlatform>& f) {
        f.field("platformAmount", &StartPlatform::platformAmount)
            .field("platform", &StartPlatform::platform)
            .method("InstantiatePlatforms", &StartPlatform::InstantiatePlatforms);
    }

    void created() override;

  private:
    /// Pieces 4 units apart along world z from the holder, turned as the holder is, named
    /// Platform1, Platform2, ... under the holder.
    void InstantiatePlatforms();

    bool noTemplateLogged_ = false;
};

/// Carried by some scenes; it does nothing.
class GravityController : public Behaviour {};

}  // namespace ys
