#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/Trail.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shaders.h"
#include "platform/render/WorldBend.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Device.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/World.h"

namespace ys {

namespace {

/// Byte offset into a bound buffer, as GL takes it.
const void* offsetPointer(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char message[2048] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        log::line(std::string("renderer: shader does not compile: ") + message);
    }
    return shader;
}

/// A linked program and the locations of its uniforms, looked up once.
struct Program {
    GLuint id = 0;
    std::map<std::string, GLint, std::less<>> uniforms;

    void build(const char* vertex, const char* fragment) {
        const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
        id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        glLinkProgram(id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (ok == 0) {
            char message[2048] = {};
            glGetProgramInfoLog(id, sizeof message, nullptr, message);
            log::line(std::string("renderer: program does not link: ") + message);
        }
    }
    GLint at(std::string_view name) {
        auto it = uniforms.find(name);
        if (it == uniforms.end())
            it = uniforms.emplace(std::string(name), glGetUniformLocation(id, std::string(name).c_str()))
                     .first;
        return it->second;
    }
    void set(std::string_view name, float v) { glUniform1f(at(name), v); }
    void set(std::string_view name, int v) { glUniform1i(at(name), v); }
    void set(std::string_view name, const Vec3& v) { glUniform3fv(at(name), 1, glm::value_ptr(v)); }
    void set(std::string_view name, const Mat4& m) {
        glUniformMatrix4fv(at(name), 1, GL_FALSE, glm::value_ptr(m));
    }
};

/// Per-instance data of the mesh program: model matrix columns and colour.
struct MeshInstance {
    Mat4 model;
    Color color;
};

struct QuadVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

constexpr Vec3 kDefaultLightDirection{-0.35f, -0.85f, 0.4f};
constexpr int kShadowSize = 2048;
/// Half the side of the square the shadow map covers, and how far ahead of the camera its
/// centre lies: the stretch of track the player is looking at.
constexpr float kShadowRadius = 28.0f;
constexpr float kShadowAhead = 20.0f;

}  // namespace

struct Renderer::MeshBuffers {
    std::shared_ptr<const Mesh> mesh;
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
};

struct Renderer::DrawItem {
    const MeshBuffers* mesh;
    GLuint texture;
    bool lit;
    float depth;
    /// Place in hierarchy order, so equal depths keep a fixed order without a stable sort's
    /// scratch allocation.
    std::uint32_t order;
    MeshInstance instance;
};

struct CachedTexture {
    GLuint id = 0;
    std::uint64_t version = 0;
    std::uint64_t lastUsed = 0;
};

struct Renderer::Gpu {
    Program mesh;
    Program depth;
    Program particle;
    Program quad;
    GLuint instanceBuffer = 0;
    GLuint quadVao = 0;
    GLuint quadBuffer = 0;
    GLuint quadIndices = 0;
    std::size_t quadIndexCapacity = 0;
    GLuint particleVao = 0;
    GLuint particleCorners = 0;
    GLuint particleInstances = 0;
    GLuint white = 0;
    // Shadow map of the scene's light over the stretch in front of the camera.
    GLuint shadowFbo = 0;
    GLuint shadowDepth = 0;
    Mat4 lightViewProjection{1.0f};
    Vec3 lightDirection{0, -1, 0};
    bool shadows = false;
    // Multisampled scene target, resolved into the default framebuffer after each draw.
    GLuint msaaFbo = 0;
    GLuint msaaColor = 0;
    GLuint msaaDepth = 0;
    // A multisampled buffer can only be resolved into one of the same format, which the
    // window's own framebuffer need not have: resolve here first, then copy to the window.
    GLuint resolveFbo = 0;
    GLuint resolveColor = 0;
    int msaaWidth = 0;
    int msaaHeight = 0;
    int msaaSamples = 0;
    std::unordered_map<const Mesh*, MeshBuffers> meshes;
    std::map<std::string, GLuint, std::less<>> pictures;
    std::unordered_map<const UiTexture*, CachedTexture> uiTextures;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    std::vector<MeshInstance> instances;
    std::vector<QuadVertex> quadVertices;
    std::vector<float> particleData;
    struct UiRun {
        const UiTexture* texture;
        std::size_t first;
        std::size_t count;
    };
    std::vector<UiRun> uiRuns;
    std::vector<UiQuad> ui;
    // Frame constants shared by the programs.
    Mat4 viewProjection{1.0f};
    Vec3 camPos{0.0f};
    Vec3 camForward{0, 0, 1};
    Vec3 camRight{1, 0, 0};
    Vec3 camUp{0, 1, 0};
    float bend = 0.0f;
    Vec3 lightColor{1.0f};
    Vec3 ambientSky{0.5f};
    Vec3 ambientGround{0.3f};
};

Renderer::Renderer(World& world) : assets_(world.assets().root()), gpu_(std::make_unique<Gpu>()) {
    MaterialLibrary::of(world);
    Device::of(world);
    UiSystem::of(world);
    Gpu& g = *gpu_;
    g.mesh.build(shaders::kMeshVertex, shaders::kMeshFragment);
    g.depth.build(shaders::kDepthVertex, shaders::kDepthFragment);
    g.particle.build(shaders::kParticleVertex, shaders::kParticleFragment);
    g.quad.build(shaders::kQuadVertex, shaders::kQuadFragment);
    glGenBuffers(1, &g.instanceBuffer);

    glGenTextures(1, &g.white);
    glBindTexture(GL_TEXTURE_2D, g.white);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Quads (UI, trails): position, uv, colour per vertex; indices two triangles per four vertices.
    glGenVertexArrays(1, &g.quadVao);
    glGenBuffers(1, &g.quadBuffer);
    glGenBuffers(1, &g.quadIndices);
    glBindVertexArray(g.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.quadBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.quadIndices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          offsetPointer(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          offsetPointer(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          offsetPointer(offsetof(QuadVertex, color)));

    // Particles: one unit quad, instanced.
    glGenVertexArrays(1, &g.particleVao);
    glGenBuffers(1, &g.particleCorners);
    glGenBuffers(1, &g.particleInstances);
    glBindVertexArray(g.particleVao);
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, g.particleCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, g.particleInstances);
    constexpr GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, offsetPointer(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, offsetPointer(8 * sizeof(float)));
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);
}

Renderer::~Renderer() {
    releaseGpu();
}

void Renderer::releaseGpu() {
    if (!gpu_) return;
    Gpu& g = *gpu_;
    for (auto& [mesh, b] : g.meshes) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.vertices);
        glDeleteBuffers(1, &b.indices);
    }
    for (auto& [name, id] : g.pictures) glDeleteTextures(1, &id);
    for (auto& [texture, cached] : g.uiTextures) glDeleteTextures(1, &cached.id);
    const GLuint buffers[] = {g.instanceBuffer, g.quadBuffer, g.quadIndices, g.particleCorners,
                              g.particleInstances};
    glDeleteBuffers(static_cast<GLsizei>(std::size(buffers)), buffers);
    const GLuint arrays[] = {g.quadVao, g.particleVao};
    glDeleteVertexArrays(2, arrays);
    glDeleteTextures(1, &g.white);
    if (g.msaaFbo != 0) {
        glDeleteFramebuffers(1, &g.msaaFbo);
        glDeleteRenderbuffers(1, &g.msaaColor);
        glDeleteRenderbuffers(1, &g.msaaDepth);
        glDeleteFramebuffers(1, &g.resolveFbo);
        glDeleteRenderbuffers(1, &g.resolveColor);
    }
    glDeleteProgram(g.mesh.id);
    glDeleteProgram(g.depth.id);
    if (g.shadowFbo != 0) {
        glDeleteFramebuffers(1, &g.shadowFbo);
        glDeleteTextures(1, &g.shadowDepth);
    }
    glDeleteProgram(g.particle.id);
    glDeleteProgram(g.quad.id);
    gpu_.reset();
}

