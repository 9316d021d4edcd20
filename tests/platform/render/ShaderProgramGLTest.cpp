// Programs kept as binaries between runs: the file's checks without a GL, then a later start
// loading what an earlier one kept, and every kind of bad file falling back to the sources.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/render/RenderQuality.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShaderProgram.h"
#include "platform/window/Window.h"
#include "support/TempDir.h"

namespace ys {
namespace {

// The corners come from gl_VertexID alone, so no vertex buffer is needed. Vertex 0 gives (-1, -1),
// vertex 1 gives (1 * 4 - 1, -1) = (3, -1) and vertex 2 gives (-1, 2 * 2 - 1) = (-1, 3): one
// triangle large enough to cover the whole clip square.
constexpr const char* kKeptVertex =
    "#version 300 es\n"
    "void main() {\n"
    "    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
    "    gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";
// The mediump line matters to the name of the kept file: on a CPU rasteriser the text is rewritten
// before it is hashed, so kept() must rewrite it in the same way.
constexpr const char* kKeptFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform vec3 uColor;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(uColor, 1.0); }\n";

// The untouched bytes are decoded first, so a refusal further down can only come from the one
// thing that case changes.
TEST(ProgramBinaryFile, ReadsBackOnlyForTheSameDriverAndSourcesWhenWhole) {
    const ProgramBinary binary{0x875F, {1, 2, 3, 4, 5, 6, 7, 8}};
    const std::uint64_t sources = programSourcesHash("vertex", "fragment");
    const std::vector<std::uint8_t> good = encodeProgramBinary(binary, "Mesa\nllvmpipe\n", sources);
    const auto back = decodeProgramBinary(good, "Mesa\nllvmpipe\n", sources);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->format, binary.format);
    EXPECT_EQ(back->bytes, binary.bytes);

    const std::string driver = "Mesa\nllvmpipe\n";
    // Leaves the bytes alone, for the cases where only the driver or the sources asked for differ
    // from those encoded.
    const auto keep = [](std::vector<std::uint8_t>&) {};
    // The driver and sources here are what the decoder is told to expect. The file itself is
    // always encoded for the good pair.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        std::string driver;
        std::uint64_t sources;
    };
    // The XOR cases flip a bit, which changes the byte whatever it held, so they don't depend on
    // the exact encoding.
    const Case cases[] = {
        {"another driver", keep, "Mesa\nllvmpipe 2\n", sources},
        {"other sources", keep, driver, programSourcesHash("vertex", "other")},
        {"empty", [](auto& f) { f.clear(); }, driver, sources},
        {"cut short", [](auto& f) { f.pop_back(); }, driver, sources},
        {"a byte too many", [](auto& f) { f.push_back(0); }, driver, sources},
        {"a byte of the binary changed", [](auto& f) { f.back() ^= 0x10; }, driver, sources},
        {"another layout", [](auto& f) { f[4] ^= 0x01; }, driver, sources},
        {"not ours", [](auto& f) { f[0] = 'P'; }, driver, sources},
    };
    for (const Case& c : cases) {
        // Each case spoils its own copy. Working on the shared bytes would add one case's damage
        // to the next.
        std::vector<std::uint8_t> file = good;
        c.spoil(file);
        EXPECT_FALSE(decodeProgramBinary(file, c.driver, c.sources)) << c.what;
    }
}

// Both pairs join up to "abc", so a digest of the joined text alone would be equal for them. The
// boundary between the two sources has to count as well.
TEST(ProgramBinaryFile, TheDigestTellsWhichSourceTheTextIsIn) {
    EXPECT_NE(programSourcesHash("ab", "c"), programSourcesHash("a", "bc"));
    EXPECT_EQ(programSourcesHash("ab", "c"), programSourcesHash("ab", "c"));
}

// Gives each test a small offscreen window, an empty folder set as the place for binaries, and a
// vertex array to draw with. Tests that want no folder unset it themselves.
class ProgramBinaryGL : public ::testing::Test {
  protected:
    static constexpr int kSize = 8;

