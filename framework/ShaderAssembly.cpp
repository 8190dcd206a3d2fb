#include "ShaderAssembly.h"

#include "FrameworkShaders.h"
#include "ffgl/CompileLog.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

namespace fx {
namespace {

// Declarations the wrapper main relies on; the leading newline ends the last
// define, which carries none of its own.
const char kFrameworkPrelude[] =
    "\nvec2 fxUV;"
    "\nvec2 fxUV0;"
    "\nuniform sampler2D revealField;"
    "\nuniform sampler2D inertiaField;"
    "\nuniform float fxInertiaPre;\n";

const char kPrePrelude[] =
    "#define FX_PRE 1\n"
    "vec2 fxUV;\n"
    "vec2 fxUV0;\n"
    "uniform sampler2D revealField;\n";

const char kStatePrelude[] =
    "#define FX_STATE 1\n"
    "vec2 fxUV;\n"
    "vec2 fxUV0;\n"
    "uniform sampler2D revealField;\n";

// The pre-pass target is half float: keep values inside its range.
const char kPreMain[] =
    "\nvoid main() { fragColor = clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), vec4( 65000.0 ) ); }\n";

// State is memory (trails, echoes, growth): never negative.
const char kStateMain[] =
    "\nvoid main() { fragColor = clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), vec4( 65000.0 ) ); }\n";

const char kEffectMain[] = "void main()";

// The effect's lines go in as part 1 and what follows them as part 2, each
// numbered on its own, so a compiler's message leads to the author's own
// line; the framework's text before them keeps the program's numbering.
std::string EffectLines(const std::string& effect)
{
    std::string lines = ffglex::SourcePartDirective(kEffectSourceString) + effect;
    if (lines.back() != '\n')
        lines += '\n';
    return lines + ffglex::SourcePartDirective(kAfterEffectSourceString);
}

struct GuardedBuiltin
{
    const char* name;
    const char* replacement;
};

// Applied one after another, each over the whole text.
const GuardedBuiltin kGuardedBuiltins[] = {
    {"smoothstep", "fxSmoothstep"},
    {"normalize", "fxNormalize"},
    {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},
    {"atan", "fxAtan"},
    {"log2", "fxLog2"},
    {"log", "fxLog"},
};

// ASCII only: the texts may hold UTF-8 in comments, and the result must not
// depend on the C locale.
bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool EndsIdentifierOrMember(char c)
{
    return IsLetterOrDigit(c) || c == '.' || c == '_';
}

void RewriteCallSites(std::string& text, const std::string& name, const std::string& replacement)
{
    std::size_t from = 0;
    for (;;)
    {
        const std::size_t p = text.find(name, from);
        if (p == std::string::npos)
            return;
        const std::size_t end = p + name.size();
        const bool startsName = p == 0 || !EndsIdentifierOrMember(text[p - 1]);
        if (!startsName || end >= text.size())
        {
            from = p + 1;
            continue;
        }
        // A call may have spaces or tabs before its '(' but not a line break.
        std::size_t next = end;
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t'))
            ++next;
        if (next < text.size() && text[next] == '(')
        {
            text.replace(p, name.size(), replacement);
            from = p + replacement.size();
        }
        else
        {
            from = p + 1;
        }
    }
}

void ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const std::size_t p = text.find(what);
    if (p != std::string::npos)
        text.replace(p, what.size(), with);
}

// No word boundaries on purpose: every i_uv, even inside a longer name.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    std::size_t from = 0;
    for (;;)
    {
        const std::size_t p = text.find(what, from);
        if (p == std::string::npos)
            return;
        text.replace(p, what.size(), with);
        from = p + with.size();
    }
}

const char* Switch(bool on)
{
    return on ? "1" : "0";
}

// "#define NAME 1" or "... 0" per switch, one a line, without a final line break.
std::string DefineLines(std::initializer_list<std::pair<const char*, bool>> switches)
{
    std::string text;
    for (const auto& [name, on] : switches) {
        if (!text.empty())
            text += "\n";
        text += std::string("#define ") + name + " " + Switch(on);
    }
    return text;
}

// Pre and state programs share one shape: the effect's main is kept but
// renamed out of the way, and a generated main calls the pass function.
std::string AssemblePassText(const std::string& effectSource, const char* prelude, const char* passMain)
{
    std::string effect = effectSource;
    ReplaceFirst(effect, kEffectMain, "void fxUnusedMainVyr()");
    return prelude + std::string(glsl::safe_math) + SafeMathRewrite(CommonLibraryText() + EffectLines(effect) + passMain);
}

} // namespace

std::string SafeMathRewrite(std::string text)
{
    for (const GuardedBuiltin& builtin : kGuardedBuiltins)
        RewriteCallSites(text, builtin.name, builtin.replacement);
    return text;
}

bool NeedsGenericInertia(const std::string& effectSource)
{
    return effectSource.find("bodyVel") == std::string::npos && effectSource.find("inertia") == std::string::npos;
}

std::string CommonLibraryText()
{
    std::string text;
    text += glsl::library_common;
    text += glsl::library_physics;
    text += glsl::library_studio3d;
    text += glsl::library_hud;
    text += glsl::library_brand_kit;
    return text;
}

std::string AssembleMainFragment(const std::string& effectSource, const MainDefines& defines)
{
    std::string effect = effectSource;
    ReplaceFirst(effect, kEffectMain, "void fxMainVyr()");
    ReplaceAll(effect, "i_uv", "fxUV");

    std::string text = DefineLines({ { "FX_GENERIC_INERTIA", defines.genericInertia }, { "FX_MAKE_3D", defines.make3D },
        { "FX_MOTION_REVEAL", defines.motionReveal }, { "FX_BRAND", defines.brand } });
    text += kFrameworkPrelude;
    // The guarded maths go before everything that is redirected to them and
    // are not redirected themselves, so they call the real built-ins.
    text += glsl::safe_math;
    text += SafeMathRewrite(CommonLibraryText() + EffectLines(effect) + glsl::wrapper_main);
    return text;
}

std::string MainSwitchDefines(const MainSwitches& switches)
{
    return DefineLines({ { "FX_RUN_INERTIA", switches.inertia }, { "FX_RUN_INERTIA_PRE", switches.inertiaPre },
               { "FX_RUN_INERTIA_TAPS", switches.inertiaTaps }, { "FX_RUN_REVEAL", switches.reveal },
               { "FX_RUN_VOLUME_3D", switches.volume3D } }) +
        "\n";
}

std::string AssemblePreText(const std::string& effectSource)
{
    return AssemblePassText(effectSource, kPrePrelude, kPreMain);
}

std::string AssembleStateText(const std::string& effectSource)
{
    return AssemblePassText(effectSource, kStatePrelude, kStateMain);
}

} // namespace fx
