// Compiles the assembled programs with the reference GLSL front end, wrapped
// the way the plug-in wraps them (effect header, one uniform per parameter),
// as #version 410 core fragment shaders. Skipped when glslangValidator is not
// installed; CI has it.
#include "ShaderTestTexts.h"
#include "framework/ShaderAssembly.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The effect fragment header of the plug-in's quickstart layer.
const char kEffectHeader[] = "\n"
                             "\t#version 410 core\n"
                             "\tout vec4 fragColor;\n"
                             "\tuniform vec2 resolution;\n"
                             "\tuniform float time;\n"
                             "\tuniform float deltaTime;\n"
                             "\tuniform int frame;\n"
                             "\tuniform float bpm;\n"
                             "\tuniform float phase;\n"
                             "\tin vec2 i_uv;\n"
                             "\tuniform sampler2D inputTexture;\n";

// The plug-in's parameters in host order.
const std::vector<std::string> kParameters = {
    "Dissolve",    "Direction", "Streak", "Scale",    "Speed",       "Gloss",   "Particles", "Volume_3D",
    "Mix",         "Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay", "Debris", "Collide", "Ground",
    "Material",    "Edge_Smooth", "Inertia", "Scope",  "Mask_Source", "Luma_Key", "Render_Scale",
};

// Builds a complete fragment source: header, one float uniform per parameter, then the assembled
// text. Option parameters are floats as well. The header has to come first because GLSL allows
// only white space and comments before #version.
std::string WrapFragment(const std::string& text, bool withStudio3D)
{
    std::string wrapped = kEffectHeader;
    for (const std::string& name : kParameters)
        wrapped += "uniform float " + name + ";\n";
    // The callers here ask for this extra uniform only together with the make3D switch.
    if (withStudio3D)
        wrapped += "uniform float Studio_3D;\n";
    return wrapped + text;
}

bool HaveValidator()
{
    // The shell's exit status says whether the tool is on the path. The static keeps the answer,
    // so the shell runs once per process, not once per test.
    static const bool have = std::system("command -v glslangValidator > /dev/null 2>&1") == 0;
    return have;
}

struct Validation
{
    bool ok;
    std::string log;
};

// Writes the source to a temporary file, runs the validator on it and returns its verdict with
// everything it printed.
Validation ValidateFragment(const std::string& wrapped)
{
    namespace fs = std::filesystem;
    std::random_device random;
    // The random part keeps test processes running side by side off each other's file. The .frag
    // ending matters: glslangValidator takes the shader stage from it.
    const fs::path path = fs::temp_directory_path() / ("fx_shader_text_" + std::to_string(random()) + ".frag");
    {
        // The inner scope closes the stream, so the whole text is on disk before the validator
        // opens the file.
        std::ofstream file(path, std::ios::binary);
        file << wrapped;
    }
    // The quotes allow for a temporary directory with spaces in its path, and 2>&1 brings error
    // output into the pipe, which carries standard output only.
    const std::string command = "glslangValidator \"" + path.string() + "\" 2>&1";
    // Starts as a failure, so a pipe that cannot be opened is not taken for a shader that
    // compiles.
    Validation result{false, {}};
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        std::array<char, 4096> buffer{};
        std::size_t n = 0;
        // Appends exactly the bytes read, since the buffer has no terminator. A log of 5000 bytes
        // arrives as, say, 4096 and then 904; a read of 0 ends the loop.
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            result.log.append(buffer.data(), n);
        // pclose waits for the validator and returns its exit status, where 0 means the shader was
        // accepted. It comes after the read loop because closing early could cut the validator off
        // while it still writes.
        result.ok = pclose(pipe) == 0;
    }
    // With an error_code, remove does not throw, so a file that cannot be deleted does not hide
    // the result.
    std::error_code ignored;
    fs::remove(path, ignored);
    return result;
}