    void SetUp() override {
        WindowOptions options;
        options.offscreen = true;
        options.width = kSize;
        options.height = kSize;
        window_ = Window::open(options);
        // The skip returns from SetUp at once, before any GL call is made without a context. The
        // test body then doesn't run, but TearDown still does.
        if (!window_) GTEST_SKIP() << "no offscreen GL ES 3 context here";
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        // With no binary format on offer there is nothing to write or load, so the tests would
        // fail for a reason that isn't the code's.
        if (formats == 0) GTEST_SKIP() << "this GL hands out no program binaries";
        vao_ = GlVertexArray::create();
        ShaderProgram::keepBinariesIn(dir_.path());
    }
    void TearDown() override {
        // The folder is a static setting and would outlive this test, while dir_ goes away with
        // it. It is unset here so that later programs don't use a folder that is gone.
        ShaderProgram::keepBinariesIn({});
        vao_.reset();
    }

    /// Where the kept program's binary goes: named by the sources as this GL compiles them.
    [[nodiscard]] std::filesystem::path kept() const {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // The name must be hashed from the text that is really compiled. Hashing kKeptFragment as
        // written on a CPU rasteriser would give another name, and the tests would look for a file
        // that nobody wrote.
        const std::string fragment = renderer != nullptr && rasterisesOnCpu(renderer)
                                         ? withFullPrecision(kKeptFragment)
                                         : std::string(kKeptFragment);
        // Sixteen hex digits, ".bin" and the closing zero take 21 characters, so 24 are enough.
        char name[24];
        std::snprintf(name, sizeof name, "%016llx.bin",
                      static_cast<unsigned long long>(programSourcesHash(kKeptVertex, fragment)));
        return dir_.path() / name;
    }

    /// The colour the program fills the window with, given red through its uniform.
    Color drawnBy(ShaderProgram& program) {
        // The target, viewport, depth test and blending are all set here, so the pixel doesn't
        // depend on what was drawn before.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kSize, kSize);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // Cleared to blue, while the program paints red. A program that draws nothing leaves the
        // centre blue and fails the checks on r.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        program.use();
        program.set("uColor", Vec3(1, 0, 0));
        glBindVertexArray(vao_.id());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        return RenderTarget::readWindow(kSize, kSize).pixel(kSize / 2, kSize / 2);
    }

    // Members are destroyed in reverse order, so the window must stay declared before the vertex
    // array, which needs its context to be deleted.
    std::unique_ptr<Window> window_;
    test::TempDir dir_;
    GlVertexArray vao_;
};

TEST_F(ProgramBinaryGL, ALaterStartLoadsTheProgramAnEarlierOneKept) {
    ShaderProgram first(kKeptVertex, kKeptFragment);
    const Color compiled = drawnBy(first);
    EXPECT_FALSE(first.fromBinary());
    // The file has to be there before the second program is made. Without this check a failed
    // write would only show up later as a failed load.
    ASSERT_TRUE(std::filesystem::exists(kept()));

    // The count runs on across programs, so only its growth by one says anything about this load.
    const int loaded = ShaderProgram::loaded();
    ShaderProgram again(kKeptVertex, kKeptFragment);
    const Color fromFile = drawnBy(again);
    EXPECT_TRUE(again.fromBinary());
    EXPECT_EQ(ShaderProgram::loaded(), loaded + 1);
    EXPECT_GT(fromFile.r, 0.9f) << "the loaded program runs, its uniform included";
    EXPECT_LT(fromFile.b, 0.1f);
    // Exact equality is fair here: the same GL draws the same colour, once from the sources and
    // once from the binary.
    EXPECT_EQ(Vec4(fromFile), Vec4(compiled));
}

