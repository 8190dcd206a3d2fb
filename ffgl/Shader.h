// A GL program built through the process-wide program cache, with a cache
// of the uniform locations looked up on it. Destruction makes no GL call:
// FreeGLResources must run while the context is current.
#pragma once

#include "ffgl/ProgramCache.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ffglex {

class FFGLShader {
public:
    FFGLShader() = default;
    ~FFGLShader() = default;
    FFGLShader(const FFGLShader&) = delete;
    FFGLShader& operator=(const FFGLShader&) = delete;

    bool Compile(const std::string& vertexText, const std::string& fragmentText);
    bool Compile(const std::string& vertexText, const std::string& geometryText, const std::string& fragmentText);
    void FreeGLResources();
    // Names of the fragment text's source strings (#line), used in the
    // message of a fragment stage that does not compile.
    void SetFragmentSourceNames(std::vector<std::string> names) { fragmentSourceNames_ = std::move(names); }

    bool IsReady() const { return program_ != 0; }
    GLuint GetGLID() const { return program_; }

    // -1 for a name the program does not declare; setters skip those, and
    // a value the program holds already.
    GLint FindUniform(const char* name);
    void Set(const char* name, float value);
    void Set(const char* name, float x, float y);
    void Set(const char* name, float x, float y, float z, float w);
    void Set(const char* name, int value);
    // Binds a sampler uniform to a texture unit.
    void SetSampler(const char* name, int unit) { Set(name, unit); }

private:
    // The uniform at `name` when it is declared and holds something else.
    GLint ChangedUniform(const char* name, UniformKind kind, const UniformValues::Bits& bits);

    GLuint program_ = 0;
    fx::platform::GlContextKey context_ = nullptr;
    std::unordered_map<std::string, GLint> locations_;
    std::vector<std::string> fragmentSourceNames_;
    std::shared_ptr<UniformValues> values_;
};

} // namespace ffglex
