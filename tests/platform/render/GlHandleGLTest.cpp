// GL object handles against a real context: each object is deleted once, by its last owner.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/GlHandle.h"
#include "platform/window/Window.h"

namespace ys {
namespace {

// How to make a fresh name a real object (GL counts some names as objects only once bound),
// and how to ask GL whether it still is one.
struct BufferKind {
    using Handle = GlBuffer;
    static Handle make() {
        Handle h = Handle::create();
        // The bind is what turns the name into a buffer object; without it glIsBuffer is false and
        // the first alive check in a test would fail.
        glBindBuffer(GL_ARRAY_BUFFER, h.id());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return h;
    }
    static bool alive(GLuint id) { return glIsBuffer(id) == GL_TRUE; }
};
struct VertexArrayKind {
    using Handle = GlVertexArray;
    static Handle make() {
        Handle h = Handle::create();
        glBindVertexArray(h.id());
        glBindVertexArray(0);
        return h;
    }
    static bool alive(GLuint id) { return glIsVertexArray(id) == GL_TRUE; }
};
struct TextureKind {
    using Handle = GlTexture;
    static Handle make() {
        Handle h = Handle::create();
        // The first bind also fixes the texture's target for its lifetime, here GL_TEXTURE_2D.
        glBindTexture(GL_TEXTURE_2D, h.id());
        glBindTexture(GL_TEXTURE_2D, 0);
        return h;
    }
    static bool alive(GLuint id) { return glIsTexture(id) == GL_TRUE; }
};
struct FramebufferKind {
    using Handle = GlFramebuffer;
    static Handle make() {
        Handle h = Handle::create();
        glBindFramebuffer(GL_FRAMEBUFFER, h.id());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return h;
    }
    static bool alive(GLuint id) { return glIsFramebuffer(id) == GL_TRUE; }
};
struct RenderbufferKind {
    using Handle = GlRenderbuffer;
    static Handle make() {
        Handle h = Handle::create();
        glBindRenderbuffer(GL_RENDERBUFFER, h.id());
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return h;
    }
    static bool alive(GLuint id) { return glIsRenderbuffer(id) == GL_TRUE; }
};
struct ProgramKind {
    using Handle = GlProgram;
    // A program is an object from its creation, so nothing is bound. It is never made current
    // either: GL puts off deleting a program in use, and glIsProgram would still say true after
    // the handle let go.
    static Handle make() { return Handle::create(); }
    static bool alive(GLuint id) { return glIsProgram(id) == GL_TRUE; }
};
struct ShaderKind {
    using Handle = GlShader;
    // A shader needs its stage at creation; which one does not matter here, as it is never
    // compiled. Nor is it attached to a program, which would put off its deletion.
    static Handle make() { return Handle::create(GL_FRAGMENT_SHADER); }
    static bool alive(GLuint id) { return glIsShader(id) == GL_TRUE; }
};

// Runs every test below once per kind. Kind supplies the Handle type, make() for a live object and
// alive() to ask GL about an id; a new kind needs those three and a place in Kinds.
template <typename Kind>
class GlHandleGL : public ::testing::Test {
  protected:
    // GL calls need a current context, so each test opens a small window of its own. Where none
    // can be had the test is skipped, and its body does not run.
    void SetUp() override {
        WindowOptions options;
        options.offscreen = true;
        options.width = 64;
        options.height = 64;
        window_ = Window::open(options);
        if (!window_) GTEST_SKIP() << "no offscreen GL ES 3 context here";
    }
    // Runs after the test body, when its local handles are already destroyed, so a GL error raised
    // by their deletes is caught too. It also runs after a skip, when there is no context to ask:
    // hence the check of window_.
    void TearDown() override {
        if (window_) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }

  private:
    // Held by the fixture and not by the test body, so the context outlives every handle a test
    // makes.
    std::unique_ptr<Window> window_;
};

using Kinds = ::testing::Types<BufferKind, VertexArrayKind, TextureKind, FramebufferKind, RenderbufferKind,
                               ProgramKind, ShaderKind>;
TYPED_TEST_SUITE(GlHandleGL, Kinds);

TYPED_TEST(GlHandleGL, GoingOutOfScopeDeletesTheObjectAndNothingElse) {
    // Kept outside the block, because the handle is gone by the time GL is asked about its object.
    GLuint id = 0;
    {
        const typename TypeParam::Handle handle = TypeParam::make();
        id = handle.id();
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(TypeParam::alive(id));
    }
    EXPECT_FALSE(TypeParam::alive(id));

    // Reset twice, with a new object made in between that GL may give the freed name to:
    // the second reset must not take it.
    typename TypeParam::Handle first = TypeParam::make();
    first.reset();
    EXPECT_FALSE(first);
    const typename TypeParam::Handle second = TypeParam::make();
    first.reset();
    EXPECT_TRUE(TypeParam::alive(second.id()));
}

// Follows one id through two moves, from source to moved to a handle on the heap. The object must
// live until the last of them is destroyed.
TYPED_TEST(GlHandleGL, MovingHandsTheObjectOverAndLeavesTheSourceEmpty) {
    typename TypeParam::Handle source = TypeParam::make();
    const GLuint id = source.id();
    // On the heap, so that the test picks the moment the last owner dies.
    std::unique_ptr<typename TypeParam::Handle> target;
    {
        typename TypeParam::Handle moved = std::move(source);
        EXPECT_EQ(source.id(), 0u);  // NOLINT(bugprone-use-after-move): the empty state is the point
        EXPECT_EQ(moved.id(), id);
        target = std::make_unique<typename TypeParam::Handle>(std::move(moved));
    }
    EXPECT_TRUE(TypeParam::alive(id)) << "the emptied handles deleted nothing";
    // This is the unique_ptr's reset, not the handle's: it destroys the handle, whose destructor
    // must delete the object.
    target.reset();
    EXPECT_FALSE(TypeParam::alive(id));
}

// The target's old object must go at the assignment itself, while both handles are still in scope,
// and the object moved in must survive it.
TYPED_TEST(GlHandleGL, MoveAssigningDeletesWhatTheTargetHeld) {
    typename TypeParam::Handle kept = TypeParam::make();
    typename TypeParam::Handle replaced = TypeParam::make();
    const GLuint keptId = kept.id();
    const GLuint replacedId = replaced.id();
    replaced = std::move(kept);
    EXPECT_FALSE(TypeParam::alive(replacedId));
    EXPECT_EQ(replaced.id(), keptId);
    EXPECT_TRUE(TypeParam::alive(keptId));
    // Were kept still to hold the id, both destructors at the end of the test would delete the
    // same object.
    EXPECT_FALSE(kept);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace ys
