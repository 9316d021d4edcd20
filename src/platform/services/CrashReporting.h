#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ys {

/// How the crash-reporting service's dependency check ended.
enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableUpdating, UnavailableOther };

/// "Available", "UnavailableMissing" and so on, as written in the log and the outbox.
std::string_view dependencyStatusName(DependencyStatus status);

/// One named parameter of an event: a text or a 64-bit float.
struct EventParameter {
    std::string name;
    std::variant<std::string, double> value;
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

}  // namespace ys
