#pragma once

#include <filesystem>
#include <string>

#include "platform/core/System.h"

namespace ys {

/// What the game may ask about the device it runs on: the model name, the screen size and the
/// number format.
/// On a desktop the model is "Desktop" unless assets/settings.json overrides it with
/// "deviceModel" (so a designer can see how a phone or tablet lays out, e.g. "iPad8,1").
/// The window sets the screen size when it opens (drawing the UI keeps it current after that);
/// headless runs keep the default 1080 × 1920.
class Device : public System {
  public:
    static constexpr int kDefaultScreenWidth = 1080;
    static constexpr int kDefaultScreenHeight = 1920;

    /// The World's device; on first use it is added, reading its model name from the settings
    /// file in the World's assets folder.
    static Device& of(World& world);

    /// Reads "deviceModel" from `settingsFile`; a missing file or key gives "Desktop", a file
    /// that is not JSON or a value that is not a string gives "Desktop" and a log line.
    explicit Device(const std::filesystem::path& settingsFile);

    [[nodiscard]] const std::string& modelName() const { return modelName_; }
    void setModelName(std::string name) { modelName_ = std::move(name); }

    /// Screen size in pixels: the size pointer positions are measured in and the UI is laid
    /// out for.
    [[nodiscard]] int screenWidth() const { return width_; }
    [[nodiscard]] int screenHeight() const { return height_; }
    /// Sizes below one pixel are taken as one, so layouts never divide by zero.
    void setScreenSize(int width, int height);

    /// The decimal separator of the player's number format ("1.30" or "1,30"): on a desktop
    /// the one of the user's locale, a point when the locale cannot be read.
    [[nodiscard]] char decimalSeparator() const { return decimalSeparator_; }
    void setDecimalSeparator(char separator) { decimalSeparator_ = separator; }

  private:
    std::string modelName_ = "Desktop";
    int width_ = kDefaultScreenWidth;
    int height_ = kDefaultScreenHeight;
    char decimalSeparator_ = '.';
};

}  // namespace ys
