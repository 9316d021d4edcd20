/*
 * Runs each dependency check as a parked worker thread: checkAndFixDependencies settles the status
 * and starts the thread, which blocks on a future until finishChecks sends true from step or false
 * from the destructor. Calls leave their trace through record in the World's outbox. One mutex
 * guards the status override, the pending checks and the log-once flag, and it is released before
 * a worker is joined or the settings, outbox or log are used.
 */
#include "platform/services/CrashReporting.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/RemoteSettings.h"
#include "platform/world/World.h"

namespace ys {
namespace {

constexpr std::string_view kCrashService = "crash";
constexpr std::string_view kStatusSetting = "LocalCrashDependencies";

// Searched by dependencyStatusNamed: an enumerator left out here would still have a name to print,
// but that name would not be recognised in the remote setting.
constexpr DependencyStatus kStatuses[] = {
    DependencyStatus::Available,           DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,  DependencyStatus::UnavailableMissing,
    DependencyStatus::UnavailableUpdating, DependencyStatus::UnavailableOther,
};

}  // namespace

std::string_view dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only when status holds a value that is no enumerator, such as a bad cast.
    return "UnavailableOther";
}

std::optional<DependencyStatus> dependencyStatusNamed(std::string_view name) {
    for (DependencyStatus status : kStatuses)
        if (dependencyStatusName(status) == name) return status;
    return std::nullopt;
}

LocalCrashReporting& LocalCrashReporting::of(World& world) {
    if (auto* service = world.system<LocalCrashReporting>()) return *service;
    return world.addSystem<LocalCrashReporting>(world);
}

LocalCrashReporting::~LocalCrashReporting() {
    // The join inside matters too: destroying a std::thread that is still joinable terminates the
    // process.
    finishChecks(false);
}

void LocalCrashReporting::record(std::string_view name, const nlohmann::json& params) {
    world_->outbox().record(kCrashService, name, params);
}

void LocalCrashReporting::setStatus(DependencyStatus status) {
    const std::lock_guard lock(mutex_);
    override_ = status;
}

void LocalCrashReporting::useRemoteStatus() {
    const std::lock_guard lock(mutex_);
    override_.reset();
}

DependencyStatus LocalCrashReporting::status() const {
    {
        const std::lock_guard lock(mutex_);
        if (override_) return *override_;
    }
    const std::string name = world_->remoteSettings().getString(kStatusSetting, "Available");
    if (const auto status = dependencyStatusNamed(name)) return *status;
    bool said = false;
    {
        const std::lock_guard lock(mutex_);
        // Reading and setting the flag under one lock lets a single caller see false, so two
        // threads meeting the same bad text write one line between them.
        said = std::exchange(saidBadStatus_, true);
    }
    if (!said)
        log::line("LocalCrashReporting: " + std::string(kStatusSetting) + " \"" + name +
                  "\" is no dependency status; the checks report Available");
    return DependencyStatus::Available;
}

void LocalCrashReporting::checkAndFixDependencies(DependencyChecked done) {
    // Read before the worker exists: if this gives Available and setStatus(UnavailableMissing)
    // follows before the next step, this check still reports Available.
    const DependencyStatus found = status();
    record("checkAndFixDependencies");
    Check check;
    // Taken before the promise moves into checks_; the shared state survives that move, so the
    // worker's future still hears set_value.
    std::future<bool> released = check.release.get_future();
    check.worker =
        std::thread([this, found, released = std::move(released), done = std::move(done)]() mutable {
            if (!released.get()) return;
            record("dependenciesChecked", {{"status", dependencyStatusName(found)}});
            if (done) done(found);
        });
    const std::lock_guard lock(mutex_);
    checks_.push_back(std::move(check));
}

void LocalCrashReporting::setAnalyticsCollectionEnabled(bool enabled) {
    collectionEnabled_ = enabled;
    record("setAnalyticsCollectionEnabled", {{"enabled", enabled}});
}

void LocalCrashReporting::useDefaultApp() {
    ready_ = true;
    record("useDefaultApp");
}

void LocalCrashReporting::logEvent(std::string_view name, const std::vector<EventParameter>& parameters) {
    nlohmann::json params = nlohmann::json::object();
    // A repeated name overwrites the earlier value: a = 1 then a = 2 leaves {"a": 2}.
    for (const EventParameter& parameter : parameters)
        std::visit([&](const auto& value) { params[parameter.name] = value; }, parameter.value);
    record(name, params);
}

void LocalCrashReporting::step(World& /*world*/, Ticks /*dt*/) {
    finishChecks(true);
}

void LocalCrashReporting::finishChecks(bool complete) {
    std::vector<Check> due;
    {
        const std::lock_guard lock(mutex_);
        // Emptying the shared list first means a check started by a continuation lands in checks_,
        // not in the vector being looped over.
        due.swap(checks_);
    }
    // One worker at a time, in the order the checks started: the outbox then reads the same in
    // every run. The lock is not held while a worker runs, since its continuation may start a check.
    for (Check& check : due) {
        // Must precede the join, since the worker is blocked on this value and joining first would
        // wait forever.
        check.release.set_value(complete);
        check.worker.join();
    }
}

}  // namespace ys
