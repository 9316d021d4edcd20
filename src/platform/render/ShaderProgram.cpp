#include "platform/render/ShaderProgram.h"

#include <atomic>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"

namespace ys {

namespace {

std::atomic<int> programsBuilt{0};

GlShader compile(GLenum stage, const char* source) {
    GlShader shader = GlShader::create(stage);
    glShaderSource(shader.id(), 1, &source, nullptr);
    glCompileShader(shader.id());
    GLint ok = 0;
    glGetShaderiv(shader.id(), GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char message[2048] = {};
        glGetShaderInfoLog(shader.id(), sizeof message, nullptr, message);
        log::line(std::string("renderer: shader does not compile: ") + message);
    }
    return shader;
}

}  // namespace

int ShaderProgram::built() {
    return programsBuilt.load();
}

ShaderProgram::ShaderProgram(std::string vertexSource, std::string fragmentSource)
    : vertexSource_(std::move(vertexSource)), fragmentSource_(std::move(fragmentSource)) {}

void ShaderProgram::build() {
    if (program_) return;
    ++programsBuilt;
    GlShader vs = compile(GL_VERTEX_SHADER, vertexSource_.c_str());
    GlShader fs = compile(GL_FRAGMENT_SHADER, fragmentSource_.c_str());
    program_ = GlProgram::create();
    glAttachShader(program_.id(), vs.id());
    glAttachShader(program_.id(), fs.id());
    glLinkProgram(program_.id());
    // The shaders are needed only until the program is linked.
    vs.reset();
    fs.reset();
    GLint ok = 0;
    glGetProgramiv(program_.id(), GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char message[2048] = {};
        glGetProgramInfoLog(program_.id(), sizeof message, nullptr, message);
        log::line(std::string("renderer: program does not link: ") + message);
    }
}

GLint ShaderProgram::at(std::string_view name) {
    auto it = uniforms_.find(name);
    if (it == uniforms_.end())
        it = uniforms_
                 .emplace(std::string(name), glGetUniformLocation(program_.id(), std::string(name).c_str()))
                 .first;
    return it->second;
}

void ShaderProgram::set(std::string_view name, float v) {
    glUniform1f(at(name), v);
}

void ShaderProgram::set(std::string_view name, int v) {
    glUniform1i(at(name), v);
}

void ShaderProgram::set(std::string_view name, const Vec3& v) {
    glUniform3fv(at(name), 1, glm::value_ptr(v));
}

void ShaderProgram::set(std::string_view name, const Mat4& m) {
    glUniformMatrix4fv(at(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace ys
