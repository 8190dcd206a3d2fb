/*
 * Puts a recording step in front of each listed GL entry point and then passes the call on
 * unchanged. Two routes feed the same tally: thunks swapped into GLEW's function pointers by Start
 * and taken out by Stop, and exported GL 1.1 definitions that stay in place for the life of the
 * process. Both report to the counter that `active` points to, so calls made while it is null are
 * forwarded but not recorded. GLEW has to load its pointers before Start, which saves them as the
 * thunks' forwarding targets.
 */
#include "tests/glcalls/GlCallCount.h"

#include <GL/glew.h>

#include <dlfcn.h>

#include <cstdlib>

namespace fx::test {
namespace {

// Not owned: a counter must outlive its counting, so Stop has to run before it is destroyed. There
// is one slot and no lock, so a second Start takes the calls over from the first counter.
GlCallCount* active = nullptr;

void Tally(const char* name)
{
    // A null counter is the normal case outside Start and Stop, because the GL 1.1 definitions
    // below also catch the host's own calls.
    if (!active)
        return;
    active->Record(name);
}

template <typename Real>
Real NextDefinition(const char* name)
{
    // RTLD_NEXT searches the objects after this one. A default lookup could return the exported
    // function itself, which would then call itself without end.
    void* found = dlsym(RTLD_NEXT, name);
    if (!found)
        std::abort();
    return reinterpret_cast<Real>(found);
}

// A counting stand-in for one GLEW function pointer: `real` is what GLEW
// had loaded, `Call` counts and forwards.
template <typename Tag, typename Pointer>
struct Thunk;

// Splitting the pointer type gives Call the exact signature GLEW's pointer needs. Tag keeps entry
// points of equal type apart: AttachShader and DetachShader would otherwise share one `real`.
template <typename Tag, typename R, typename... A>
struct Thunk<Tag, R(GLAPIENTRY*)(A...)> {
    static inline R(GLAPIENTRY* real)(A...) = nullptr;
    static R GLAPIENTRY Call(A... args)
    {
        Tally(Tag::kName);
        return real(args...);
    }
};

// Every entry point above GL 1.1 that the plug-in imports.
#define FX_GLEW_ENTRY_POINTS(X) \
    X(ActiveTexture) X(AttachShader) X(BeginQuery) X(BindBuffer) X(BindFramebuffer) X(BindVertexArray) \
    X(BlendEquationSeparatei) X(BlendFuncSeparatei) X(BlitFramebuffer) X(BufferData) X(CheckFramebufferStatus) \
    X(ClearBufferfv) X(CompileShader) X(CreateProgram) X(CreateShader) X(DeleteBuffers) X(DeleteFramebuffers) \
    X(DeleteProgram) X(DeleteQueries) X(DeleteShader) X(DeleteVertexArrays) X(DetachShader) X(Disablei) \
    X(DrawArraysInstanced) X(DrawBuffers) X(EnableVertexAttribArray) X(Enablei) X(EndQuery) \
    X(FramebufferTexture2D) X(GenBuffers) X(GenFramebuffers) X(GenQueries) X(GenVertexArrays) \
    X(GetBooleani_v) X(GetFramebufferAttachmentParameteriv) X(GetIntegeri_v) X(GetProgramInfoLog) \
    X(GetProgramiv) X(GetQueryObjectiv) X(GetQueryObjectui64v) X(GetShaderInfoLog) X(GetShaderiv) \
    X(GetUniformLocation) X(IsEnabledi) X(IsProgram) X(LinkProgram) X(ProgramUniform1f) X(ProgramUniform1i) \
    X(ProgramUniform2f) X(ProgramUniform4f) X(QueryCounter) X(ShaderSource) X(Uniform1f) X(Uniform1i) \
    X(Uniform2f) X(Uniform4f) X(UseProgram) X(VertexAttribPointer)

#define FX_THUNK_TAG(name) \
    struct Tag##name { \
        static constexpr const char* kName = "gl" #name; \
    };
FX_GLEW_ENTRY_POINTS(FX_THUNK_TAG)
#undef FX_THUNK_TAG

template <typename Tag, typename Pointer>
void SwapIn(Pointer& pointer)
{
    using Counting = Thunk<Tag, Pointer>;
    // Start may run twice without a Stop. Saving Call as `real` then would make the thunk forward
    // to itself.
    if (pointer == &Counting::Call)
        return;
    Counting::real = pointer;
    // A function GLEW could not load stays null, so a test for its presence gives the same answer
    // as without counting.
    pointer = pointer ? &Counting::Call : nullptr;
}

template <typename Tag, typename Pointer>
void SwapOut(Pointer& pointer)
{
    using Counting = Thunk<Tag, Pointer>;
    // A pointer that was loaded again since Start no longer holds the thunk, and keeps its newer
    // value.
    if (pointer == &Counting::Call)
        pointer = Counting::real;
}

} // namespace

