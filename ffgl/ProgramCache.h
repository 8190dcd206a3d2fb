// Process-wide cache of linked GL programs, keyed by the GL context and the
// exact stage texts, so that instances in one context share identical
// programs. The mutex guards only the list: compiling happens outside it.
#pragma once

#include "ffgl/UniformValues.h"
#include "platform/Platform.h"

#include <GL/glew.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ffglex {

struct ProgramStages {
    std::string vertex;
    std::string geometry; // empty when the program has none
    std::string fragment;
    // Names of the fragment text's source strings (#line), for its error
    // message; not part of what makes two programs the same.
    std::vector<std::string> fragmentSourceNames;
};

class ProgramCache {
public:
    static ProgramCache& Instance();

    // A linked program for the stages in the current context, shared when an
    // identical one exists; 0 on failure (the error went to debugger output).
    GLuint Acquire(const ProgramStages& stages);
    // Drops one use; the program is deleted with its last use.
    void Release(fx::platform::GlContextKey context, GLuint program);
    // The record of the values set on a program of the cache's; it lives as
    // long as the program and every holder of the pointer.
    std::shared_ptr<UniformValues> ValuesOf(fx::platform::GlContextKey context, GLuint program) const;

    // Observations for tests and diagnostics.
    size_t CompileCount() const;
    size_t EntryCount() const;
    int UseCount(fx::platform::GlContextKey context, GLuint program) const;

private:
    struct Entry {
        fx::platform::GlContextKey context;
        std::string key;
        GLuint program;
        int uses;
        std::shared_ptr<UniformValues> values;
    };

    static std::string MakeKey(const ProgramStages& stages);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    size_t compiles_ = 0;
};

// Compiles and links without touching the cache; 0 on failure.
GLuint BuildProgram(const ProgramStages& stages);

} // namespace ffglex
