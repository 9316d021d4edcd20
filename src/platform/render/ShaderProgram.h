#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/GlHandle.h"

namespace ys {

/// A linked program as the GL hands it out (glGetProgramBinary), for the next start to load
/// instead of compiling.
struct ProgramBinary {
    GLenum format = 0;
    std::vector<std::uint8_t> bytes;
};

/// A program binary's file: the driver that made it and the sources it was made from, so that
/// another driver, a changed source or a damaged file is never handed to the GL as a program.
[[nodiscard]] std::vector<std::uint8_t> encodeProgramBinary(const ProgramBinary& binary,
                                                            std::string_view driver, std::uint64_t sources);
/// The binary in `file` when it was made by `driver` from `sources` and is whole; else nullopt.
[[nodiscard]] std::optional<ProgramBinary> decodeProgramBinary(std::span<const std::uint8_t> file,
                                                               std::string_view driver,
                                                               std::uint64_t sources);
/// A 64-bit digest of a program's two sources.
[[nodiscard]] std::uint64_t programSourcesHash(std::string_view vertex, std::string_view fragment);

/// `source` with every `mediump` qualifier made `highp`. Fragment programs are built so on a
/// GL that rasterises on the CPU: Mesa's llvmpipe makes mediump a true 16-bit float, which a
/// CPU without 16-bit arithmetic works out by converting before and after nearly every
/// operation (the edge smoothing pass cost several times as much), while phones' GPUs run
/// mediump at twice the rate of highp.
[[nodiscard]] std::string withFullPrecision(std::string_view source);

/// A GL program and the locations of its uniforms, each looked up once. Made from its sources
/// without a GL call; the GL compiles and links it on build(), or on first use if nothing built
/// it before, so a renderer decides when each program's cost is paid. On a GL that rasterises
/// on the CPU its fragment source is compiled withFullPrecision(). A source that does not
/// compile or link is logged, and the program then draws nothing.
class ShaderProgram {
  public:
    ShaderProgram(std::string vertexSource, std::string fragmentSource);

    /// Programs readied so far in this process, compiled or loaded: each costs the GL work.
    [[nodiscard]] static int built();
    /// Of those, the ones loaded from a binary kept by an earlier run.
    [[nodiscard]] static int loaded();

    /// Linked programs are kept as binaries in `folder` (made when first needed) and loaded
    /// from it on later starts, when the GL can (GL_OES_get_program_binary), instead of
    /// compiled: that skips the GL's GLSL compiler, whose first use alone costs several
    /// milliseconds. A binary of another driver, of other sources, or damaged, is compiled
    /// anew and replaced. Empty (the default): nothing is kept.
    static void keepBinariesIn(std::filesystem::path folder);

    /// Compiles and links the program now, or loads it, if it is not ready yet.
    void build();
    [[nodiscard]] bool ready() const { return static_cast<bool>(program_); }
    /// Whether it came from a kept binary rather than from its sources.
    [[nodiscard]] bool fromBinary() const { return fromBinary_; }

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
    bool load(const std::filesystem::path& file, std::string_view driver, std::uint64_t sources);
    void compileAndLink();
    void keep(const std::filesystem::path& file, std::string_view driver, std::uint64_t sources);

    std::string vertexSource_;
    std::string fragmentSource_;
    GlProgram program_;
    bool fromBinary_ = false;
    std::map<std::string, GLint, std::less<>> uniforms_;
};

}  // namespace ys
