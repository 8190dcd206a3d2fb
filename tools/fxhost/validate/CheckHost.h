// The host a check plays, in the process that runs it: the loaded plug-in,
// its survey, a GL context made on first use, the synthetic inputs it
// takes, and the calls every check makes (an instance, a frame, a GL error
// looked for). A check says where it is (At), so that a crash report names
// the frame too, and fails through Fail, which unwinds the check: instances
// in scope are de-instantiated on the way out.
#pragma once

#include "tools/fxhost/media/InputFrames.h"
#include "tools/fxhost/media/InputPlan.h"
#include "tools/fxhost/parameters/PluginSurvey.h"
#include "tools/fxhost/session/LoadedPlugin.h"
#include "tools/fxhost/validate/ValidateSettings.h"

#include "host/GlContext.h"
#include "host/GlTestKit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fx::fxhost {

// Thrown by CheckHost::Fail; the runner turns it into the check's verdict.
struct CheckFailure {
    std::string request; // "request 17 (PROCESS_OPENGL)", or what the host was doing
    std::string where;   // "frame 3 at 160x90"
    std::string detail;
};

// "request 17 (PROCESS_OPENGL)", "request 8 (SET_PARAMETER) for parameter 2".
std::string RequestText(FFUInt32 code, FFUInt32 parameter);
// The same with no parameter named, for a request sent without a record.
std::string RequestText(FFUInt32 code);

class CheckHost {
public:
    CheckHost(const LoadedPlugin& loaded, const ValidateSettings& settings);
    ~CheckHost();
    CheckHost(const CheckHost&) = delete;
    CheckHost& operator=(const CheckHost&) = delete;

    const host::HostPlugin& Plugin() const { return loaded_.Plugin(); }
    const LoadedPlugin& Loaded() const { return loaded_; }
    const ValidateSettings& Settings() const { return settings_; }
    std::mt19937& Random() { return random_; }
    // `atDefault` at strictness 5, in proportion to the strictness, at least 1.
    int Scaled(int atDefault) const;

    // The parameter table as read without an instance, asked once.
    const PluginSurvey& Survey();
    const InputPlan& Inputs() const { return plan_; }

    // The context the checks draw in, made and made current on first use.
    host::GlContext& Context();
    bool HasContext() const { return context_ != nullptr; }

    void At(const std::string& where);
    const std::string& Where() const { return where_; }
    [[noreturn]] void Fail(const std::string& request, const std::string& detail);
    void Note(const std::string& note) { notes_.push_back(note); }
    const std::vector<std::string>& Notes() const { return notes_; }

    // An instance with a viewport of `size` at (x, y), introduced to the
    // host; the check fails when the plug-in refuses.
    FFInstanceID Instantiate(FrameSize size, int x = 0, int y = 0);
    void Deinstantiate(FFInstanceID instance);

    // The pictures of frame `frame` at `size` as input textures, as many as
    // the plug-in takes.
    std::vector<host::GlTexture> InputTextures(FrameSize size, int frame);
    std::vector<const FFGLTextureStruct*> Describe(const std::vector<host::GlTexture>& textures,
        std::vector<FFGLTextureStruct>& storage) const;

    // One host frame into framebuffer `fbo` with `viewport` bound: the
    // clock, the tempo, the process request. The check fails on a refusal.
    void Process(FFInstanceID instance, GLuint fbo, const FFGLViewportStruct& viewport,
        const std::vector<host::GlTexture>& inputs, double seconds);
    // The same into all of `output`, cleared first, read back as RGBA8.
    std::vector<std::uint8_t> Render(FFInstanceID instance, const host::GlFramebuffer& output, int frame,
        double seconds);

    // Fails when a GL error waits after `request`; the queue is emptied.
    void ExpectNoGlError(const std::string& request);

private:
    const LoadedPlugin& loaded_;
    ValidateSettings settings_;
    std::mt19937 random_;
    std::unique_ptr<PluginSurvey> survey_;
    InputPlan plan_;
    std::unique_ptr<host::GlContext> context_;
    std::map<std::pair<int, int>, std::vector<std::unique_ptr<InputFrames>>> inputs_; // by size
    std::string where_ = "before the first frame";
    std::vector<std::string> notes_;
};

// An instance for the length of a scope, de-instantiated however the check
// ends (its context current).
class ScopedInstance {
public:
    ScopedInstance(CheckHost& host, FrameSize size, int x = 0, int y = 0)
        : host_(host), instance_(host.Instantiate(size, x, y)) {}
    ~ScopedInstance()
    {
        if (instance_)
            host_.Plugin().DeinstantiateGl(instance_);
    }
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;

    FFInstanceID Id() const { return instance_; }
    operator FFInstanceID() const { return instance_; }
    // De-instantiates now; the check fails when the plug-in refuses.
    void Remove()
    {
        const FFInstanceID instance = instance_;
        instance_ = nullptr;
        host_.Deinstantiate(instance);
    }

private:
    CheckHost& host_;
    FFInstanceID instance_;
};

FFGLViewportStruct ViewportOf(FrameSize size, int x = 0, int y = 0);

} // namespace fx::fxhost
