#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/data/RemoteSettings.h"

namespace ys {

class World;

/// The analytics service: level progress and named custom events, and the remote settings
/// store it delivers (tuning values the studio changes without a new build).
class Analytics {
  public:
    Analytics() = default;
    virtual ~Analytics() = default;
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    virtual void levelStarted(int level) = 0;
    virtual void levelCompleted(int level) = 0;
    virtual void levelFailed(int level) = 0;
    /// A named custom event carrying a level number, with optional extra parameters (a JSON
    /// object of name → value).
    virtual void customEvent(std::string_view name, int level,
                             const nlohmann::json& params = nlohmann::json::object()) = 0;
    /// The remote settings store this service delivers.
    [[nodiscard]] virtual const RemoteSettings& remoteSettings() const = 0;
};

/// Stands in for an analytics SDK: records every event in the World's event outbox under the
/// service "analytics" and delivers the World's own remote settings.
///
/// Level events are named "levelStarted", "levelCompleted" and "levelFailed" with the
/// parameters {"level": N}; a custom event is recorded under its own name with {"level": N}
/// followed by the extra parameters ("level" is always the level argument; extras that are not
/// a JSON object are kept whole under "params").
class LocalAnalytics final : public Analytics {
  public:
    /// Records into `world`'s outbox; `world` must outlive this object.
    explicit LocalAnalytics(World& world) : world_(&world) {}

    void levelStarted(int level) override;
    void levelCompleted(int level) override;
    void levelFailed(int level) override;
    void customEvent(std::string_view name, int level,
                     const nlohmann::json& params = nlohmann::json::object()) override;
    /// Read from the World at every call: a run may replace the World's settings.
    [[nodiscard]] const RemoteSettings& remoteSettings() const override;

  private:
    void levelEvent(std::string_view name, int level);

    World* world_;
};

}  // namespace ys
