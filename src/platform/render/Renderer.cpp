#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/Trail.h"
#include "platform/render/BlobShadows.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameView.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshPass.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QuadBatch.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShadowPass.h"
#include "platform/render/TextureCache.h"
#include "platform/render/ViewVolume.h"
#include "platform/render/WorldBend.h"
#include "platform/services/Device.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/World.h"

namespace ys {

namespace {

constexpr Vec3 kDefaultLightDirection{-0.35f, -0.85f, 0.4f};

/// Whether a quad of the screen's UI hides whatever is under it: fully opaque in colour and in
/// every texel. Only small pictures are looked through (a plain panel's is a few texels);
/// larger ones are taken to show through somewhere.
bool opaqueUiQuad(const UiQuad& q) {
    if (q.worldSpace || q.color.a < 1.0f) return false;
    if (q.texture == nullptr) return true;
    constexpr std::size_t kLargestLookedThrough = 64 * 64;
    const std::vector<std::uint8_t>& rgba = q.texture->rgba;
    if (rgba.size() > kLargestLookedThrough * 4) return false;
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return !rgba.empty();
}

/// The window rows at the bottom that opaque UI quads as wide as the window cover wholly
/// (a bar under the run, say), counted from the bottom edge.
int rowsUnderOpaqueUi(const std::vector<UiQuad>& quads, int width, int height) {
    float top = static_cast<float>(height);
    // Bars stacked on one another: each pass may reach the next one up.
    for (bool grew = true; grew;) {
        grew = false;
        for (const UiQuad& q : quads) {
            const auto& c = q.corners;
            const bool upright = c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x;
            if (!upright || c[0].x > 0.0f || c[1].x < static_cast<float>(width)) continue;
            const float qTop = std::min(c[0].y, c[3].y);
            const float qBottom = std::max(c[0].y, c[3].y);
            if (qTop >= top || qBottom < top || !opaqueUiQuad(q)) continue;
            top = qTop;
            grew = true;
        }
    }
    // A row counts only when the quad covers the centre of each of its pixels.
    return height - static_cast<int>(std::ceil(std::max(top, 0.0f)));
}

SceneLighting lightingOf(World& world) {
    const Light* light = world.findComponent<Light>();
    const Light defaults;
    const Light& l = light != nullptr ? *light : defaults;
    SceneLighting lighting;
    lighting.direction =
        light != nullptr ? light->object().transform().forward() : glm::normalize(kDefaultLightDirection);
    lighting.color = Vec3(l.color) * l.intensity;
    lighting.ambientSky = Vec3(l.ambientSky);
    lighting.ambientGround = Vec3(l.ambientGround);
    return lighting;
}

}  // namespace

// The passes in the order their GL objects are made.
struct Renderer::Gpu {
    MeshPass meshes;
    ShadowPass shadow;
    BlobShadows blobs;
    QuadBatch quads;
    TextureCache textures;
    RenderTarget target;
    FrameView view;
    SceneLighting light;
    std::vector<QuadBatch::Sprite> sprites;
    std::vector<UiQuad> ui;
    std::vector<Aabb> boxes;
    std::vector<Blob> blobList;
    std::vector<Aabb> broad;
};

Renderer::Renderer(World& world) : assets_(world.assets().root()), gpu_(std::make_unique<Gpu>()) {
    MaterialLibrary::of(world);
    Device::of(world);
    UiSystem::of(world);
    setQuality(RenderQuality::Auto);
    setFlushEvery(rasterisesOnCpu(glRenderer()) ? kCpuFlushEvery : 0);
}

std::string_view Renderer::glRenderer() const {
    const auto* name = gpu_ ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
    return name != nullptr ? name : "";
}

Renderer::~Renderer() {
    releaseGpu();
}

void Renderer::releaseGpu() {
    gpu_.reset();
}

void Renderer::setViewportSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

int Renderer::sceneWidth() const {
    return std::clamp(static_cast<int>(std::lround(static_cast<float>(width_) * sceneScale_)), 1, width_);
}

int Renderer::sceneHeight() const {
    return std::clamp(static_cast<int>(std::lround(static_cast<float>(height_) * sceneScale_)), 1, height_);
}

void Renderer::setSamples(int samples) {
    samples_ = std::max(samples, 0);
}

void Renderer::setFlushEvery(int draws) {
    if (!gpu_) return;
    gpu_->meshes.setFlushEvery(std::max(draws, 0));
    gpu_->target.setFlushAfterCopy(draws > 0);
}

void Renderer::setQuality(RenderQuality quality) {
    quality_.choose(quality, glRenderer());
    applyTier();
}

void Renderer::applyTier() {
    const QualitySettings settings = settingsOf(quality_.tier());
    samples_ = settings.samples;
    blobShadows_ = settings.blobShadows;
    sceneScale_ = settings.sceneScale;
    if (!gpu_) return;
    if (settings.shadowSize > 0) gpu_->shadow.setSize(settings.shadowSize);
    gpu_->meshes.setCheapPixels(settings.cheapPixels);
    gpu_->meshes.setShapeDetail(settings.shapeError, settings.smallestPixels, settings.flatDetail);
    gpu_->target.setSmoothEdges(settings.smoothEdges);
    warmed_ = 0;
    // Before the first frame nothing is readied yet: prepare() and the frames do it. A tier
    // that changes once frames run is readied before the next frame draws with it.
    if (started_) warmUp();
}

void Renderer::noteFrameTime(double seconds) {
    if (!quality_.noteFrameTime(seconds)) return;
    log::line("renderer: frames stay slow here; drawing at the low quality from now on");
    applyTier();
}

bool Renderer::warmed(WarmStep step) const {
    return (warmed_ & (1u << static_cast<unsigned>(step))) != 0;
}

int Renderer::pendingWarmUps() const {
    int pending = 0;
    for (int i = 0; i < kWarmSteps; ++i) pending += warmed(static_cast<WarmStep>(i)) ? 0 : 1;
    return pending;
}

void Renderer::warmUp() {
    for (int i = 0; i < kWarmSteps; ++i) warmStep(static_cast<WarmStep>(i));
    glFinish();
}

void Renderer::warmStep(WarmStep step) {
    if (!gpu_ || warmed(step)) return;
    warmed_ |= 1u << static_cast<unsigned>(step);
    Gpu& g = *gpu_;
    // One batch in the states the frame draws it with; what it draws is cleared, or covered,
    // by the frame that follows.
    const FrameView view;
    const SceneLighting light;
    RenderStats scratch;
    const auto beginScene = [&] {
        if (!g.target.begin(width_, height_, sceneWidth(), sceneHeight(), samples_)) samples_ = 0;
        glViewport(0, 0, sceneWidth(), sceneHeight());
    };
    const auto drawQuad = [&](bool worldSpace) {
        g.quads.clear();
        const Color white(1.0f);
        g.quads.add({{{{-0.1f, 0.1f, 0.5f}, {0, 0}, white},
                      {{0.1f, 0.1f, 0.5f}, {1, 0}, white},
                      {{0.1f, -0.1f, 0.5f}, {1, 1}, white},
                      {{-0.1f, -0.1f, 0.5f}, {0, 1}, white}}},
                    nullptr);
        g.quads.draw(Mat4(1.0f), worldSpace, worldSpace, view, g.textures, frame_);
        g.quads.clear();
    };
    switch (step) {
        case WarmStep::ScreenUi:
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, width_, height_);
            drawQuad(false);
            break;
        case WarmStep::SceneUi:
            beginScene();
            drawQuad(true);
            break;
        case WarmStep::Stretch:
            beginScene();
            g.target.finish();
            break;
        case WarmStep::Opaque:
            g.meshes.warmUp(g.textures);
            g.shadow.skip();
            if (shadows_ && !blobShadows_ && !g.shadow.draw(view, light.direction, g.meshes, scratch))
                shadows_ = false;
            beginScene();
            drawOpaque(view, light, scratch);
            if (blobShadows_) {
                const Blob blob{Vec3(0.0f, -0.5f, 2.0f), 0.5f, 0.5f};
                g.blobs.draw({&blob, 1}, view);
            }
            g.meshes.forgetWarmUp();
            break;
        case WarmStep::Transparent:
            g.meshes.warmUp(g.textures);
            beginScene();
            g.meshes.drawTransparent(scratch);
            g.meshes.forgetWarmUp();
            break;
        case WarmStep::Sprites: {
            const QuadBatch::Sprite sprite{Vec3(0.0f, 0.0f, 0.5f), 0.1f, Color(1.0f), 0.0f};
            beginScene();
            g.quads.beginSprites(view);
            g.quads.drawSprites({&sprite, 1});
            g.quads.endSprites();
            break;
        }
    }
    glBindVertexArray(0);
}

