#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/render/Image.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderStats.h"

namespace ys {

class Camera;
struct FrameView;
struct SceneLighting;

/// Draws the World in the render stage (step 6 of the frame) with OpenGL ES 3.0 into the
/// current context: the main camera's view of every mesh renderer it can see once the world is
/// bent, out to a far distance (opaque ones batched by mesh, texture and lighting into
/// instanced draws; transparent ones far to near), particles and trails, then the UI
/// (world-space quads depth tested, screen-space quads on top). The world bend and the scene's
/// Light apply to all of it. Each program is built, and each state drawn once, before the first
/// frame that draws with it (prepare() readies what the first frame needs; the rest follows a
/// step a frame), so no frame pays for the GL's compiles in the middle of its drawing.
///
/// A GL ES 3 context must be current when the Renderer is made, used and destroyed; the
/// window owns the context and makes it current.
class Renderer : public System {
  public:
    /// Reads material textures from the World's assets folder (pictures/). Adds the systems
    /// it draws from (materials, UI) now, since the World must not gain systems mid-frame.
    explicit Renderer(World& world);
    ~Renderer() override;

    /// Deletes every GL object now, while the context is still current; the renderer draws
    /// nothing afterwards. For a World that outlives its window.
    void releaseGpu();

    /// The size in pixels of the framebuffer drawn into (the window's drawable size).
    void setViewportSize(int width, int height);
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    /// The size in pixels the 3D scene is drawn at before it is stretched over the framebuffer
    /// (smaller than it at the low tier); the screen-space UI is drawn at the full size.
    [[nodiscard]] int sceneWidth() const;
    [[nodiscard]] int sceneHeight() const;
    /// Drawing in the render stage of every frame (on by default). Headless runs switch it off
    /// and call draw() only for frames they capture.
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    /// Multisampling of the scene (the tier's by default; 0 or 1 for none); takes effect on the
    /// next draw and holds until the tier changes.
    void setSamples(int samples);
    /// Shadows cast by the scene's light from opaque shapes (on by default).
    void setShadows(bool on) { shadows_ = on; }
    /// Hands the scene drawn so far to the GL after every `draws` batches of shapes, and the
    /// copy of the scene to the window at once; 0 only at the frame's end. A rasteriser on the
    /// CPU then shades one part while the next is set up, where it otherwise waits for the
    /// whole frame; a GPU gathers the frame first, so a hand-over midway could only cost it.
    /// Chosen from the GL's renderer at the start: kCpuFlushEvery on the CPU, else 0.
    void setFlushEvery(int draws);
    static constexpr int kCpuFlushEvery = 8;

    /// Low or High forces that tier; Auto (the default) starts from the GL renderer and drops
    /// to Low when frames stay slow. Prepares the tier's shaders at once.
    void setQuality(RenderQuality quality);
    [[nodiscard]] RenderQuality quality() const { return quality_.quality(); }
    /// The tier frames are drawn at now: Low or High.
    [[nodiscard]] RenderQuality tier() const { return quality_.tier(); }
    /// One frame's time in seconds (the window's frames are timed by the renderer itself);
    /// under Auto, a second of slow frames drops the tier to Low.
    void noteFrameTime(double seconds);

    /// Readies now the programs and states the World's next frame draws with (the UI alone for a
    /// screen of UI); the others are readied a step per frame from the next draw on, and any
    /// that a frame needs before its turn at the start of that frame, before it draws.
    void prepare(World& world);
    /// Steps of readying still to come: 0 once every program and state has been drawn with.
    [[nodiscard]] int pendingWarmUps() const;

    /// Draws one frame of the World now into the default framebuffer.
    void draw(World& world);
    [[nodiscard]] const RenderStats& stats() const { return stats_; }
    /// The default framebuffer as an image, top row first; call before swapping buffers.
    [[nodiscard]] Image readPixels() const;

    void sampleInput(World& world) override;
    void render(World& world) override;

  private:
    struct Gpu;

    /// What readying is done in: each draws one kind of batch into a throwaway frame, so that
    /// the GL builds the program and the code for its states then, not in a frame's drawing.
    enum class WarmStep : std::uint8_t { ScreenUi, SceneUi, Stretch, Opaque, Transparent, Sprites };
    static constexpr int kWarmSteps = 6;

    /// The GL's renderer string (GL_RENDERER); empty without a GL.
    [[nodiscard]] std::string_view glRenderer() const;
    void applyTier();
    /// Every step not yet done, at once.
    void warmUp();
    void warmStep(WarmStep step);
    [[nodiscard]] bool warmed(WarmStep step) const;
    /// The steps the World's frame would draw with: true for each one it needs.
    [[nodiscard]] std::array<bool, kWarmSteps> stepsFor(World& world);
    /// Whether a frame of the World draws anything of the 3D scene (else it only clears it).
    [[nodiscard]] bool drawsScene(World& world) const;
    void setFrameView(World& world, const Camera* camera);
    void drawOpaque(const FrameView& view, const SceneLighting& light, RenderStats& stats);
    void drawTrails(World& world);
    void drawParticles(World& world);
    void drawUi(bool worldSpace, const Mat4& matrix);

    std::filesystem::path assets_;
    std::unique_ptr<Gpu> gpu_;
    int width_ = 540;
    int height_ = 960;
    int samples_ = 4;
    bool shadows_ = true;
    bool blobShadows_ = false;
    float sceneScale_ = 1.0f;
    QualityChoice quality_;
    std::chrono::steady_clock::time_point lastFrame_{};
    bool drawEveryFrame_ = true;
    RenderStats stats_;
    std::uint64_t frame_ = 0;
    /// Bits of the WarmStep done since the tier was last applied.
    std::uint32_t warmed_ = 0;
    /// Prepared or drawn once: a new tier is then readied at once.
    bool started_ = false;
};

}  // namespace ys