void Renderer::setViewportSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void Renderer::setSamples(int samples) {
    samples_ = std::max(samples, 0);
}

void Renderer::sampleInput(World& world) {
    // Game code converts pointer positions during the frame, so the screen size is set first.
    Device::of(world).setScreenSize(width_, height_);
}

void Renderer::render(World& world) {
    if (drawEveryFrame_) draw(world);
}

// ---- Resources -------------------------------------------------------------------------------

Renderer::MeshBuffers& Renderer::buffersOf(const std::shared_ptr<const Mesh>& mesh) {
    auto [it, added] = gpu_->meshes.try_emplace(mesh.get());
    MeshBuffers& b = it->second;
    if (!added) return b;
    b.mesh = mesh;
    std::vector<float> interleaved;
    interleaved.reserve(mesh->positions().size() * 8);
    for (std::size_t i = 0; i < mesh->positions().size(); ++i) {
        const Vec3& p = mesh->positions()[i];
        const Vec3& n = mesh->normals()[i];
        const Vec2& uv = mesh->uvs()[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vertices);
    glGenBuffers(1, &b.indices);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offsetPointer(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, offsetPointer(6 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(std::uint32_t)),
                 mesh->indices().data(), GL_STATIC_DRAW);
    b.indexCount = static_cast<GLsizei>(mesh->indices().size());
    // Instance attributes: the pointers are set per batch, the divisors once.
    for (GLuint location = 3; location <= 7; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
    return b;
}

std::uint32_t Renderer::textureOf(const std::string& picture) {
    if (picture.empty()) return gpu_->white;
    auto it = gpu_->pictures.find(picture);
    if (it != gpu_->pictures.end()) return it->second;
    GLuint id = gpu_->white;
    const std::filesystem::path file = assets_ / "pictures" / (picture + ".png");
    if (std::optional<Image> image = loadImage(file)) {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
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
    gpu_->pictures.emplace(picture, id);
    return id;
}

std::uint32_t Renderer::textureOf(const UiTexture& texture) {
    CachedTexture& cached = gpu_->uiTextures[&texture];
    cached.lastUsed = frame_;
    const bool fresh = cached.id == 0;
    if (fresh) glGenTextures(1, &cached.id);
    glBindTexture(GL_TEXTURE_2D, cached.id);
    if (fresh || cached.version != texture.version) {
        cached.version = texture.version;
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
    return cached.id;
}

void Renderer::prepareTarget() {
    Gpu& g = *gpu_;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::min(samples_, static_cast<int>(maxSamples));
    if (samples <= 1) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (g.msaaFbo == 0 || g.msaaWidth != width_ || g.msaaHeight != height_ || g.msaaSamples != samples) {
        if (g.msaaFbo == 0) {
            glGenFramebuffers(1, &g.msaaFbo);
            glGenRenderbuffers(1, &g.msaaColor);
            glGenRenderbuffers(1, &g.msaaDepth);
            glGenFramebuffers(1, &g.resolveFbo);
            glGenRenderbuffers(1, &g.resolveColor);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, g.resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        glBindFramebuffer(GL_FRAMEBUFFER, g.resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.resolveColor);
        glBindRenderbuffer(GL_RENDERBUFFER, g.msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
        glBindRenderbuffer(GL_RENDERBUFFER, g.msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width_, height_);
        glBindFramebuffer(GL_FRAMEBUFFER, g.msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.msaaDepth);
        g.msaaWidth = width_;
        g.msaaHeight = height_;
        g.msaaSamples = samples;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log::line("renderer: no multisampled target here; drawing without multisampling");
            samples_ = 0;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g.msaaFbo);
}

// ---- The frame --------------------------------------------------------------------------------

void Renderer::setFrameUniforms(World& world, const Camera* camera) {
    Gpu& g = *gpu_;
    if (camera != nullptr) {
        const Transform& t = camera->object().transform();
        g.viewProjection = camera->projectionMatrix() * camera->viewMatrix();
        g.camPos = t.position();
        g.camForward = t.forward();
        g.camRight = t.right();
        g.camUp = t.up();
    }
    g.bend = 0.0f;
    if (auto* bend = world.findComponent<WorldBend>(); bend != nullptr && bend->enabled())
        g.bend = bend->horizontalBendSize;
}

void Renderer::draw(World& world) {
    if (!gpu_) return;
    ++frame_;
    stats_ = {};
    Gpu& g = *gpu_;
    Camera* camera = Camera::main(world);
    Device::of(world).setScreenSize(width_, height_);

    setFrameUniforms(world, camera);
    if (camera != nullptr) {
        collectMeshes(world);
        drawShadowMap();
    }

    prepareTarget();
    glViewport(0, 0, width_, height_);
    const Color clear = camera != nullptr ? camera->clearColor : Color(0.1f, 0.1f, 0.12f, 1.0f);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Keep the framebuffer's alpha at 1 under blending, so screenshots come out opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    if (camera != nullptr) {
        drawMeshes(world, *camera);
        drawTrails(world, *camera);
        drawParticles(world, *camera);
    }
    // One list serves both passes: world-space quads within the 3D scene, screen-space on top.
    g.ui.clear();
    collectUiQuads(world, width_, height_, g.ui);
    if (camera != nullptr) drawUi(true, g.viewProjection);
    drawUi(false,
           glm::ortho(0.0f, static_cast<float>(width_), static_cast<float>(height_), 0.0f, -1.0f, 1.0f));

    if (g.msaaFbo != 0 && samples_ > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glBindVertexArray(0);

    // Forget UI textures nobody drew for a while: their owners may be gone.
    if (frame_ % 120 == 0) {
        std::erase_if(g.uiTextures, [this](auto& entry) {
            if (frame_ - entry.second.lastUsed < 120) return false;
            glDeleteTextures(1, &entry.second.id);
            return true;
        });
    }
}

void Renderer::collectMeshes(World& world) {
    Gpu& g = *gpu_;
    g.opaque.clear();
    g.transparent.clear();
    world.forEachObject(
        [&](SceneObject& object) {
            for (const auto& component : object.components()) {
                auto* renderer = dynamic_cast<MeshRenderer*>(component.get());
                if (renderer == nullptr || !renderer->enabled()) continue;
                const auto* filter = object.getComponent<MeshFilter>();
                if (filter == nullptr) continue;
                const Material& material = renderer->sharedMaterial();
                const Mat4 model = object.transform().localToWorld();
                const float depth = glm::dot(Vec3(model[3]) - g.camPos, g.camForward);
                DrawItem item{&buffersOf(filter->sharedMesh()),
                              textureOf(material.texture.name),
                              material.lit,
                              depth,
                              static_cast<std::uint32_t>(g.opaque.size() + g.transparent.size()),
                              {model, material.color}};
                (material.transparent ? g.transparent : g.opaque).push_back(item);
            }
        },
        Inactive::Skip);
    stats_.objects = static_cast<int>(g.opaque.size() + g.transparent.size());
    // Opaque: grouped so that each run of one mesh, texture and lighting is one instanced draw.
    std::sort(g.opaque.begin(), g.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.lit < b.lit;
    });
    // Transparent: far to near; neighbours that match still share a draw.
    std::sort(g.transparent.begin(), g.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });

    const Light* light = world.findComponent<Light>();
    g.lightDirection =
        light != nullptr ? light->object().transform().forward() : glm::normalize(kDefaultLightDirection);
    const Light defaults;
    const Light& l = light != nullptr ? *light : defaults;
    g.lightColor = Vec3(l.color) * l.intensity;
    g.ambientSky = Vec3(l.ambientSky);
    g.ambientGround = Vec3(l.ambientGround);
}

void Renderer::drawShadowMap() {
    Gpu& g = *gpu_;
    g.shadows = shadows_ && !g.opaque.empty();
    if (!g.shadows) return;
    if (g.shadowFbo == 0) {
        glGenTextures(1, &g.shadowDepth);
        glBindTexture(GL_TEXTURE_2D, g.shadowDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &g.shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowDepth, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log::line("renderer: no depth target for shadows here; drawing without them");
            shadows_ = false;
            g.shadows = false;
            return;
        }
    }
    // An orthographic view along the light over the stretch ahead of the camera, moved in whole
    // texels so the shadow edges do not crawl as the camera moves.
    const Vec3 centre = g.camPos + g.camForward * kShadowAhead;
    const Vec3 up = std::abs(g.lightDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAtLH(centre - g.lightDirection * 80.0f, centre, up);
    const float texel = 2.0f * kShadowRadius / kShadowSize;
    const Vec4 origin = view * Vec4(0, 0, 0, 1);
    view = glm::translate(Mat4(1.0f), Vec3(std::round(origin.x / texel) * texel - origin.x,
                                           std::round(origin.y / texel) * texel - origin.y, 0.0f)) *
           view;
    g.lightViewProjection =
        glm::orthoLH_NO(-kShadowRadius, kShadowRadius, -kShadowRadius, kShadowRadius, 1.0f, 200.0f) * view;

    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(g.depth.id);
    g.depth.set("uLightViewProjection", g.lightViewProjection);
    drawBatches(g.opaque, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::drawMeshes(World& /*world*/, const Camera& /*camera*/) {
    Gpu& g = *gpu_;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed (x right, y up, z forward): counter-clockwise faces about their
    // outward normal arrive clockwise on screen.
    glFrontFace(GL_CW);

    glUseProgram(g.mesh.id);
    g.mesh.set("uViewProjection", g.viewProjection);
    g.mesh.set("uLightViewProjection", g.lightViewProjection);
    g.mesh.set("uCamPos", g.camPos);
    g.mesh.set("uCamForward", g.camForward);
    g.mesh.set("uCamRight", g.camRight);
    g.mesh.set("uBend", g.bend);
    g.mesh.set("uTexture", 0);
    g.mesh.set("uShadowMap", 1);
    g.mesh.set("uShadowOn", g.shadows ? 1.0f : 0.0f);
    g.mesh.set("uShadowTexel", 1.0f / kShadowSize);
    g.mesh.set("uShadowNormalOffset", 3.0f * kShadowRadius / kShadowSize);
    g.mesh.set("uLightDirection", g.lightDirection);
    g.mesh.set("uLightColor", g.lightColor);
    g.mesh.set("uAmbientSky", g.ambientSky);
    g.mesh.set("uAmbientGround", g.ambientGround);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadows ? g.shadowDepth : 0);
    glActiveTexture(GL_TEXTURE0);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawBatches(g.opaque, false);

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    drawBatches(g.transparent, false);
    glDepthMask(GL_TRUE);
}

void Renderer::drawBatches(const std::vector<DrawItem>& items, bool depthOnly) {
    if (items.empty()) return;
    Gpu& g = *gpu_;
    g.instances.clear();
    for (const DrawItem& item : items) g.instances.push_back(item.instance);
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instances.size() * sizeof(MeshInstance)),
                 g.instances.data(), GL_STREAM_DRAW);
    std::size_t start = 0;
    while (start < items.size()) {
        const DrawItem& first = items[start];
        std::size_t end = start + 1;
        while (end < items.size() && items[end].mesh == first.mesh && items[end].texture == first.texture &&
               items[end].lit == first.lit)
            ++end;
        glBindVertexArray(first.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
        // GL ES 3.0 has no base instance: the batch's attributes start at its first instance.
        const std::size_t base = start * sizeof(MeshInstance);
        for (GLuint column = 0; column < 4; ++column)
            glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  offsetPointer(base + column * sizeof(Vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              offsetPointer(base + offsetof(MeshInstance, color)));
        if (!depthOnly) {
            glBindTexture(GL_TEXTURE_2D, first.texture);
            g.mesh.set("uLit", first.lit ? 1.0f : 0.0f);
        }
        const auto count = static_cast<GLsizei>(end - start);
        glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats_.drawCalls;
        if (!depthOnly) stats_.triangles += first.mesh->indexCount / 3 * count;
        start = end;
    }
}

void Renderer::drawParticles(World& world, const Camera& /*camera*/) {
    Gpu& g = *gpu_;
    std::vector<float>& data = g.particleData;
    bool programReady = false;
    world.forEachObject(
        [&](SceneObject& object) {
            auto* system = object.getComponent<ParticleSystem>();
            if (system == nullptr || system->particles().empty()) return;
            data.clear();
            const bool local = system->simulationSpace == SimulationSpace::Local;
            const Mat4 toWorld = object.transform().localToWorld();
            // Sizes follow the object's scale like positions do in local space.
            const float scale = local ? glm::length(Vec3(toWorld[0])) : 1.0f;
            for (const Particle& p : system->particles()) {
                if (p.remainingLifetime <= 0.0f) continue;
                const Vec3 w = local ? Vec3(toWorld * Vec4(p.position, 1.0f)) : p.position;
                data.insert(data.end(), {w.x, w.y, w.z, p.size * scale, p.color.r, p.color.g, p.color.b,
                                         p.color.a, 0.0f});
            }
            if (data.empty()) return;
            if (!programReady) {
                programReady = true;
                glUseProgram(g.particle.id);
                g.particle.set("uViewProjection", g.viewProjection);
                g.particle.set("uCamPos", g.camPos);
                g.particle.set("uCamForward", g.camForward);
                g.particle.set("uCamRight", g.camRight);
                g.particle.set("uCamUp", g.camUp);
                g.particle.set("uBend", g.bend);
                g.particle.set("uRound", 1.0f);
                glEnable(GL_BLEND);
                glEnable(GL_DEPTH_TEST);
                glDepthMask(GL_FALSE);
                glDisable(GL_CULL_FACE);
                glBindVertexArray(g.particleVao);
            }
            glBindBuffer(GL_ARRAY_BUFFER, g.particleInstances);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                         GL_STREAM_DRAW);
            const auto count = static_cast<GLsizei>(data.size() / 9);
            glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, count);
            ++stats_.drawCalls;
            stats_.particles += count;
        },
        Inactive::Skip);
    glDepthMask(GL_TRUE);
}

void Renderer::uploadQuads() {
    Gpu& g = *gpu_;
    const std::size_t quads = g.quadVertices.size() / 4;
    glBindVertexArray(g.quadVao);
    if (quads * 6 > g.quadIndexCapacity) {
        std::vector<std::uint32_t> indices;
        const std::size_t capacity = std::max<std::size_t>(quads * 6 * 2, 6 * 256);
        indices.reserve(capacity);
        for (std::uint32_t q = 0; q < capacity / 6; ++q)
            indices.insert(indices.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.quadIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        g.quadIndexCapacity = capacity;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.quadVertices.size() * sizeof(QuadVertex)),
                 g.quadVertices.data(), GL_STREAM_DRAW);
}

void Renderer::useQuadProgram(const Mat4& matrix, bool bend) {
    Gpu& g = *gpu_;
    glUseProgram(g.quad.id);
    g.quad.set("uMatrix", matrix);
    g.quad.set("uBendOn", bend ? 1.0f : 0.0f);
    g.quad.set("uCamPos", g.camPos);
    g.quad.set("uCamForward", g.camForward);
    g.quad.set("uCamRight", g.camRight);
    g.quad.set("uBend", g.bend);
    g.quad.set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
}

void Renderer::drawTrails(World& world, const Camera& /*camera*/) {
    Gpu& g = *gpu_;
    g.quadVertices.clear();
    // Every trail in one draw: ribbons of quads between consecutive points, turned to the camera.
    world.forEachObject(
        [&](SceneObject& object) {
            const auto* trail = object.getComponent<Trail>();
            if (trail == nullptr || !trail->enabled()) return;
            const auto points = trail->points();
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                const TrailPoint& a = points[i];
                const TrailPoint& b = points[i + 1];
                Vec3 side = glm::cross(b.position - a.position, g.camPos - a.position);
                const float length = glm::length(side);
                if (length < 1e-6f) continue;
                side /= length;
                const Vec3 sa = side * (a.width * 0.5f);
                const Vec3 sb = side * (b.width * 0.5f);
                g.quadVertices.push_back({a.position - sa, {0, 0}, a.color});
                g.quadVertices.push_back({a.position + sa, {0, 1}, a.color});
                g.quadVertices.push_back({b.position + sb, {1, 1}, b.color});
                g.quadVertices.push_back({b.position - sb, {1, 0}, b.color});
            }
        },
        Inactive::Skip);
    if (g.quadVertices.empty()) return;
    uploadQuads();
    useQuadProgram(g.viewProjection, true);
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, g.white);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.quadVertices.size() / 4 * 6), GL_UNSIGNED_INT,
                   nullptr);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

void Renderer::drawUi(bool worldSpace, const Mat4& matrix) {
    Gpu& g = *gpu_;
    g.quadVertices.clear();
    // Runs of quads with one texture, in list order, so later quads stay on top.
    using Run = Gpu::UiRun;
    std::vector<Run>& runs = g.uiRuns;
    runs.clear();
    for (const UiQuad& q : g.ui) {
        if (q.worldSpace != worldSpace) continue;
        if (runs.empty() || runs.back().texture != q.texture)
            runs.push_back({q.texture, g.quadVertices.size() / 4, 0});
        ++runs.back().count;
        const Vec2 uv[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
        for (std::size_t k = 0; k < 4; ++k) g.quadVertices.push_back({q.corners[k], uv[k], q.color});
    }
    if (g.quadVertices.empty()) return;
    stats_.uiQuads += static_cast<int>(g.quadVertices.size() / 4);
    uploadQuads();
    useQuadProgram(matrix, worldSpace);
    if (worldSpace)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    for (const Run& run : runs) {
        glBindTexture(GL_TEXTURE_2D, run.texture != nullptr ? textureOf(*run.texture) : g.white);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count * 6), GL_UNSIGNED_INT,
                       offsetPointer(run.first * 6 * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
}

Image Renderer::readPixels() const {
    Image image;
    image.width = width_;
    image.height = height_;
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL's rows start at the bottom; pictures start at the top.
    image.rgba.resize(bottomUp.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(&image.rgba[static_cast<std::size_t>(y) * row],
                    &bottomUp[static_cast<std::size_t>(height_ - 1 - y) * row], row);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace ys
