#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/GlHandle.h"

namespace ys {

/// A GL program and the locations of its uniforms, each looked up once. Made from its sources
/// without a GL call; the GL compiles and links it on build(), or on first use if nothing built
/// it before, so a renderer decides when each program's cost is paid. A source that does not
/// compile or link is logged, and the program then draws nothing.
class ShaderProgram {
  public:
    ShaderProgram(std::string vertexSource, std::string fragmentSource);

    /// Programs compiled and linked so far in this process: each costs the GL a compile.
    [[nodiscard]] static int built();

    /// Compiles and links the program now, if it is not yet.
    void build();
    [[nodiscard]] bool ready() const { return static_cast<bool>(program_); }

    void use() {
        build();
        glUseProgram(program_.id());
    }
    [[nodiscard]] GLuint id() {
        build();
        return program_.id();
    }

    /// Uniforms of the program in use.
    void set(std::string_view name, float v);
    void set(std::string_view name, int v);
    void set(std::string_view name, const Vec3& v);
    void set(std::string_view name, const Mat4& m);

  private:
    GLint at(std::string_view name);

    std::string vertexSource_;
    std::string fragmentSource_;
    GlProgram program_;
    std::map<std::string, GLint, std::less<>> uniforms_;
};

}  // namespace ys
