/*
 * Turns a GlKind into the GL call that makes or deletes that kind of object, so the GlHandle
 * template needs no specialisation per kind. GlHandle::create() takes its name from make, and
 * reset() hands it to destroy once, after emptying the handle.
 */
#include "platform/render/GlHandle.h"

namespace ys::gl_detail {

GLuint make(GlKind kind) {
    GLuint id = 0;
    switch (kind) {
        case GlKind::Buffer:
            glGenBuffers(1, &id);
            break;
        case GlKind::VertexArray:
            glGenVertexArrays(1, &id);
            break;
        case GlKind::Texture:
            glGenTextures(1, &id);
            break;
        case GlKind::Framebuffer:
            glGenFramebuffers(1, &id);
            break;
        case GlKind::Renderbuffer:
            glGenRenderbuffers(1, &id);
            break;
        case GlKind::Program:
            id = glCreateProgram();
            break;
        // Leaves id at 0, the empty handle's value; GlHandle::create() without a stage is
        // constrained away for shaders.
        case GlKind::Shader:
            break;  // needs its stage: GlShader::create(stage)
    }
    return id;
}

// Covers shaders too, unlike make, since deleting one needs no stage. GlHandle::reset() filters
// out 0 before calling.
void destroy(GlKind kind, GLuint id) {
    switch (kind) {
        case GlKind::Buffer:
            glDeleteBuffers(1, &id);
            break;
        case GlKind::VertexArray:
            glDeleteVertexArrays(1, &id);
            break;
        case GlKind::Texture:
            glDeleteTextures(1, &id);
            break;
        case GlKind::Framebuffer:
            glDeleteFramebuffers(1, &id);
            break;
        case GlKind::Renderbuffer:
            glDeleteRenderbuffers(1, &id);
            break;
        case GlKind::Program:
            glDeleteProgram(id);
            break;
        case GlKind::Shader:
            glDeleteShader(id);
            break;
    }
}

}  // namespace ys::gl_detail