bool Renderer::drawsScene(World& world) const {
    if (Camera::main(world) == nullptr) return false;
    const Gpu& g = *gpu_;
    if (g.meshes.objects() > 0) return true;
    for (const UiQuad& q : g.ui)
        if (q.worldSpace) return true;
    return world.findComponent<ParticleSystem>() != nullptr || world.findComponent<Trail>() != nullptr;
}

std::array<bool, Renderer::kWarmSteps> Renderer::stepsFor(World& world) {
    std::array<bool, kWarmSteps> needs{};
    const auto need = [&needs](WarmStep step) { needs[static_cast<std::size_t>(step)] = true; };
    need(WarmStep::ScreenUi);
    if (Camera::main(world) == nullptr) return needs;
    Gpu& g = *gpu_;
    g.ui.clear();
    collectUiQuads(world, width_, height_, g.ui);
    const bool meshes = world.findComponent<MeshRenderer>() != nullptr;
    const bool particles = world.findComponent<ParticleSystem>() != nullptr;
    const bool trails = world.findComponent<Trail>() != nullptr;
    bool worldUi = false;
    for (const UiQuad& q : g.ui) worldUi = worldUi || q.worldSpace;
    if (!meshes && !particles && !trails && !worldUi) return needs;
    const bool offscreen =
        samples_ > 1 || g.target.smoothEdges() || sceneWidth() != width_ || sceneHeight() != height_;
    if (offscreen) need(WarmStep::Stretch);
    if (worldUi || trails) need(WarmStep::SceneUi);
    if (meshes) {
        need(WarmStep::Opaque);
        need(WarmStep::Transparent);
    }
    if (particles) need(WarmStep::Sprites);
    return needs;
}

