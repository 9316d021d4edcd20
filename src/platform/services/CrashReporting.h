#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/System.h"

namespace ys {

class World;

/// How the crash-reporting service's dependency check ended.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailableUpdating,
    UnavailableOther
};

/// "Available", "UnavailableMissing" and so on, as written in the log and the outbox.
std::string_view dependencyStatusName(DependencyStatus status);
/// The status named `name` (as `dependencyStatusName` writes it), or nothing for any other text.
std::optional<DependencyStatus> dependencyStatusNamed(std::string_view name);

/// One named parameter of an event: a text or a 64-bit float.
struct EventParameter {
    std::string name;
    std::variant<std::string, double> value;

    bool operator==(const EventParameter&) const = default;
};

/// The analytics-and-crash-reporting service: its dependencies are checked asynchronously before
/// it is ready, then it takes events with named parameters.
///
/// The dependency check's result arrives on a worker thread, and `logEvent` may be called from any
/// thread (advert impressions arrive on the advertising SDK's own threads): an implementation
/// must be safe for both.
class CrashReporting {
  public:
    using DependencyChecked = std::function<void(DependencyStatus)>;

    CrashReporting() = default;
    virtual ~CrashReporting() = default;
    CrashReporting(const CrashReporting&) = delete;
    CrashReporting& operator=(const CrashReporting&) = delete;

    /// Checks, and where it can fixes, what the service needs; `done` hears the status on a
    /// worker thread.
    virtual void checkAndFixDependencies(DependencyChecked done) = 0;
    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
    /// Gets the default app instance, which makes the service ready.
    virtual void useDefaultApp() = 0;
    virtual void logEvent(std::string_view name, const std::vector<EventParameter>& parameters) = 0;
};

/// Stands in for the crash-reporting SDK. Every call is recorded in the event outbox under the
/// service "crash":
///
/// | Name | Params |
/// |---|---|
/// | "checkAndFixDependencies" | {} |
/// | "dependenciesChecked" | {"status": "Available" / "UnavailableMissing" / ...} |
/// | "setAnalyticsCollectionEnabled" | {"enabled": bool} |
/// | "useDefaultApp" | {} |
/// | each logged event, by its name | its parameters as an object of name → text or number |
///
/// The outbox's JSON objects keep their keys sorted, so an event's parameter order is not on
/// record there; the order is the caller's business and stays visible to a test double.
///
/// The status a check reports is taken when the check starts: a status set from code
/// (`setStatus`), else the remote setting "LocalCrashDependencies" (a status name, default
/// "Available"; any other text gives "Available" and one log line).
///
/// As the vendor's task library does, a check completes on a worker thread: "dependenciesChecked"
/// is recorded and the continuation runs there. It completes in the World's next step, which lets
/// the worker run and waits for it, so a scripted run records the same order every time; a check
/// started during that step (from a continuation) waits for the step after. A World subsystem, so
/// no worker outlives the World: a check still pending when the service goes never completes.
class LocalCrashReporting final : public CrashReporting, public System {
  public:
    /// The World's local service, added on first use.
    static LocalCrashReporting& of(World& world);

    /// Records into `world`'s outbox; `world` owns it through `of` or must outlive it.
    explicit LocalCrashReporting(World& world) : world_(&world) {}
    /// Ends the pending checks without completing them and waits for their workers.
    ~LocalCrashReporting() override;

    void checkAndFixDependencies(DependencyChecked done) override;
    void setAnalyticsCollectionEnabled(bool enabled) override;
    void useDefaultApp() override;
    /// Safe from any thread.
    void logEvent(std::string_view name, const std::vector<EventParameter>& parameters) override;

    /// A status from code (tests) wins over the remote setting until `useRemoteStatus`.
    void setStatus(DependencyStatus status);
    void useRemoteStatus();
    /// The status a check started now would report.
    [[nodiscard]] DependencyStatus status() const;

    [[nodiscard]] bool collectionEnabled() const { return collectionEnabled_; }
    /// True once the default app has been asked for.
    [[nodiscard]] bool ready() const { return ready_; }

    /// Step 2: completes the checks started before this step, one after the other.
    void step(World& world, Ticks dt) override;

  private:
    /// A started check: its worker waits until `release` says whether to complete (true) or to
    /// end quietly because the service is going (false).
    struct Check {
        std::promise<bool> release;
        std::thread worker;
    };

    void record(std::string_view name, const nlohmann::json& params = nlohmann::json::object());
    /// Releases every check started so far with `complete` and waits for each worker in turn.
    void finishChecks(bool complete);

    World* world_;
    std::atomic<bool> collectionEnabled_ = false;
    std::atomic<bool> ready_ = false;
    /// Guards the members below: a continuation on a worker may start a new check.
    mutable std::mutex mutex_;
    std::optional<DependencyStatus> override_;
    std::vector<Check> checks_;
    /// An unusable remote status is reported once per service, not at every check.
    mutable bool saidBadStatus_ = false;
};

}  // namespace ys
