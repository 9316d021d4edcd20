#pragma once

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

}  // namespace ys
