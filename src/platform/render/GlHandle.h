#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <utility>

namespace ys {

/// The kinds of GL object the renderer owns; each is made and deleted by its own GL calls.
enum class GlKind { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer, Program, Shader };

namespace gl_detail {
GLuint make(GlKind kind);
void destroy(GlKind kind, GLuint id);
}  // namespace gl_detail

/// Sole owner of one GL object: deletes it when it goes, and only moves, so no name is ever
/// deleted twice or left behind. The context that made the object must be current whenever
/// a handle holding one is destroyed or assigned to.
template <GlKind Kind>
class GlHandle {
  public:
    GlHandle() = default;
    /// Takes over a name made elsewhere (0 for none).
    explicit GlHandle(GLuint id) : id_(id) {}

    [[nodiscard]] static GlHandle create() requires(Kind != GlKind::Shader) {
        return GlHandle(gl_detail::make(Kind));
    }
    /// A shader of one stage: GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
    [[nodiscard]] static GlHandle create(GLenum stage) requires(Kind == GlKind::Shader) {
        return GlHandle(glCreateShader(stage));
    }

    ~GlHandle() { reset(); }
    GlHandle(const GlHandle&) = delete;
    GlHandle& operator=(const GlHandle&) = delete;
    GlHandle(GlHandle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    GlHandle& operator=(GlHandle&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }

    /// Deletes the object now; the handle is empty afterwards.
    void reset() {
        if (id_ != 0) gl_detail::destroy(Kind, std::exchange(id_, 0));
    }

    [[nodiscard]] GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

  private:
    GLuint id_ = 0;
};

using GlBuffer = GlHandle<GlKind::Buffer>;
using GlVertexArray = GlHandle<GlKind::VertexArray>;
using GlTexture = GlHandle<GlKind::Texture>;
using GlFramebuffer = GlHandle<GlKind::Framebuffer>;
using GlRenderbuffer = GlHandle<GlKind::Renderbuffer>;
using GlProgram = GlHandle<GlKind::Program>;
using GlShader = GlHandle<GlKind::Shader>;

/// Byte offset into a bound buffer, as GL takes it.
inline const void* bufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

}  // namespace ys
