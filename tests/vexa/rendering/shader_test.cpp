/*
 * Exercises the shader and program wrappers against OpenGL, mostly through the test::GLTest
 * fixture from the support code. It covers the text form of ShaderType values, the checks on stage
 * files before any stage is made, and compile and link failures raised with exactly the driver's
 * info log. It also covers how uniforms are registered and written, and the per-thread default and
 * sprite programs. Errors are caught with test::raisedMessage, which turns a raised failure into
 * its message so it can be compared as a string.
 */
#include "vexa/rendering/shader.h"
#include "vexa/rendering/shaderprogram.h"
#include "vexa/rendering/spritebatch.h"

#include "support/glcontext.h"
#include "support/raised.h"

#include "platform/failure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vexa;
using namespace vexa::rendering;
using namespace vexa::gl;

namespace {

// Adds nothing of its own; it only lets the context-dependent tests share test::GLTest's setup.
class ShaderTest : public test::GLTest {};

// Reads an undeclared name, so compilation fails and the driver writes an info log for the tests
// to compare.
const char* const brokenFragment = "#version 330\nout vec4 color;\nvoid main() { color = undefinedThing; }\n";

// Stages that compile but do not link: the fragment stage calls a function no stage defines.
const char* const plainVertex = "#version 330\nvoid main() { gl_Position = vec4(0); }\n";
// The prototype lets the stage compile; only the linker finds that no body exists.
const char* const fragmentCallingNowhere =
    "#version 330\nout vec4 color;\nvec4 nowhere();\nvoid main() { color = nowhere(); }\n";

} // namespace

// Named enumerators print as their own names; any other value, such as 7 or 255, prints as a cast
// with its number.
TEST(ShaderTypeText, NamesMembersAndCastsOtherValues) {
    EXPECT_EQ(toString(ShaderType::Vertex), "Vertex");
    EXPECT_EQ(toString(ShaderType::TessControl), "TessControl");
    EXPECT_EQ(toString(ShaderType::TessEvaluation), "TessEvaluation");
    EXPECT_EQ(toString(ShaderType::Geometry), "Geometry");
    EXPECT_EQ(toString(ShaderType::Fragment), "Fragment");
    EXPECT_EQ(toString(ShaderType(7)), "cast(ShaderType)7");
    EXPECT_EQ(toString(ShaderType(255)), "cast(ShaderType)255");
}

// Read before any stage is made, so no context is needed.
TEST(ShaderFiles, OnlyRegularFilesAreRead) {
    // /dev/zero is a device and /tmp a directory; neither is a regular file, so both are refused
    // with the same message.
    for (const std::string path : {"/dev/zero", "/tmp"}) {
        EXPECT_EQ(test::raisedMessage([&] { ShaderProgram::fromVertexFragmentFiles(path, path); }),
                  "Could not read file " + path + ": not a regular file");
    }
    // A path that does not exist fails at opening instead, with a different message.
    EXPECT_EQ(test::raisedMessage([] { ShaderProgram::fromVertexFragmentFiles("/no/such/shader", "/no/such/shader"); }),
              "Could not open shader file /no/such/shader");
}

