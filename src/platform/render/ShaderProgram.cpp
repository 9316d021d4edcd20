/*
 * Readies GL programs from GLSL sources, and can keep the linked result on disk so that a later
 * start skips compiling. build() does nothing once a program exists; otherwise it settles the
 * final fragment source, digests both sources, tries load(), and falls back to compileAndLink()
 * followed by keep(). The encode and decode functions own the file layout and must change
 * together. Programs share a process-wide folder and two counters. Calls that reach the GL need a
 * current context, and use() has to come before set().
 */
#include "platform/render/ShaderProgram.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/render/RenderQuality.h"

namespace ys {

namespace {

// Raised for each program that build() starts to ready, even one that then fails to link;
// programsLoaded counts only those a kept binary supplied.
std::atomic<int> programsBuilt{0};
std::atomic<int> programsLoaded{0};

// Held inside a function so that it is constructed on first call, whatever the order of static
// initialisation. It is handed out by reference: keepBinariesIn() assigns through it.
std::filesystem::path& binaryFolder() {
    static std::filesystem::path folder;
    return folder;
}

// "YSPB" and the layout's version: a file of another layout reads as damaged.
constexpr std::uint32_t kBinaryMagic = 0x42505359;
// Raise this whenever the fields or their order change: files of the old layout are then refused
// and replaced under the same name.
constexpr std::uint32_t kBinaryLayout = 1;

// FNV-1a, byte by byte. Passing an earlier result as `hash` continues that digest, so several
// pieces hash as if joined; an empty piece returns `hash` unchanged.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash = 0xcbf29ce484222325ull) {
    for (const std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Writes the value's bytes as they lie in memory, in the machine's own byte order. T decides how
// many bytes the file gets, so callers cast to fixed-width types that match what
// decodeProgramBinary() reads.
template <typename T>
void appendField(std::vector<std::uint8_t>& out, T value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

/// Reads fields front to back; once one is missing, every later read fails too.
class BinaryReader {
  public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    template <typename T>
    bool read(T& value) {
        // `at_` never passes the size, so the subtraction cannot wrap; adding a huge count to
        // `at_` instead could.
        if (bytes_.size() - at_ < sizeof value) return false;
        // Copied rather than cast: after a driver text of arbitrary length a field may lie at an
        // unaligned address.
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    // The count may come from the file itself, so it is checked against what remains. The part
    // returned points into the reader's bytes.
    std::optional<std::span<const std::uint8_t>> take(std::size_t count) {
        if (bytes_.size() - at_ < count) return std::nullopt;
        const auto part = bytes_.subspan(at_, count);
        at_ += count;
        return part;
    }
    [[nodiscard]] bool atEnd() const { return at_ == bytes_.size(); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

/// What a kept binary is valid for: the GL that made it, down to its version.
std::string driverOfContext() {
    std::string driver;
    for (const GLenum name :
         std::array<GLenum, 4>{GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
        const auto* text = reinterpret_cast<const char*>(glGetString(name));
        // A null answer counts as empty text, and the newline keeps neighbouring answers from
        // running together.
        driver += text != nullptr ? text : "";
        driver += '\n';
    }
    return driver;
}

bool canKeepBinaries() {
    // Starts at zero, so a GL that does not know the query and leaves it untouched counts as
    // having no formats.
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

// A shader that fails is logged and still returned; the link in compileAndLink() then fails and
// logs as well.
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

std::uint64_t programSourcesHash(std::string_view vertex, std::string_view fragment) {
    // The zero between them: moving text from one source to the other changes the digest.
    const std::uint8_t separator = 0;
    return fnv1a(bytesOf(fragment), fnv1a({&separator, 1}, fnv1a(bytesOf(vertex))));
}

std::vector<std::uint8_t> encodeProgramBinary(const ProgramBinary& binary, std::string_view driver,
                                              std::uint64_t sources) {
    std::vector<std::uint8_t> out;
    // 40 is the fixed fields' total: 4 + 4 + 4 for magic, layout and driver length, then 8 + 4 + 8
    // + 8 for sources, format, size and digest.
    out.reserve(binary.bytes.size() + driver.size() + 40);
    appendField(out, kBinaryMagic);
    appendField(out, kBinaryLayout);
    appendField(out, static_cast<std::uint32_t>(driver.size()));
    out.insert(out.end(), driver.begin(), driver.end());
    appendField(out, sources);
    appendField(out, static_cast<std::uint32_t>(binary.format));
    appendField(out, static_cast<std::uint64_t>(binary.bytes.size()));
    appendField(out, fnv1a(binary.bytes));
    out.insert(out.end(), binary.bytes.begin(), binary.bytes.end());
    return out;
}

std::optional<ProgramBinary> decodeProgramBinary(std::span<const std::uint8_t> file, std::string_view driver,
                                                 std::uint64_t sources) {
    BinaryReader in(file);
    std::uint32_t magic = 0;
    std::uint32_t layout = 0;
    std::uint32_t driverSize = 0;
    if (!in.read(magic) || magic != kBinaryMagic || !in.read(layout) || layout != kBinaryLayout ||
        !in.read(driverSize))
        return std::nullopt;
    const auto madeBy = in.take(driverSize);
    if (!madeBy || !std::equal(madeBy->begin(), madeBy->end(), driver.begin(), driver.end()))
        return std::nullopt;
    std::uint64_t madeFrom = 0;
    std::uint32_t format = 0;
    std::uint64_t size = 0;
    std::uint64_t digest = 0;
    if (!in.read(madeFrom) || madeFrom != sources || !in.read(format) || !in.read(size) || !in.read(digest))
        return std::nullopt;
    const auto bytes = in.take(static_cast<std::size_t>(size));
    // Bytes left over after the program are refused just like missing ones, and the digest catches
    // a program whose length is right but whose content changed.
    if (!bytes || !in.atEnd() || fnv1a(*bytes) != digest) return std::nullopt;
    return ProgramBinary{static_cast<GLenum>(format), {bytes->begin(), bytes->end()}};
}

// Replaces whole words only: `precision mediump float;` becomes `precision highp float;`, while a
// name such as `mediumpScale` stays. A second pass changes nothing.
std::string withFullPrecision(std::string_view source) {
    constexpr std::string_view kMedium = "mediump";
    const auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    std::string out;
    out.reserve(source.size());
    std::size_t from = 0;
    for (std::size_t at = source.find(kMedium); at != std::string_view::npos;
         at = source.find(kMedium, at + kMedium.size())) {
        const std::size_t end = at + kMedium.size();
        // `from` stays put here, so the skipped word is copied along with the next stretch of
        // text.
        if ((at > 0 && wordChar(source[at - 1])) || (end < source.size() && wordChar(source[end]))) continue;
        out.append(source.substr(from, at - from)).append("highp");
        from = end;
    }
    return out.append(source.substr(from));
}

int ShaderProgram::built() {
    return programsBuilt.load();
}

int ShaderProgram::loaded() {
    return programsLoaded.load();
}

void ShaderProgram::keepBinariesIn(std::filesystem::path folder) {
    binaryFolder() = std::move(folder);
}

ShaderProgram::ShaderProgram(std::string vertexSource, std::string fragmentSource)
    : vertexSource_(std::move(vertexSource)), fragmentSource_(std::move(fragmentSource)) {}

void ShaderProgram::build() {
    // A program that failed to link also stays in `program_`, so it is not compiled again on every
    // use().
    if (program_) return;
    ++programsBuilt;
    // Before the digest is taken: a binary kept from the source as asked would be loaded
    // instead of the one this GL should run.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer != nullptr && rasterisesOnCpu(renderer))
        fragmentSource_ = withFullPrecision(fragmentSource_);
    const std::filesystem::path& folder = binaryFolder();
    if (folder.empty() || !canKeepBinaries()) {
        compileAndLink();
        return;
    }
    const std::string driver = driverOfContext();
    const std::uint64_t sources = programSourcesHash(vertexSource_, fragmentSource_);
    char name[24];
    // 16 hex digits, `.bin` and the closing zero take 21 of the 24 chars. The driver is not in the
    // name: another driver's file is found here, refused by load(), and overwritten by keep().
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(sources));
    const std::filesystem::path file = folder / name;
    if (load(file, driver, sources)) return;
    compileAndLink();
    keep(file, driver, sources);
}

// On false `program_` is empty again, so build() can go on to compile.
bool ShaderProgram::load(const std::filesystem::path& file, std::string_view driver, std::uint64_t sources) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const std::optional<ProgramBinary> binary = decodeProgramBinary(bytes, driver, sources);
    if (!binary) return false;
    program_ = GlProgram::create();
    glProgramBinary(program_.id(), binary->format, binary->bytes.data(),
                    static_cast<GLsizei>(binary->bytes.size()));
    GLint ok = 0;
    glGetProgramiv(program_.id(), GL_LINK_STATUS, &ok);
    if (ok == 0) {
        // The GL may refuse a binary of its own for reasons it keeps (a changed build of the
        // same version): compiled anew, as if none were kept.
        program_.reset();
        return false;
    }
    fromBinary_ = true;
    ++programsLoaded;
    return true;
}

void ShaderProgram::compileAndLink() {
    GlShader vs = compile(GL_VERTEX_SHADER, vertexSource_.c_str());
    GlShader fs = compile(GL_FRAGMENT_SHADER, fragmentSource_.c_str());
    program_ = GlProgram::create();
    glAttachShader(program_.id(), vs.id());
    glAttachShader(program_.id(), fs.id());
    // Set before linking, because the hint takes effect at the link.
    if (!binaryFolder().empty())
        glProgramParameteri(program_.id(), GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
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

void ShaderProgram::keep(const std::filesystem::path& file, std::string_view driver, std::uint64_t sources) {
    GLint linked = 0;
    GLint length = 0;
    glGetProgramiv(program_.id(), GL_LINK_STATUS, &linked);
    glGetProgramiv(program_.id(), GL_PROGRAM_BINARY_LENGTH, &length);
    if (linked == 0 || length <= 0) return;
    ProgramBinary binary;
    binary.bytes.resize(static_cast<std::size_t>(length));
    GLsizei written = 0;
    glGetProgramBinary(program_.id(), length, &written, &binary.format, binary.bytes.data());
    if (written <= 0) return;
    // The GL may write less than it announced; trimming keeps the stored size and digest to the
    // real bytes.
    binary.bytes.resize(static_cast<std::size_t>(written));
    const std::vector<std::uint8_t> bytes = encodeProgramBinary(binary, driver, sources);
    // Written aside and renamed into place: a start that reads it meanwhile, or one that is
    // killed halfway, never sees half a file. Failing to keep it only costs the next start time.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The process id keeps two processes from writing the same part file, and staying in the same
    // folder keeps the rename within one file system.
    std::filesystem::path part = file;
    part += "." + std::to_string(::getpid()) + ".part";
    {
        // The block ends the stream's life, so the file is flushed and closed before it is
        // renamed.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(part, ec);
            return;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
}

// A name the program lacks is remembered too, as -1, which glUniform calls silently ignore. The
// lookup takes the string_view as it is; a std::string is made only for a new name, since the GL
// needs a zero-terminated one.
GLint ShaderProgram::at(std::string_view name) {
    auto it = uniforms_.find(name);
    if (it == uniforms_.end())
        it = uniforms_
                 .emplace(std::string(name), glGetUniformLocation(program_.id(), std::string(name).c_str()))
                 .first;
    return it->second;
}

// Looks the location up in this program, but glUniform writes to whichever program is in use: call
// use() first. The other overloads work the same way.
void ShaderProgram::set(std::string_view name, float v) {
    glUniform1f(at(name), v);
}

// Also the one for samplers, whose value is a texture unit's number.
void ShaderProgram::set(std::string_view name, int v) {
    glUniform1i(at(name), v);
}

void ShaderProgram::set(std::string_view name, const Vec3& v) {
    glUniform3fv(at(name), 1, glm::value_ptr(v));
}

void ShaderProgram::set(std::string_view name, const Mat4& m) {
    // GL_FALSE, no transposing: glm stores matrices by column, as the GL expects.
    glUniformMatrix4fv(at(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace ys
