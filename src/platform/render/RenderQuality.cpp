#include "platform/render/RenderQuality.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ys {

QualitySettings settingsOf(RenderQuality tier) {
    // Half the width and height is a quarter of the pixels to shade, the dearest part of a
    // frame on a software rasteriser; phones' own games drop their resolution the same way.
    // The low tier's shapes may stray by a pixel of its coarser picture, and what is under half a
    // pixel in radius (a single pixel of the picture at most) is left out: most of its vertices
    // went on distant trees and bullets a few pixels across.
    if (tier == RenderQuality::Low) return {0, 0, true, true, 0.5f, 1.0f, 0.5f, 1, false};
    // Multisampling four times cost more than the rest of the high tier's frame together on a
    // software rasteriser (its clear and resolve alone about 15 ms of 95); one smoothing pass
    // over the finished scene costs a fraction of that.
    return {0, 1024, false, false, 1.0f, 0.5f, 0.0f, 0, true};
}

bool rasterisesOnCpu(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Rasterisers on the CPU: Mesa's llvmpipe and softpipe, Google's SwiftShader (also behind
    // ANGLE), Microsoft's WARP ("Basic Render Driver") and the GDI fallback.
    for (const char* software : {"llvmpipe", "softpipe", "swiftshader", "swrast", "software", "basic render",
                                 "gdi generic", "lavapipe"})
        if (lower.find(software) != std::string::npos) return true;
    return false;
}

RenderQuality tierForGlRenderer(std::string_view glRenderer) {
    return rasterisesOnCpu(glRenderer) ? RenderQuality::Low : RenderQuality::High;
}

std::optional<RenderQuality> parseQuality(std::string_view text) {
    if (text == "low") return RenderQuality::Low;
    if (text == "high") return RenderQuality::High;
    if (text == "auto") return RenderQuality::Auto;
    return std::nullopt;
}

bool FrameTimeWatch::add(double seconds) {
    times_[static_cast<std::size_t>(count_)] = seconds;
    if (++count_ < kWindow) return false;
    count_ = 0;
    auto middle = times_.begin() + kWindow / 2;
    std::nth_element(times_.begin(), middle, times_.end());
    return *middle > kBudgetSeconds;
}

void QualityChoice::choose(RenderQuality quality, std::string_view glRenderer) {
    quality_ = quality;
    tier_ = quality == RenderQuality::Auto ? tierForGlRenderer(glRenderer) : quality;
    watch_.reset();
}

bool QualityChoice::noteFrameTime(double seconds) {
    if (quality_ != RenderQuality::Auto || tier_ == RenderQuality::Low) return false;
    if (!watch_.add(seconds)) return false;
    tier_ = RenderQuality::Low;
    return true;
}

}  // namespace ys