// Calls every helper of the shader library and every guarded overload with
// the documented types, so a renamed helper, a changed signature or a missing
// overload fails to compile. Defines the pass functions so one text serves
// the main, pre-pass and state programs.
const char kLibraryProbeEffect[] = R"GLSL(
vec4 probeLibrary( vec2 uv )
{
	vec4 acc = motionAt( uv ) + echoAt( 3, uv ) + stateAt( uv ) + stateCell( uv ) + preAt( uv ) + preCell( uv )
	         + field( uv ) + srcPM( uv );
	acc.xy += bodyVel( uv ) + inertiaD( uv ) + toP( uv ) + toUV( uv ) + rot2( PI ) * uv + hash22( uv )
	        + fieldGrad( uv, 2 ) + bodyVelP( uv ) + inertiaP( uv );
	acc.xyz += srcRGB( uv ) + hash32( uv ) + grad4( 0.5, vec3( 0.0 ), vec3( 1.0 ), vec3( 0.5 ), vec3( 0.2 ) )
	         + hex( 0xFF8000 ) + vol3D( vec3( 0.5 ), uv, 0.5 );
	acc.x += ASPECT() + PX() + hash11( TAU ) + hash21( uv ) + vnoise( uv ) + snoise( vec3( uv, time ) ) + fbm2( uv )
	       + fbm3( vec3( uv, 1.0 ) ) + luma( vec3( 1.0 ) ) + maskAt( uv );
	acc.x += beatClock + stateTexel.x + stateDt + float( stateIter ) + echoAge.x + float( echoCount ) + preTexel.x
	       + fieldTexel.x + maxUV.x;
	acc += vol3DPM( acc, uv, 0.5 ) + outPM( vec3( 1.0 ), 0.5 ) + safePM( acc ) + over( acc, acc );
	acc += rimTube3( uv, 1.0, vec3( 0.0 ), vec3( 1.0 ), vec3( 1.0 ), 0.9, 0.0, 0.5 ) + make3DPM( acc, uv, 0.9, 0.6, 0.7 );
	vec3 col = acc.rgb;
	float alpha = acc.a;
	hudOver( col, alpha, acc );

	vec2 P = toP( uv );
	vec2 org = vec2( 0.1 );
	float ink = brandW( 0 ) + brandInk( 0, P ) + brandText( 0, P, org, 0.05 ) + brandL( 0, P, org, 0.05 )
	          + brandR( 1, P, org, 0.05 ) + brandC( 2, P, org, 0.05 ) + brandLB( 0, P, org, 0.05, 0.5 )
	          + brandRB( 1, P, org, 0.05, 0.5 ) + brandLogoAsp() + brandLogoLod( 0.2 ) + brandLogoGap( 0.05 );
	bool logo = brandHasLogo() || brandWithText();
	vec4 l = brandLogoPML( uv, 0.0 ) + brandLogoPM( uv ) + brandLogoAt( P, org, 0.2 ) + brandLogoBeside( P, org, 0.05 )
	       + brandLogoAfter( P, org, 0.05, 0.5 ) + brandScreen( acc, uv );

	float f = pow( 2.0, 0.5 ) + sqrt( 2.0 ) + log( 2.0 ) + log2( 2.0 ) + atan( 1.0, 2.0 ) + atan( 0.5 )
	        + smoothstep( 0.0, 1.0, 0.5 ) + inversesqrt( 2.0 );
	vec2 v2 = pow( uv, uv ) + sqrt( uv ) + normalize( uv ) + smoothstep( 0.0, 1.0, uv ) + smoothstep( uv, uv + 1.0, uv );
	vec3 v3 = pow( col, col ) + sqrt( col ) + log( col ) + log2( col ) + normalize( col ) + smoothstep( 0.0, 1.0, col )
	        + smoothstep( col, col + 1.0, col );
	vec4 v4 = pow( acc, acc ) + sqrt( acc ) + normalize( acc ) + smoothstep( 0.0, 1.0, acc )
	        + smoothstep( acc, acc + 1.0, acc );
	return acc + l + vec4( col, alpha ) + vec4( ink + f + ( logo ? 1.0 : 0.0 ), v2.x, v3.y, v4.z );
}

vec4 fxPre( vec2 uv ) { return probeLibrary( uv ); }
vec4 fxState( vec2 uv ) { return probeLibrary( uv ) + stateAt( uv ); }

void main()
{
	vec2 uv = i_uv / maxUV;
	fragColor = probeLibrary( uv );
}
)GLSL";

class GlslValidation : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the tool reports
        // skipped tests and not failed ones.
        if (!HaveValidator())
            GTEST_SKIP() << "glslangValidator not installed";
    }

    // Wraps and validates one assembled text. On failure the validator's log becomes the test
    // message, which is where the offending line is found.
    static void ExpectCompiles(const std::string& text, bool withStudio3D = false)
    {
        const Validation v = ValidateFragment(WrapFragment(text, withStudio3D));
        EXPECT_TRUE(v.ok) << v.log;
    }
};

TEST_F(GlslValidation, EffectMainProgramCompilesUnderEverySwitchSetting)
{
    const std::string effect = fxtest::EffectSource();
    // An effect that could not be read arrives as empty text; stopping here gives one clear
    // failure in place of sixteen.
    ASSERT_FALSE(effect.empty());
    // Each of the four switches takes one bit, so 0 to 15 covers every combination. Bit 0 is
    // generic inertia, bit 1 make3D, bit 2 motion reveal and bit 3 brand: 5 is binary 0101 and
    // gives {true, false, true, false}.
    for (int bits = 0; bits < 16; ++bits)
    {
        const fx::MainDefines defines{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
        SCOPED_TRACE("switches " + std::to_string(bits));
        ExpectCompiles(fx::AssembleMainFragment(effect, defines), defines.make3D);
    }
}

TEST_F(GlslValidation, EffectPreProgramCompiles)
{
    const std::string effect = fxtest::EffectSource();
    ASSERT_FALSE(effect.empty());
    // The pre-pass text takes no switches, so Studio_3D is left out.
    ExpectCompiles(fx::AssemblePreText(effect));
}

TEST_F(GlslValidation, LibraryProbeCompilesInEveryProgramKind)
{
    // The same probe goes through all three assemblers. The main program is built with every
    // switch on, so helpers that depend on a switch are there to be called.
    ExpectCompiles(fx::AssembleMainFragment(kLibraryProbeEffect, {true, true, true, true}), true);
    ExpectCompiles(fx::AssemblePreText(kLibraryProbeEffect));
    ExpectCompiles(fx::AssembleStateText(kLibraryProbeEffect));
}

// The counter-check: a "void main()" in a comment takes the rename, the real
// main stays, and the program has two mains.
TEST_F(GlslValidation, CommentedMainBeforeTheRealOneFails)
{
    // The wrapper also calls fxMainVyr, and here that name ends up only inside the comment, so the
    // call has no definition either.
    const std::string effect = "// void main() comes below\nvoid main() { fragColor = vec4( 1.0 ); }\n";
    const Validation v = ValidateFragment(WrapFragment(fx::AssembleMainFragment(effect, {true, false, true, false}), false));
    // Expecting a rejection also shows that the validator's failures reach ok; if it were always
    // true, the other tests here would prove nothing.
    EXPECT_FALSE(v.ok) << v.log;
}

} // namespace