// The expected text is taken from this driver at run time rather than written out, so the
// comparison holds on any implementation.
TEST_F(ShaderTest, CompileFailureRaisesExactlyTheInfoLog) {
    // The log OpenGL gives for the same source, read straight.
    GLuint probe = glCreateShader(GL_FRAGMENT_SHADER);
    GLint length = GLint(std::strlen(brokenFragment));
    glShaderSource(probe, 1, &brokenFragment, &length);
    glCompileShader(probe);
    GLint logLength = 0;
    glGetShaderiv(probe, GL_INFO_LOG_LENGTH, &logLength);
    // GL_INFO_LOG_LENGTH counts the terminating null, so a value of 1 would mean an empty log.
    ASSERT_GT(logLength, 1);
    // Sized one below the reported length, so the null GL writes lands in std::string's own
    // terminator and the compared text has no trailing null.
    std::string expected(size_t(logLength - 1), '\0');
    glGetShaderInfoLog(probe, logLength, nullptr, expected.data());
    glDeleteShader(probe);

    Shader shader;
    // Loading succeeds and the stage is valid; the compile error only appears at attach.
    shader.load(ShaderType::Fragment, brokenFragment);
    EXPECT_TRUE(shader.valid());
    ShaderProgram program;
    EXPECT_EQ(test::raisedMessage([&] { program.attach(shader); }), expected);
    // After the failed attach the stage stays uncompiled and the program has no stages attached.
    EXPECT_FALSE(shader.compiled);
    GLint attached = -1;
    glGetProgramiv(program.id(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 0);
    // A later compile tries again and fails the same way.
    EXPECT_EQ(test::raisedMessage([&] { shader.compile(); }), expected);
}

TEST_F(ShaderTest, LoadRefusesUnknownTypesAndTessellationWithoutTheExtension) {
    Shader unknown;
    EXPECT_EQ(test::raisedMessage([&] { unknown.load(ShaderType(7), "x"); }),
              "ShaderType cast(ShaderType)7 is not defined!");
    // The refused load still keeps the source text but leaves no valid stage.
    EXPECT_FALSE(unknown.valid());
    EXPECT_EQ(unknown.content, "x");

    // Which branch runs depends on the driver: with the extension both stages load, without it
    // each is refused by GL stage name.
    bool tessellation = hasExtension("GL_ARB_tessellation_shader");
    struct Case {
        ShaderType type;
        const char* refusal;
    };
    const Case cases[] = {
        {ShaderType::TessControl, "Tried to create a TESS_CONTROL_SHADER without GL_ARB_tessellation_shader "
                                  "extension being available"},
        {ShaderType::TessEvaluation, "Tried to create a TESS_EVALUATION_SHADER without GL_ARB_tessellation_shader "
                                     "extension being available"},
    };
    for (const Case& c : cases) {
        Shader shader;
        if (tessellation) {
            EXPECT_TRUE(shader.load(c.type, "#version 400\n"));
            EXPECT_TRUE(shader.valid());
        } else {
            EXPECT_EQ(test::raisedMessage([&] { shader.load(c.type, "#version 400\n"); }), c.refusal);
            EXPECT_FALSE(shader.valid());
        }
    }
}

// Both stages compile alone, so only the link can fail; the raised text must equal the program log
// read back afterwards.
TEST_F(ShaderTest, FailedLinkRaisesTheLinkerLogInsteadOfPassing) {
    Shader vertex, fragment;
    vertex.load(ShaderType::Vertex, plainVertex);
    fragment.load(ShaderType::Fragment, fragmentCallingNowhere);
    ShaderProgram program;
    program.attach(vertex);
    program.attach(fragment);
    std::string failure = test::raisedMessage([&] { program.link(); });
    GLint status = GL_TRUE;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &status);
    // Confirms the link really failed, so the raise cannot have come from somewhere else.
    ASSERT_EQ(status, GL_FALSE);
    std::string expected = infoLog(program.id(), glGetProgramiv, glGetProgramInfoLog);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(failure, expected);
}

TEST_F(ShaderTest, UniformsAreSetOnlyThroughRegisteredNames) {
    ShaderProgram& program = *ShaderProgram::defaultShader();
    program.bind();
    // "tex" is a uniform of the program, but this new program never registered it.
    ShaderProgram fresh = test::linkedProgram();
    // set looks only at names this program registered, so it raises for tex even though the linked
    // program has that uniform.
    EXPECT_EQ(test::raisedMessage([&] { fresh.set("tex", 1); }), "Uniform 'tex' is not defined!");
    EXPECT_EQ(test::raisedMessage([&] { fresh.set("nothing", platform::vec2{}); }),
              "Uniform 'nothing' is not defined!");

    // A name the program lacks is cached as −1 and setting it changes nothing.
    EXPECT_EQ(fresh.registerUniform("absent"), -1);
    // A missing name is cached, so registering it again returns the same −1.
    EXPECT_EQ(fresh.registerUniform("absent"), -1);
    fresh.set("absent", 3);
    // OpenGL silently ignores uniform writes to location −1, so no GL error follows.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);

    int tex = fresh.registerUniform("tex");
    EXPECT_GE(tex, 0);
    fresh.set("tex", 5);
    GLint value = -1;
    glGetUniformiv(fresh.id(), tex, &value);
    EXPECT_EQ(value, 5);
}

