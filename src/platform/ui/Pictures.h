#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/UiDrawList.h"

namespace ys {

/// The pictures UI images show, read once each from <assets>/pictures/<name>.png (stb_image).
class Pictures {
  public:
    explicit Pictures(std::filesystem::path folder) : folder_(std::move(folder)) {}

    /// The picture, or null (with one log line per name) when it is missing or not an image.
    const UiTexture* find(std::string_view name);

  private:
    std::filesystem::path folder_;
    /// Null entries remember names that failed, so they are reported once.
    std::map<std::string, std::unique_ptr<UiTexture>, std::less<>> loaded_;
};

}  // namespace ys
