#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/EventOutbox.h"
#include "platform/world/World.h"

namespace ys::test {

/// One outbox entry as a service test compares it: its name and parameters.
struct Recorded {
    std::string name;
    nlohmann::json params;
    bool operator==(const Recorded&) const = default;
};

inline void PrintTo(const Recorded& r, std::ostream* os) {
    *os << r.name << ' ' << r.params.dump();
}

/// What `service` recorded in the World's outbox, oldest first.
inline std::vector<Recorded> recordedBy(World& world, std::string_view service) {
    std::vector<Recorded> events;
    for (const auto& e : world.outbox().byService(service)) events.push_back({e.name, e.params});
    return events;
}

}  // namespace ys::test
