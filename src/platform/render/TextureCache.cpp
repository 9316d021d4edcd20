/*
 * Hands out GL textures for pictures and UI images, uploading pixels when they are first asked for
 * or, for the UI, when their version changes. Pictures are kept by name, failures included, while
 * UI textures are kept by the address of their source and dropped once idle. The constructor
 * already makes a texture, so a GL context must be current by then. ui() and forgetUnusedUi() must
 * be given the same frame counter, as one's value is subtracted from the other's.
 */
#include "platform/render/TextureCache.h"

#include <algorithm>
#include <optional>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/ui/UiDrawList.h"

namespace ys {

namespace {

// Both the sweep interval and the idle limit: a texture last used in frame 121 survives the sweep
// at 240, being 119 frames old, and goes at 360.
constexpr std::uint64_t kUiTextureIdleFrames = 120;

}  // namespace

TextureCache::TextureCache() : white_(GlTexture::create()) {
    glBindTexture(GL_TEXTURE_2D, white_.id());
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GLuint TextureCache::picture(const std::string& name, const std::filesystem::path& assets) {
    if (name.empty()) return white();
    auto it = pictures_.find(name);
    // An empty handle records an earlier failure, so it gives white without trying the disk again.
    if (it != pictures_.end()) return it->second ? it->second.id() : white();
    GlTexture texture;
    const std::filesystem::path file = assets / "pictures" / (name + ".png");
    if (!Assets::validName(name)) {
        log::line("renderer: the picture name \"" + name +
                  "\" leaves the pictures folder; drawing without it");
    } else if (std::optional<Image> image = loadImage(file)) {
        texture = GlTexture::create();
        glBindTexture(GL_TEXTURE_2D, texture.id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        log::line("renderer: cannot read picture " + file.string() + "; drawing without it");
    }
    // The id is read before the move below empties the handle.
    const GLuint id = texture ? texture.id() : white();
    pictures_.emplace(name, std::move(texture));
    return id;
}

GLuint TextureCache::ui(const UiTexture& texture, std::uint64_t frame) {
    CachedUi& cached = ui_[&texture];
    cached.lastUsed = frame;
    const bool fresh = !cached.texture;
    if (fresh) cached.texture = GlTexture::create();
    // Bound even when nothing is uploaded, since callers are promised a bound texture.
    glBindTexture(GL_TEXTURE_2D, cached.texture.id());
    if (fresh || cached.version != texture.version) {
        cached.version = texture.version;
        // A 64 by 32 texture needs 8192 bytes; a shorter buffer is not uploaded, as GL would read
        // past its end. Negative sizes count as 0, which would otherwise turn into huge unsigned
        // values.
        const std::size_t expected = static_cast<std::size_t>(std::max(texture.width, 0)) *
                                     static_cast<std::size_t>(std::max(texture.height, 0)) * 4;
        if (texture.rgba.size() >= expected && expected > 0) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width, texture.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, texture.rgba.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return cached.texture.id();
}

void TextureCache::forgetUnusedUi(std::uint64_t frame) {
    if (frame % kUiTextureIdleFrames != 0) return;
    // The subtraction is unsigned, so a frame behind lastUsed would wrap round to a huge idle
    // time.
    std::erase_if(
        ui_, [frame](const auto& entry) { return frame - entry.second.lastUsed >= kUiTextureIdleFrames; });
}

}  // namespace ys
