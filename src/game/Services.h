#pragma once

#include <string_view>

namespace ys {

class Analytics;
class RemoteSettings;
class World;

// How game components reach the outside services. A service may be missing (tiny test scenes,
// tools): calls to it are then skipped, never a crash.

/// The remote settings the analytics service delivers, or the World's own when no analytics
/// service is provided.
const RemoteSettings& remoteSettings(World& world);

/// The analytics service, or null.
Analytics* analytics(World& world);

/// Writes `text` to the debug log the first time `flag` is false, then sets it: for a missing
/// piece of the scene or a missing service that would otherwise be reported every frame.
void logOnce(bool& flag, std::string_view text);

}  // namespace ys