void GlCallCount::Start()
{
    calls_.clear();
    // The plug-in's glewInit loads the pointers again: swap them in now.
#define FX_SWAP_IN(name) SwapIn<Tag##name>(__glew##name);
    FX_GLEW_ENTRY_POINTS(FX_SWAP_IN)
#undef FX_SWAP_IN
    active = this;
}

void GlCallCount::Stop()
{
    // Only the recording ends here; the recorded calls stay readable until the next Start clears
    // them.
    active = nullptr;
#define FX_SWAP_OUT(name) SwapOut<Tag##name>(__glew##name);
    FX_GLEW_ENTRY_POINTS(FX_SWAP_OUT)
#undef FX_SWAP_OUT
}

void GlCallCount::Record(const char* name)
{
    // The size is read before the element is added, so the first call gets index 0.
    calls_.push_back({ name, calls_.size() });
}

std::map<std::string, int> GlCallCount::ByName() const
{
    std::map<std::string, int> counts;
    for (const GlCall& call : calls_)
        counts[call.name] += 1;
    return counts;
}

bool IsStateQuery(const std::string& name)
{
    // rfind with position 0 can match only at the start of the name. glGetError,
    // glGetUniformLocation and glIsEnabledi count as queries; glIsProgram does not.
    return name.rfind("glGet", 0) == 0 || name.rfind("glIsEnabled", 0) == 0;
}

} // namespace fx::test

// The GL 1.1 entry points, exported by this program so that they come before
// libOpenGL's in the lookup of the plug-in's imports; each counts and goes on
// to the next definition.
#define FX_COUNTED_DIRECT(result, name, parameters, arguments) \
    extern "C" __attribute__((visibility("default"))) result name parameters \
    { \
        static const auto real = fx::test::NextDefinition<result(*) parameters>(#name); \
        fx::test::Tally(#name); \
        return real arguments; \
    }

// Each function looks up its real definition once, on its first call, and keeps it in a local
// static.
FX_COUNTED_DIRECT(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
FX_COUNTED_DIRECT(void, glClear, (GLbitfield mask), (mask))
FX_COUNTED_DIRECT(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
FX_COUNTED_DIRECT(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
FX_COUNTED_DIRECT(void, glDisable, (GLenum capability), (capability))
FX_COUNTED_DIRECT(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
FX_COUNTED_DIRECT(void, glEnable, (GLenum capability), (capability))
FX_COUNTED_DIRECT(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
FX_COUNTED_DIRECT(void, glGetBooleanv, (GLenum name, GLboolean* data), (name, data))
FX_COUNTED_DIRECT(GLenum, glGetError, (), ())
FX_COUNTED_DIRECT(void, glGetFloatv, (GLenum name, GLfloat* data), (name, data))
FX_COUNTED_DIRECT(void, glGetIntegerv, (GLenum name, GLint* data), (name, data))
FX_COUNTED_DIRECT(GLboolean, glIsEnabled, (GLenum capability), (capability))
FX_COUNTED_DIRECT(void, glTexImage2D,
    (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format,
        GLenum type, const void* pixels),
    (target, level, internalFormat, width, height, border, format, type, pixels))
FX_COUNTED_DIRECT(void, glTexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value))
FX_COUNTED_DIRECT(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