// set writes its cached location into whichever program is current, not necessarily its own.
TEST_F(ShaderTest, SetWritesIntoTheCurrentProgram) {
    ShaderProgram& defaults = *ShaderProgram::defaultShader();
    ShaderProgram other = test::linkedProgram();
    int tex = other.registerUniform("tex");
    // The readbacks only mean something if tex has the same location in both programs.
    ASSERT_EQ(tex, defaults.registerUniform("tex"));
    defaults.bind();
    other.set("tex", 2); // lands in the default program, which is current
    GLint value = -1;
    glGetUniformiv(defaults.id(), tex, &value);
    EXPECT_EQ(value, 2);
    glGetUniformiv(other.id(), tex, &value);
    // The other program keeps 0, the value GL gives uniforms at link.
    EXPECT_EQ(value, 0);
    // Puts tex in the shared default program back to 0, the value
    // DefaultProgramIsCurrentWithItsUniformsRegistered expects.
    defaults.set("tex", 0);
}

TEST_F(ShaderTest, MatricesAreUploadedTransposedSoRowsArriveAsRows) {
    ShaderProgram& program = *ShaderProgram::defaultShader();
    program.bind();
    platform::mat4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = float(r * 10 + c);
    program.set("transform", m);
    GLfloat stored[16] = {};
    glGetUniformfv(program.id(), program.registerUniform("transform"), stored);
    // OpenGL keeps matrices column by column: element [row][column] sits at column * 4 + row.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(stored[c * 4 + r], m[r][c]) << r << ", " << c;
}

TEST_F(ShaderTest, DefaultProgramIsCurrentWithItsUniformsRegistered) {
    // load builds the default program and leaves it current, which the checks below confirm.
    ShaderProgram::load();
    ShaderProgram* program = ShaderProgram::defaultShader();
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->valid());
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), program->id());
    GLint tex = -1;
    glGetUniformiv(program->id(), program->registerUniform("tex"), &tex);
    EXPECT_EQ(tex, 0);
    EXPECT_NO_THROW(program->set("transform", platform::mat4::identity()));
    EXPECT_NO_THROW(program->set("projection", platform::mat4::identity()));
    // Pins the lengths of the built-in sources, so any edit to them fails here.
    EXPECT_EQ(std::string(ShaderProgram::defaultVertexSource).size(), 262u);
    EXPECT_EQ(std::string(ShaderProgram::defaultFragmentSource).size(), 161u);
}

// Rebuilding hands out a new program, but a pointer taken before must keep its GL id and stay
// valid, bindable and settable.
TEST_F(ShaderTest, RebuildingAPerThreadProgramKeepsTheOneTakenBefore) {
    struct Case {
        const char* name;
        ShaderProgram* (*current)();
        void (*rebuild)();
    };
    const Case cases[] = {
        {"default program", ShaderProgram::defaultShader, ShaderProgram::load},
        {"sprite program", SpriteBatchBase::spriteShader, SpriteBatchBase::load},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the program first when this thread has none, so before is never null.
        if (!c.current())
            c.rebuild();
        ShaderProgram* before = c.current();
        GLuint id = before->id();
        // A second window, or a second load of the sprite program; a freed
        // program shows here under AddressSanitizer.
        c.rebuild();
        ASSERT_NE(c.current(), before);
        EXPECT_EQ(before->id(), id);
        EXPECT_TRUE(before->valid());
        before->bind();
        EXPECT_NO_THROW(before->set("transform", platform::mat4::identity()));
    }
}
