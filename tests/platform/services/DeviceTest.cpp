/*
 * Builds a Device from a settings file and the environment, then checks the model name, screen
 * size and decimal separator it reports. The parameterised suite writes a different settings.json
 * for each case and counts the log lines that mention it. The other tests name a file that does
 * not exist, so they see the defaults.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/Device.h"
#include "support/TempDir.h"

namespace ys {
namespace {

struct SettingsCase {
    const char* name;
    /// Contents of settings.json; none: no file.
    std::optional<std::string> settings;
    std::string model;
    /// The settings file gets a log line saying what was wrong with it.
    bool complains;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name instead of
// its raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceModel : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(DeviceModel, ComesFromTheSettingsOrIsDesktop) {
    test::TempDir dir;
    const auto file = dir.path() / "settings.json";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // Device reads it.
    if (GetParam().settings) std::ofstream(file) << *GetParam().settings;
    // Must exist before the Device, whose constructor is where a bad file is reported.
    log::Capture capture;
    const Device device(file);
    EXPECT_EQ(device.modelName(), GetParam().model);
    EXPECT_EQ(capture.countContaining("settings.json"), GetParam().complains ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DeviceModel,
    ::testing::Values(SettingsCase{"no_file", std::nullopt, "Desktop", false},
                      SettingsCase{"no_override", R"({"adUnits": {}})", "Desktop", false},
                      SettingsCase{"tablet", R"({"deviceModel": "iPad8,1"})", "iPad8,1", false},
                      SettingsCase{"not_a_string", R"({"deviceModel": 5})", "Desktop", true},
                      SettingsCase{"not_json", "deviceModel = iPad", "Desktop", true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Device, ScreenSizesBelowOnePixelBecomeOne) {
    Device device("/nonexistent/settings.json");
    EXPECT_EQ(device.screenWidth(), 1080);
    EXPECT_EQ(device.screenHeight(), 1920);
    // Both zero and a negative size are raised to 1.
    device.setScreenSize(0, -5);
    EXPECT_EQ(device.screenWidth(), 1);
    EXPECT_EQ(device.screenHeight(), 1);
}

/// The environment's locale for one scope, restored afterwards.
class ScopedLocaleEnvironment {
  public:
    explicit ScopedLocaleEnvironment(const char* name) {
        // Copied into a string because the later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("LC_ALL")) saved_ = old;
        ::setenv("LC_ALL", name, 1);
    }
    ~ScopedLocaleEnvironment() {
        if (saved_) {
            ::setenv("LC_ALL", saved_->c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
    }
    ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
    ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

  private:
    // Empty when LC_ALL was not set, in which case the destructor removes the variable instead of
    // leaving it as an empty text.
    std::optional<std::string> saved_;
};

TEST(Device, TheDecimalSeparatorIsTheUserLocalesOrAPoint) {
    struct Case {
        const char* locale;
        char separator;
    };
    // A locale the system lacks must not stop the device from being made.
    for (const Case c : {Case{"C", '.'}, Case{"xx_NOWHERE.UTF-8", '.'}}) {
        // Comes before the Device so that the locale is in force while it is made. LC_ALL
        // overrides the other locale variables.
        ScopedLocaleEnvironment environment(c.locale);
        const Device device("/nonexistent/settings.json");
        EXPECT_EQ(device.decimalSeparator(), c.separator) << c.locale;
    }
}

}  // namespace
}  // namespace ys
