#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/render/GlHandle.h"

namespace ys {

struct UiTexture;

/// The GPU copies of everything the renderer samples: a plain white texel for untextured
/// drawing, material pictures read from the assets once each, and the UI's CPU-side textures,
/// uploaded again whenever they change.
class TextureCache {
  public:
    TextureCache();

    /// One white texel: sampling it leaves the colour as given.
    [[nodiscard]] GLuint white() const { return white_.id(); }
    /// The material picture of that name, read from `assets/pictures/name.png` on first use
    /// (mipmapped, repeating); white for no name or a picture that cannot be read (logged once).
    GLuint picture(const std::string& name, const std::filesystem::path& assets);
    /// The UI texture, uploaded if new or changed, and left bound to GL_TEXTURE_2D of the
    /// active unit. `frame` marks it as used in that frame.
    GLuint ui(const UiTexture& texture, std::uint64_t frame);
    /// Every 120 frames, deletes the UI textures nobody drew for that long: their owners may be
    /// gone, and a new one could be made at the same address.
    void forgetUnusedUi(std::uint64_t frame);

  private:
    struct CachedUi {
        GlTexture texture;
        std::uint64_t version = 0;
        std::uint64_t lastUsed = 0;
    };

    GlTexture white_;
    /// An empty texture stands for a picture that could not be read.
    std::map<std::string, GlTexture, std::less<>> pictures_;
    std::unordered_map<const UiTexture*, CachedUi> ui_;
};

}  // namespace ys