TEST_F(ProgramBinaryGL, ABadFileIsCompiledAnewAndReplaced) {
    {
        // Built without drawing, only to get a good file written. The block ends its life before
        // the bad files are tried.
        ShaderProgram keeper(kKeptVertex, kKeptFragment);
        keeper.build();
    }
    const std::string good = test::readFile(kept());
    const std::uint64_t sources = programSourcesHash(kKeptVertex, kKeptFragment);
    GLint format = 0;
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, &format);
    struct Case {
        const char* what;
        std::function<std::string()> file;
    };
    const Case cases[] = {
        {"damaged", [&] { return good.substr(0, good.size() / 2) + std::string(8, '\x5a'); }},
        {"made by another driver",
         [&] {
             const auto bytes =
                 encodeProgramBinary({static_cast<GLenum>(format), {1, 2, 3}}, "Old GL\n", sources);
             return std::string(bytes.begin(), bytes.end());
         }},
        // Whole and for this GL by its header, but nothing the GL can load.
        {"refused by the GL",
         [&] {
             std::string driver;
             for (const GLenum name :
                  std::array<GLenum, 4>{GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION})
                 driver += std::string(reinterpret_cast<const char*>(glGetString(name))) + '\n';
             const auto bytes = encodeProgramBinary(
                 {static_cast<GLenum>(format), std::vector<std::uint8_t>(64, 7)}, driver, sources);
             return std::string(bytes.begin(), bytes.end());
         }},
    };
    for (const Case& c : cases) {
        // Overwrites the good file that the case before left behind, so every case starts from its
        // own bad one.
        test::writeFile(kept(), c.file());
        ShaderProgram program(kKeptVertex, kKeptFragment);
        EXPECT_GT(drawnBy(program).r, 0.9f) << c.what;
        EXPECT_FALSE(program.fromBinary()) << c.what;
        // Made only after the first program has been built by drawing, so a binary found now must
        // be the one that build wrote over the bad file.
        ShaderProgram next(kKeptVertex, kKeptFragment);
        next.build();
        EXPECT_TRUE(next.fromBinary()) << c.what << ": the file was replaced with a good one";
    }
}

// The match is on whole identifiers. In "mediumpish", "my_mediump" and "mediump_x" the word is
// only a part of a longer name and stays, while a text that is nothing but the word is still
// replaced.
TEST(FullPrecision, EveryMediumpQualifierBecomesHighpAndNothingElseChanges) {
    const struct {
        const char* source;
        const char* full;
    } cases[] = {
        {"#version 300 es\nprecision mediump float;\nout vec4 c;\n",
         "#version 300 es\nprecision highp float;\nout vec4 c;\n"},
        {"uniform mediump sampler2DShadow s; in mediump vec2 v;",
         "uniform highp sampler2DShadow s; in highp vec2 v;"},
        {"mediump", "highp"},
        {"float mediumpish; vec2 my_mediump; // mediump_x",
         "float mediumpish; vec2 my_mediump; // mediump_x"},
        {"precision highp float;", "precision highp float;"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(withFullPrecision(c.source), c.full) << c.source;
}

TEST_F(ProgramBinaryGL, OnARasteriserOnTheCpuAMediumpProgramWorksInFullPrecision) {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (name == nullptr || !rasterisesOnCpu(name)) GTEST_SKIP() << "a GPU runs mediump as it likes";
    // Without a folder the program is compiled from its sources here, and no binary of it is
    // written.
    ShaderProgram::keepBinariesIn({});
    // 1000.1 is 1000 in a 16-bit float, whose steps near 1000 are halves.
    ShaderProgram program(kKeptVertex,
                          "#version 300 es\n"
                          "precision mediump float;\n"
                          "uniform vec3 uColor;\n"
                          "out vec4 fragColor;\n"
                          "void main() {\n"
                          "    float x = uColor.r * 1000.1;\n"
                          "    fragColor = vec4((x - 1000.0) * 5.0, 0.0, 0.0, 1.0);\n"
                          "}\n");
    // With red at 1, x is 1000.1 and (1000.1 - 1000) * 5 = 0.5. Rounded to 1000 in half precision,
    // the same sum would give 0, far outside the tolerance.
    EXPECT_NEAR(drawnBy(program).r, 0.5f, 0.02f);
}

TEST_F(ProgramBinaryGL, NothingIsKeptWithoutAFolder) {
    ShaderProgram::keepBinariesIn({});
    ShaderProgram program(kKeptVertex, kKeptFragment);
    EXPECT_GT(drawnBy(program).r, 0.9f);
    EXPECT_FALSE(program.fromBinary());
    // The folder from SetUp still exists, so this shows that unsetting it stops the writing.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

}  // namespace
}  // namespace ys
