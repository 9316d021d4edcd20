#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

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
/// Light apply to all of it. Every program is built, and every state drawn once, before the
/// first frame, so that frame costs what any other does.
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

    /// Low or High forces that tier; Auto (the default) starts from the GL renderer and drops
    /// to Low when frames stay slow. Prepares the tier's shaders at once.
    void setQuality(RenderQuality quality);
    [[nodiscard]] RenderQuality quality() const { return quality_.quality(); }
    /// The tier frames are drawn at now: Low or High.
    [[nodiscard]] RenderQuality tier() const { return quality_.tier(); }
    /// One frame's time in seconds (the window's frames are timed by the renderer itself);
    /// under Auto, a second of slow frames drops the tier to Low.
    void noteFrameTime(double seconds);

    /// Draws one frame of the World now into the default framebuffer.
    void draw(World& world);
    [[nodiscard]] const RenderStats& stats() const { return stats_; }
    /// The default framebuffer as an image, top row first; call before swapping buffers.
    [[nodiscard]] Image readPixels() const;

    void sampleInput(World& world) override;
    void render(World& world) override;

  private:
    struct Gpu;

    void applyTier();
    /// Draws every kind of batch once into a throwaway frame, so that the GL builds the code
    /// for each of its states now instead of in the middle of the first frames.
    void warmUp();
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
};

}  // namespace ys
