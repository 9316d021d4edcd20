#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/GlHandle.h"

namespace ys {

/// A linked GL program and the locations of its uniforms, each looked up once. A source that
/// does not compile or link is logged, and the program then draws nothing.
class ShaderProgram {
  public:
    ShaderProgram(const char* vertexSource, const char* fragmentSource);

    /// Programs built so far in this process: each costs the GL a compile.
    [[nodiscard]] static int built();

    void use() const { glUseProgram(program_.id()); }
    [[nodiscard]] GLuint id() const { return program_.id(); }

    /// Uniforms of the program in use.
    void set(std::string_view name, float v);
    void set(std::string_view name, int v);
    void set(std::string_view name, const Vec3& v);
    void set(std::string_view name, const Mat4& m);

  private:
    GLint at(std::string_view name);

    GlProgram program_;
    std::map<std::string, GLint, std::less<>> uniforms_;
};

}  // namespace ys
