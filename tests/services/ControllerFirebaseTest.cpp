#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/services/Adverts.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/CrashReporting.h"
#include "platform/world/World.h"
#include "services/ControllerFirebase.h"

namespace ys {

// googletest finds PrintTo by argument-dependent lookup, which would not look into the unnamed
// namespace below. With it, a failed comparison prints name=value instead of raw bytes.
void PrintTo(const EventParameter& p, std::ostream* os) {
    *os << p.name << '=';
    std::visit([os](const auto& value) { *os << ::testing::PrintToString(value); }, p.value);
}

namespace {

using ::testing::HasSubstr;

/// Keeps each event with its parameter list exactly as given; the outbox would sort the names.
class RecordingCrash final : public CrashReporting {
  public:
    struct Event {
        std::string name;
        std::vector<EventParameter> parameters;
        bool operator==(const Event&) const = default;
    };

    // The callback is dropped, so the dependency check never completes with this recorder. A test
    // that still sees events through it also proves that forwarding does not wait for the check.
    void checkAndFixDependencies(DependencyChecked /*done*/) override {}
    void setAnalyticsCollectionEnabled(bool /*enabled*/) override {}
    void useDefaultApp() override {}
    void logEvent(std::string_view name, const std::vector<EventParameter>& parameters) override {
        const std::lock_guard lock(mutex_);
        events_.push_back({std::string(name), parameters});
    }
    std::vector<Event> events() const {
        // Returns a copy made under the lock, so the caller can compare it without holding the
        // mutex that logEvent takes.
        const std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

void PrintTo(const RecordingCrash::Event& e, std::ostream* os) {
    *os << e.name << ' ' << ::testing::PrintToString(e.parameters);
}

/// A World with the local advert network and crash reporting (either may be left out), whose
/// build settings name the mediation platform.
struct StartUp {
    // Must stay the first member: the two references below are initialised from it, and members
    // are initialised in the order of declaration.
    World world;
    LocalAdNetwork& ads = LocalAdNetwork::of(world);
    LocalCrashReporting& crash = LocalCrashReporting::of(world);

    // Leaving a service out means only that it is not provided to the world. The references `ads`
    // and `crash` remain usable, so a test can still report an impression and see that nothing is
    // forwarded.
    explicit StartUp(bool withCrash = true, bool withAds = true) {
        if (withCrash) world.provide<CrashReporting>(&crash);
        if (withAds) world.provide<Adverts>(&ads);
        BuildSettings::install(world, {{"ads", {{"platform", "TarvelAds"}}}});
    }
    SceneObject& create() {
        SceneObject& object = world.createObject("Firebase");
        object.addComponent<ControllerFirebase>();
        return object;
    }
    // Names of the calls logged for the crash service, in outbox order. The service's own set-up
    // calls are in the list too, not just the analytics events.
    std::vector<std::string> recorded() {
        std::vector<std::string> names;
        for (const auto& e : world.outbox().byService("crash")) names.push_back(e.name);
        return names;
    }
};

// Fills in every field the tests compare; just the revenue and the currency vary. An empty
// optional stands for an impression reported without revenue.
AdImpression impression(std::optional<double> revenue, std::string currency) {
    AdImpression i;
    i.adUnitId = "8d26969d4a6f3536e40cd4aed442a27b";
    i.network = "Pangle";
    i.adUnitName = "Level end";
    i.adFormat = "INTER";
    i.revenue = revenue;
    i.currency = std::move(currency);
    i.precision = "publisher_defined";
    return i;
}

TEST(ControllerFirebase, AnImpressionBecomesTwoEventsWithTheSameSevenParameters) {
    struct Case {
        const char* what;
        std::optional<double> revenue;
        const char* currency;
        double value;
    };
    const Case cases[] = {
        {"with revenue", 0.0125, "USD", 0.0125},
        {"without revenue: value 0.0, not missing", std::nullopt, "EUR", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingCrash crash;
        StartUp s;
        // Replaces the local service that StartUp provided. It has to happen before create(), so
        // that the component finds the recorder when it starts.
        s.world.provide<CrashReporting>(&crash);
        s.create();
        s.ads.reportImpression(impression(c.revenue, c.currency));

        const std::vector<EventParameter> seven = {
            {"ad_platform", "TarvelAds"},
            {"ad_source", "Pangle"},
            {"ad_unit_name", "Level end"},
            {"ad_format", "INTER"},
            {"value", c.value},
            {"currency", c.currency},
            {"precision", "publisher_defined"},
        };
        // Vector comparison makes the order count twice: the order of the two events and the order
        // of the parameters in each.
        const std::vector<RecordingCrash::Event> expected = {{"ad_impression", seven},
                                                             {"custom_ad_impression", seven}};
        EXPECT_EQ(crash.events(), expected);
    }
}

TEST(ControllerFirebase, CollectionIsEnabledWhateverTheStatusAndOnlyAvailableMakesTheServiceReady) {
    struct Case {
        DependencyStatus status;
        bool ready;
        int errorLines;
    };
    const Case cases[] = {
        {DependencyStatus::Available, true, 0},
        {DependencyStatus::UnavailableMissing, false, 1},
        {DependencyStatus::UnavailableOther, false, 1},
    };
    for (const Case& c : cases) {
        const std::string status(dependencyStatusName(c.status));
        SCOPED_TRACE(status);
        StartUp s;
        LocalCrashReporting& crash = s.crash;
        crash.setStatus(c.status);
        const log::Capture log;
        s.create();
        // Creating the component only starts the check. Its result arrives during the next frame,
        // so the state before runFrame() must still be off.
        EXPECT_FALSE(crash.collectionEnabled()) << "the check has not completed yet";

        s.world.runFrame();
        EXPECT_TRUE(crash.collectionEnabled());
        EXPECT_EQ(crash.ready(), c.ready);
        EXPECT_EQ(log.countContaining("dependencies"), c.errorLines);
        EXPECT_EQ(log.countContaining(status), c.errorLines) << "the line names the status";

        // Impressions are forwarded all the same.
        s.ads.reportImpression(impression(0.01, "USD"));
        // A superset is enough because the set-up calls are recorded in the same list.
        EXPECT_THAT(s.recorded(), ::testing::IsSupersetOf({"ad_impression", "custom_ad_impression"}));
    }
}

TEST(ControllerFirebase, ImpressionsFromAnotherThreadAreForwardedAfterTheComponentIsGone) {
    StartUp s;
    SceneObject& object = s.create();
    s.world.runFrame();
    s.world.destroy(object);
    // Lets a frame pass after destroy(), so that the removal is complete before the impression
    // arrives.
    s.world.runFrame();

    std::thread vendor([&] { s.ads.reportImpression(impression(0.0125, "USD")); });
    // Joining before the outbox is read makes the thread's events visible here and keeps the
    // `object`-free forwarding from overlapping the checks.
    vendor.join();

    const auto events = s.world.outbox().byService("crash");
    ASSERT_EQ(s.recorded(), (std::vector<std::string>{"checkAndFixDependencies", "dependenciesChecked",
                                                      "setAnalyticsCollectionEnabled", "useDefaultApp",
                                                      "ad_impression", "custom_ad_impression"}));
    const nlohmann::json seven = {{"ad_platform", "TarvelAds"},
                                  {"ad_source", "Pangle"},
                                  {"ad_unit_name", "Level end"},
                                  {"ad_format", "INTER"},
                                  {"value", 0.0125},
                                  {"currency", "USD"},
                                  {"precision", "publisher_defined"}};
    // Entries 0 to 3 are the start-up calls listed above, so 4 and 5 are the two impression
    // events. JSON objects compare by key, so parameter order plays no part here.
    EXPECT_EQ(events[4].params, seven);
    EXPECT_EQ(events[5].params, seven);
}

TEST(ControllerFirebase, AMissingServiceSkipsItsPartWithOneLogLine) {
    struct Case {
        const char* what;
        bool crash, ads;
        bool checked;
    };
    const Case cases[] = {
        {"no crash reporting", false, true, false},
        {"no adverts", true, false, true},
        {"neither", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartUp s(c.crash, c.ads);
        const log::Capture log;
        s.create();
        s.world.runFrame();
        s.ads.reportImpression(impression(0.01, "USD"));
        // One line is expected even when both services are absent, so the second missing service
        // must not add its own.
        EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        // Without adverts the dependency check still runs and enables collection: the two parts
        // are independent when crash reporting is there.
        EXPECT_EQ(s.crash.collectionEnabled(), c.checked);
        EXPECT_THAT(s.recorded(), ::testing::Not(::testing::Contains("ad_impression")));
    }
}

}  // namespace
}  // namespace ys
