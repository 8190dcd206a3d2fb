#include "tools/fxhost/measure/FullScreenCopy.h"

#include "BenchShaders.h"

#include <array>
#include <chrono>
#include <vector>

namespace fx::fxhost {
namespace {

GLuint Compile(GLenum stage, const char* text)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    glDeleteShader(shader);
    return 0;
}

GLuint Link(const char* vertexText, const char* fragmentText)
{
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexText);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentText);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

GLint GetInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// What one copy binds, put back on scope exit.
class SavedCopyState {
public:
    SavedCopyState()
        : program_(GetInt(GL_CURRENT_PROGRAM)), vertexArray_(GetInt(GL_VERTEX_ARRAY_BINDING)),
          drawFbo_(GetInt(GL_DRAW_FRAMEBUFFER_BINDING)), activeTexture_(GetInt(GL_ACTIVE_TEXTURE))
    {
        glGetIntegerv(GL_VIEWPORT, viewport_.data());
        glActiveTexture(GL_TEXTURE0);
        texture_ = GetInt(GL_TEXTURE_BINDING_2D);
    }
    ~SavedCopyState()
    {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glActiveTexture(static_cast<GLenum>(activeTexture_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo_));
        glBindVertexArray(static_cast<GLuint>(vertexArray_));
        glUseProgram(static_cast<GLuint>(program_));
    }
    SavedCopyState(const SavedCopyState&) = delete;
    SavedCopyState& operator=(const SavedCopyState&) = delete;

private:
    GLint program_, vertexArray_, drawFbo_, activeTexture_, texture_ = 0;
    std::array<GLint, 4> viewport_{};
};

} // namespace

std::unique_ptr<FullScreenCopy> FullScreenCopy::Create(FrameSize size, std::string& error)
{
    std::unique_ptr<FullScreenCopy> copy(new FullScreenCopy());
    // Mid grey: what the source holds does not change what a copy costs.
    const std::vector<std::uint8_t> grey(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4, 128);
    copy->source_ = host::GlTexture::CreateRgba8(size.width, size.height, grey);
    copy->target_ = host::GlFramebuffer::Create(size.width, size.height);
    copy->program_ = Link(glsl::bench_copy_vs, glsl::bench_copy_fs);
    glGenVertexArrays(1, &copy->vertexArray_);
    if (!copy->source_.Valid() || !copy->target_.Valid() || copy->program_ == 0 || copy->vertexArray_ == 0) {
        error = "the full-screen copy could not be set up";
        return nullptr;
    }
    return copy;
}

FullScreenCopy::~FullScreenCopy()
{
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vertexArray_);
}

double FullScreenCopy::TimeMs() const
{
    SavedCopyState saved;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_.Fbo());
    glViewport(0, 0, target_.Width(), target_.Height());
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "src"), 0);
    glBindTexture(GL_TEXTURE_2D, source_.Handle());
    glBindVertexArray(vertexArray_);
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace fx::fxhost
