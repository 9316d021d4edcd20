/*
 * Loads pictures by name on first use and hands out pointers to the cached textures. Successes and
 * failures both go into the map, so the disk is read and a problem logged once per name. Entries
 * are not removed, so a returned pointer stays good as long as the Pictures object lives.
 */
#include "platform/ui/Pictures.h"

#include <cstring>

#include <stb/stb_image.h>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"

namespace ys {

const UiTexture* Pictures::find(std::string_view name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second.get();
    if (!Assets::validName(name)) {
        log::line("UI: the picture name \"" + std::string(name) +
                  "\" leaves the pictures folder; drawing a plain colour instead");
        return loaded_.emplace(std::string(name), nullptr).first->second.get();
    }
    std::filesystem::path file = folder_ / std::string(name);
    // "coin" becomes "coin.png" and "coin.jpg" stays as it is, but a name such as "v1.2" counts as
    // having an extension and gets none added.
    if (!file.has_extension()) file += ".png";
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument asks for four channels whatever the file holds, which the width * height *
    // 4 copy below depends on.
    stbi_uc* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    std::unique_ptr<UiTexture> texture;
    if (pixels == nullptr || width <= 0 || height <= 0) {
        log::line("UI: cannot read the picture \"" + std::string(name) + "\" (" + file.generic_string() +
                  "): " + (stbi_failure_reason() != nullptr ? stbi_failure_reason() : "unknown error") +
                  "; drawing a plain colour instead");
    } else {
        texture = std::make_unique<UiTexture>();
        texture->width = width;
        texture->height = height;
        texture->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        std::memcpy(texture->rgba.data(), pixels, texture->rgba.size());
        texture->version = 1;
    }
    if (pixels != nullptr) stbi_image_free(pixels);
    return loaded_.emplace(std::string(name), std::move(texture)).first->second.get();
}

}  // namespace ys