void Renderer::prepare(World& world) {
    if (!gpu_) return;
    started_ = true;
    const auto needs = stepsFor(world);
    for (int i = 0; i < kWarmSteps; ++i)
        if (needs[static_cast<std::size_t>(i)]) warmStep(static_cast<WarmStep>(i));
    glFinish();
}

void Renderer::sampleInput(World& world) {
    // Game code converts pointer positions during the frame, so the screen size is set first.
    Device::of(world).setScreenSize(width_, height_);
}

void Renderer::render(World& world) {
    if (!drawEveryFrame_) return;
    // A frame's time is from one render stage to the next: the game's step, this draw and the
    // swap that waits for the GPU.
    const auto now = std::chrono::steady_clock::now();
    if (lastFrame_ != std::chrono::steady_clock::time_point{})
        noteFrameTime(std::chrono::duration<double>(now - lastFrame_).count());
    lastFrame_ = now;
    draw(world);
}

void Renderer::setFrameView(World& world, const Camera* camera) {
    FrameView& v = gpu_->view;
    if (camera != nullptr) {
        const Transform& t = camera->object().transform();
        v.viewProjection = camera->projectionMatrix() * camera->viewMatrix();
        v.camPos = t.position();
        v.camForward = t.forward();
        v.camRight = t.right();
        v.camUp = t.up();
    }
    // Shapes get the detail the pixels they are drawn at need.
    v.screenHeight = sceneHeight();
    v.bend = 0.0f;
    if (auto* bend = world.findComponent<WorldBend>(); bend != nullptr && bend->enabled())
        v.bend = bend->horizontalBendSize;
}

void Renderer::draw(World& world) {
    if (!gpu_) return;
    if (pendingWarmUps() > 0) {
        // What this frame draws with first, then one more step of what later frames may.
        started_ = true;
        const auto needs = stepsFor(world);
        bool spare = true;
        for (int i = 0; i < kWarmSteps; ++i) {
            const auto step = static_cast<WarmStep>(i);
            if (warmed(step)) continue;
            if (needs[static_cast<std::size_t>(i)]) {
                warmStep(step);
            } else if (spare) {
                warmStep(step);
                spare = false;
            }
        }
    }
    stats_ = {};
    ++frame_;
    Gpu& g = *gpu_;
    Camera* camera = Camera::main(world);
    Device::of(world).setScreenSize(width_, height_);

    setFrameView(world, camera);
    if (camera != nullptr) {
        g.meshes.collect(world, ViewVolume(g.view), g.textures, assets_);
        stats_.objects = g.meshes.objects();
        g.light = lightingOf(world);
        g.blobList.clear();
        if (!shadows_ || !g.meshes.hasOpaque()) {
            g.shadow.skip();
        } else if (blobShadows_) {
            g.shadow.skip();
            g.meshes.opaqueBoxes(g.boxes);
            placeBlobs(g.boxes, g.view, g.light.direction, g.blobList, g.broad);
            stats_.blobShadows = static_cast<int>(g.blobList.size());
        } else if (!g.shadow.draw(g.view, g.light.direction, g.meshes, stats_)) {
            shadows_ = false;
        }
    }

    // One list serves both passes: world-space quads within the 3D scene, screen-space on top.
    g.ui.clear();
    collectUiQuads(world, width_, height_, g.ui);
    // A screen of UI alone (the loading screen) clears the window itself: the same picture as
    // a cleared scene stretched over it, without the offscreen target.
    const bool scene = drawsScene(world);
    stats_.coveredRows = rowsUnderOpaqueUi(g.ui, width_, height_);
    g.target.setCoveredRows(stats_.coveredRows);
    if (scene) {
        if (!g.target.begin(width_, height_, sceneWidth(), sceneHeight(), samples_)) samples_ = 0;
        glViewport(0, 0, sceneWidth(), sceneHeight());
    } else {
        g.target.beginWindow(width_, height_);
        glViewport(0, 0, width_, height_);
    }
    const Color clear = camera != nullptr ? camera->clearColor : Color(0.1f, 0.1f, 0.12f, 1.0f);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Keep the framebuffer's alpha at 1 under blending, so screenshots come out opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    if (scene) {
        drawOpaque(g.view, g.light, stats_);
        stats_.drawCalls += g.blobs.draw(g.blobList, g.view);
        g.meshes.drawTransparent(stats_);
        drawTrails(world);
        drawParticles(world);
        drawUi(true, g.view.viewProjection);
    }
    // The screen's UI over the finished scene, at the window's own resolution: text stays
    // sharp whatever the scene is drawn at.
    g.target.finish();
    glViewport(0, 0, width_, height_);
    drawUi(false,
           glm::ortho(0.0f, static_cast<float>(width_), static_cast<float>(height_), 0.0f, -1.0f, 1.0f));
    glBindVertexArray(0);
    g.textures.forgetUnusedUi(frame_);
}

