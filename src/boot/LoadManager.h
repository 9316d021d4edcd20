#pragma once

#include <string>
#include <vector>

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// A loader that opens the level scene the stored "LevelNames" points at in its list, and
/// remembers it as the level to open at the next start.
class LoadManager : public Behaviour {
  public:
    /// Level scene names, indexed by the stored "LevelNames" (0 to 19, so 20 entries).
    std::vector<std::string> levelNames;

    static void describe(Fields<LoadManager>& f) {
        f.field("levelNames", &LoadManager::levelNames,
                "Level scene names, picked by the stored \"LevelNames\" number (0 to 19)");
    }

    void beforeFirstFrame() override;
};

}  // namespace ys
