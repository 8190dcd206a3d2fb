/*
 * Builds GL programs from shader text and shares them between users with identical text in the
 * same GL context. Acquire returns a live match with one more use, or builds and stores a new
 * program; Release drops a use and deletes the program with the last one, so each successful
 * Acquire needs one Release. The mutex guards the entries and the compile count, and is not held
 * while shaders compile.
 */
#include "ffgl/ProgramCache.h"

#include "ffgl/CompileLog.h"

#include <algorithm>

namespace ffglex {
namespace {

std::string InfoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length includes the NUL. At least one byte is allocated, so a length of 0 gives a
    // single NUL, which the resize below cuts to an empty string.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

const char* ErrorPrefix(GLenum stage)
{
    switch (stage) {
    case GL_VERTEX_SHADER:
        return "Vertex Shader error: ";
    case GL_GEOMETRY_SHADER:
        return "Geometry Shader error: ";
    // Also serves link failures, which BuildProgram reports under the fragment stage.
    default:
        return "Fragment Shader error: ";
    }
}

GLuint CompileStage(GLenum stage, const std::string& text, const std::vector<std::string>& sourceNames)
{
    const GLuint shader = glCreateShader(stage);
    if (!shader)
        return 0;
    const char* source = text.c_str();
    // Null lengths make GL read up to the terminating NUL that c_str provides.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log belongs to the shader object, so it is read before the deletion.
        fx::platform::DebugOutput(std::string(ErrorPrefix(stage)) + NameSourceStrings(InfoLog(shader, false), sourceNames));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GLuint BuildProgram(const ProgramStages& stages)
{
    // Vertex and fragment text are required; an empty geometry stage is simply skipped in the loop
    // below.
    if (stages.vertex.empty() || stages.fragment.empty())
        return 0;
    struct StageText {
        GLenum type;
        const std::string* text;
        std::vector<std::string> sourceNames;
    };
    const StageText order[] = { { GL_VERTEX_SHADER, &stages.vertex, {} },
                                { GL_GEOMETRY_SHADER, &stages.geometry, {} },
                                { GL_FRAGMENT_SHADER, &stages.fragment, stages.fragmentSourceNames } };
    std::vector<GLuint> shaders;
    // Captures the vector by reference, so at each exit it deletes the shaders compiled up to
    // then.
    auto deleteShaders = [&shaders] {
        for (GLuint shader : shaders)
            glDeleteShader(shader);
    };
    for (const StageText& stage : order) {
        if (stage.text->empty())
            continue;
        const GLuint shader = CompileStage(stage.type, *stage.text, stage.sourceNames);
        if (!shader) {
            deleteShaders();
            return 0;
        }
        shaders.push_back(shader);
    }
    const GLuint program = glCreateProgram();
    if (!program) {
        deleteShaders();
        return 0;
    }
    for (GLuint shader : shaders)
        glAttachShader(program, shader);
    glLinkProgram(program);
    // A shader deleted while attached lives on until it is detached. Detaching first lets the
    // deletion take effect at once, and the linked program no longer needs the shaders.
    for (GLuint shader : shaders)
        glDetachShader(program, shader);
    deleteShaders();
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        fx::platform::DebugOutput(std::string(ErrorPrefix(GL_FRAGMENT_SHADER)) + InfoLog(program, true));
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

ProgramCache& ProgramCache::Instance()
{
    static ProgramCache cache;
    return cache;
}

// The separator keeps stage boundaries distinct: without it, vertex "a" with geometry "bc" would
// give the same key as "ab" with "c". Source names are left out, so stages that differ only in
// those share a program.
std::string ProgramCache::MakeKey(const ProgramStages& stages)
{
    std::string key;
    key.reserve(stages.vertex.size() + stages.geometry.size() + stages.fragment.size() + 3);
    key += stages.vertex;
    key += '\x01';
    key += stages.geometry;
    key += '\x01';
    key += stages.fragment;
    key += '\x01';
    return key;
}

GLuint ProgramCache::Acquire(const ProgramStages& stages)
{
    if (stages.vertex.empty())
        return 0;
    // Program names belong to a context, so equal text used under two unrelated contexts gets an
    // entry for each.
    const fx::platform::GlContextKey context = fx::platform::CurrentGlContext();
    std::string key = MakeKey(stages);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Entry& entry : entries_) {
            // glIsProgram comes last, so it asks only about names from the current context, and it
            // passes over entries whose program no longer exists.
            if (entry.context == context && entry.key == key && glIsProgram(entry.program)) {
                ++entry.uses;
                return entry.program;
            }
        }
    }
    // Compiling can be slow, so other threads may use the cache meanwhile. A context is current on
    // one thread at a time, so another thread cannot add this context's entry in the gap.
    const GLuint program = BuildProgram(stages);
    if (!program)
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts successful builds only; a failed one has returned above and is tried again on the
    // next request.
    ++compiles_;
    // Starts with one use, the caller's, and with its own empty-handed set of values for later
    // users to share.
    entries_.push_back(Entry{ context, std::move(key), program, 1, std::make_shared<UniformValues>() });
    return program;
}

// The GL calls at the end act on the current context, so the given context has to be current here.
void ProgramCache::Release(fx::platform::GlContextKey context, GLuint program)
{
    if (!program)
        return;
    bool deleteIt = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
            return entry.context == context && entry.program == program;
        });
        if (it == entries_.end())
            return;
        // After two Acquires the count is 2: the first Release leaves 1 and keeps the program, the
        // second reaches 0 and removes the entry.
        if (--it->uses <= 0) {
            entries_.erase(it);
            deleteIt = true;
        }
    }
    if (deleteIt && glIsProgram(program))
        glDeleteProgram(program);
}

// Sharing ownership keeps the values alive for a holder even after Release erases the entry.
std::shared_ptr<UniformValues> ProgramCache::ValuesOf(fx::platform::GlContextKey context, GLuint program) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& entry : entries_)
        if (entry.context == context && entry.program == program)
            return entry.values;
    return nullptr;
}

size_t ProgramCache::CompileCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Never goes down: after two builds and one final release this is 2 while EntryCount is 1.
    return compiles_;
}

size_t ProgramCache::EntryCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

int ProgramCache::UseCount(fx::platform::GlContextKey context, GLuint program) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& entry : entries_)
        if (entry.context == context && entry.program == program)
            return entry.uses;
    return 0;
}

} // namespace ffglex