void Renderer::drawOpaque(const FrameView& view, const SceneLighting& light, RenderStats& stats) {
    Gpu& g = *gpu_;
    // The discs darken by the alpha they leave, so the opaque shapes leave the clear's 1 there.
    if (blobShadows_) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    g.meshes.drawOpaque(view, light, g.shadow, stats);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void Renderer::drawTrails(World& world) {
    Gpu& g = *gpu_;
    g.quads.clear();
    // Every trail in one draw: ribbons of quads between consecutive points, turned to the camera.
    world.forEachObject(
        [&](SceneObject& object) {
            const auto* trail = object.getComponent<Trail>();
            if (trail == nullptr || !trail->enabled()) return;
            const auto points = trail->points();
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                const TrailPoint& a = points[i];
                const TrailPoint& b = points[i + 1];
                Vec3 side = glm::cross(b.position - a.position, g.view.camPos - a.position);
                const float length = glm::length(side);
                if (length < 1e-6f) continue;
                side /= length;
                const Vec3 sa = side * (a.width * 0.5f);
                const Vec3 sb = side * (b.width * 0.5f);
                g.quads.add({{{a.position - sa, {0, 0}, a.color},
                              {a.position + sa, {0, 1}, a.color},
                              {b.position + sb, {1, 1}, b.color},
                              {b.position - sb, {1, 0}, b.color}}},
                            nullptr);
            }
        },
        Inactive::Skip);
    stats_.drawCalls += g.quads.draw(g.view.viewProjection, true, true, g.view, g.textures, frame_);
}

void Renderer::drawParticles(World& world) {
    Gpu& g = *gpu_;
    std::vector<QuadBatch::Sprite>& sprites = g.sprites;
    sprites.clear();
    // Every system in one draw, in hierarchy order: blended the same as one draw each.
    world.forEachObject(
        [&](SceneObject& object) {
            auto* system = object.getComponent<ParticleSystem>();
            if (system == nullptr || system->particles().empty()) return;
            const bool local = system->simulationSpace == SimulationSpace::Local;
            const Mat4 toWorld = object.transform().localToWorld();
            // Sizes follow the object's scale like positions do in local space.
            const float scale = local ? glm::length(Vec3(toWorld[0])) : 1.0f;
            for (const Particle& p : system->particles()) {
                if (p.remainingLifetime <= 0.0f) continue;
                const Vec3 w = local ? Vec3(toWorld * Vec4(p.position, 1.0f)) : p.position;
                sprites.push_back({w, p.size * scale, p.color, 0.0f});
            }
        },
        Inactive::Skip);
    if (sprites.empty()) return;
    g.quads.beginSprites(g.view);
    g.quads.drawSprites(sprites);
    g.quads.endSprites();
    ++stats_.drawCalls;
    stats_.particles += static_cast<int>(sprites.size());
}

void Renderer::drawUi(bool worldSpace, const Mat4& matrix) {
    Gpu& g = *gpu_;
    g.quads.clear();
    for (const UiQuad& q : g.ui) {
        if (q.worldSpace != worldSpace) continue;
        const Vec2 uv[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
        g.quads.add({{{q.corners[0], uv[0], q.color},
                      {q.corners[1], uv[1], q.color},
                      {q.corners[2], uv[2], q.color},
                      {q.corners[3], uv[3], q.color}}},
                    q.texture);
    }
    g.quads.regroup(matrix, worldSpace, g.view);
    stats_.uiQuads += static_cast<int>(g.quads.quads());
    stats_.drawCalls += g.quads.draw(matrix, worldSpace, worldSpace, g.view, g.textures, frame_);
}

Image Renderer::readPixels() const {
    return RenderTarget::readWindow(width_, height_);
}

}  // namespace ys
