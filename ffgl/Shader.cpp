/*
 * Takes a shared program from the cache and sets its uniforms with as few GL calls as possible. A
 * value passes a location lookup kept here, then a record shared by the program's users, and
 * reaches GL only if it differs. Without a program, each Set call does nothing.
 */
#include "ffgl/Shader.h"

#include <cstring>

namespace ffglex {

bool FFGLShader::Compile(const std::string& vertexText, const std::string& fragmentText)
{
    return Compile(vertexText, std::string(), fragmentText);
}

bool FFGLShader::Compile(const std::string& vertexText, const std::string& geometryText,
                         const std::string& fragmentText)
{
    // The old use is dropped first, so a failed compile leaves this object empty rather than on
    // its former program.
    FreeGLResources();
    ProgramStages stages;
    stages.vertex = vertexText;
    stages.geometry = geometryText;
    stages.fragment = fragmentText;
    stages.fragmentSourceNames = fragmentSourceNames_;
    const GLuint program = ProgramCache::Instance().Acquire(stages);
    if (!program)
        return false;
    program_ = program;
    // The context is kept because Release needs it to identify the program along with its name.
    context_ = fx::platform::CurrentGlContext();
    locations_.clear();
    values_ = ProgramCache::Instance().ValuesOf(context_, program_);
    return true;
}

void FFGLShader::FreeGLResources()
{
    if (program_)
        ProgramCache::Instance().Release(context_, program_);
    program_ = 0;
    context_ = nullptr;
    locations_.clear();
    values_.reset();
}

GLint FFGLShader::FindUniform(const char* name)
{
    if (!program_ || !name)
        return -1;
    auto found = locations_.find(name);
    if (found != locations_.end())
        return found->second;
    const GLint location = glGetUniformLocation(program_, name);
    // A result of -1 is stored too, so an undeclared name costs one GL query per build.
    locations_.emplace(name, location);
    return location;
}

namespace {

std::uint32_t Bits(float value)
{
    std::uint32_t bits = 0;
    // Copies the representation, not the number: 1.0f becomes 0x3F800000.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint32_t Bits(int value)
{
    return static_cast<std::uint32_t>(value);
}

} // namespace

GLint FFGLShader::ChangedUniform(const char* name, UniformKind kind, const UniformValues::Bits& bits)
{
    const GLint location = FindUniform(name);
    // The location is tested first, so -1 never enters the record. Change stores the new value at
    // once, so a caller given a location must write it to GL. Setting 0.5 twice in a row yields
    // the location, then -1.
    if (location < 0 || (values_ && !values_->Change(location, kind, bits)))
        return -1;
    return location;
}

// glProgramUniform writes to this program whichever program is current, so
// setting a uniform never disturbs the binding state.
void FFGLShader::Set(const char* name, float value)
{
    const GLint location = ChangedUniform(name, UniformKind::Float1, { Bits(value), 0, 0, 0 });
    if (location >= 0)
        glProgramUniform1f(program_, location, value);
}

void FFGLShader::Set(const char* name, float x, float y)
{
    const GLint location = ChangedUniform(name, UniformKind::Float2, { Bits(x), Bits(y), 0, 0 });
    if (location >= 0)
        glProgramUniform2f(program_, location, x, y);
}

void FFGLShader::Set(const char* name, float x, float y, float z, float w)
{
    const GLint location = ChangedUniform(name, UniformKind::Float4, { Bits(x), Bits(y), Bits(z), Bits(w) });
    if (location >= 0)
        glProgramUniform4f(program_, location, x, y, z, w);
}

void FFGLShader::Set(const char* name, int value)
{
    const GLint location = ChangedUniform(name, UniformKind::Int1, { Bits(value), 0, 0, 0 });
    if (location >= 0)
        glProgramUniform1i(program_, location, value);
}

} // namespace ffglex
