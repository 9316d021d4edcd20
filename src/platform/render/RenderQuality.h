#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ys {

/// How much the renderer spends on a frame. High smooths the scene's edges and casts shadows
/// from a shadow map; Low draws the 3D scene at a lower resolution under a full-resolution UI,
/// with coarser round shapes and soft dark discs under things instead of a shadow map:
/// software GL and weak phones keep their frame rate. Auto starts from what the GL renderer is
/// and drops to Low when frames stay slow.
enum class RenderQuality : std::uint8_t { Auto, Low, High };

/// What a tier draws with.
struct QualitySettings {
    /// Multisampling of the scene; 0 for none.
    int samples = 0;
    /// Side of the shadow map in texels; 0 for none.
    int shadowSize = 1024;
    /// Light worked out per vertex.
    bool cheapPixels = false;
    /// Soft dark discs on the ground under small shapes instead of a shadow map.
    bool blobShadows = false;
    /// The 3D scene's width and height as a fraction of the window's, stretched to fill it; the
    /// screen-space UI is drawn at the window's own resolution on top.
    float sceneScale = 1.0f;
    /// Pixels a round shape's outline may stray from its curve: the coarser the cheaper.
    float shapeError = 0.5f;
    /// Shapes whose bounding ball's radius spans fewer pixels than this are not drawn.
    float smallestPixels = 0.0f;
    /// Flat faces cut into cells twice as long (1) or not (0): the world bend's curve along a
    /// 10-unit cell strays by under a pixel of the low tier's picture.
    int flatDetail = 0;
    /// The scene's stair-stepped edges smoothed in one pass over the finished picture, where
    /// multisampling would cost more than the rest of the frame.
    bool smoothEdges = false;
};

[[nodiscard]] QualitySettings settingsOf(RenderQuality tier);

/// Whether the GL whose renderer string (GL_RENDERER) is `glRenderer` rasterises on the CPU:
/// llvmpipe, softpipe, SwiftShader and the like.
[[nodiscard]] bool rasterisesOnCpu(std::string_view glRenderer);

/// The tier to start at on a GL whose renderer string is `glRenderer`: Low for software
/// rasterisers, High otherwise.
[[nodiscard]] RenderQuality tierForGlRenderer(std::string_view glRenderer);

/// "low", "high" or "auto"; nullopt for anything else.
[[nodiscard]] std::optional<RenderQuality> parseQuality(std::string_view text);

/// Decides from frame times whether the picture costs more than the device can give: slow
/// when the median of a whole window of frames is over the budget, so a few hitches (a scene
/// load, a stall in a driver) never lower the tier.
class FrameTimeWatch {
  public:
    /// Frames a median is taken over: a second at 60 fps.
    static constexpr int kWindow = 60;
    /// A median frame time over this is slow: under 30 frames a second.
    static constexpr double kBudgetSeconds = 1.0 / 30.0;

    /// Adds one frame's time; true when it completes a window whose median frame was slow.
    bool add(double seconds);
    void reset() { count_ = 0; }

  private:
    std::array<double, kWindow> times_{};
    int count_ = 0;
};

/// The tier frames are drawn at, from the quality asked for, the GL and the frame times.
class QualityChoice {
  public:
    /// Low or High is that tier; Auto starts from `glRenderer` (tierForGlRenderer).
    void choose(RenderQuality quality, std::string_view glRenderer);
    /// One frame's time in seconds. True when it lowered the tier: under Auto, after a
    /// window of slow frames (FrameTimeWatch).
    bool noteFrameTime(double seconds);

    [[nodiscard]] RenderQuality quality() const { return quality_; }
    /// Low or High.
    [[nodiscard]] RenderQuality tier() const { return tier_; }

  private:
    RenderQuality quality_ = RenderQuality::Auto;
    RenderQuality tier_ = RenderQuality::High;
    FrameTimeWatch watch_;
};

}  // namespace ys
