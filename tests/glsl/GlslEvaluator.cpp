/*
 * Wraps a GLSL snippet into a complete effect fragment shader, draws it across a one-row float
 * target and reads each texel back as a result. The factories all end in FromBody, and the
 * constructor assembles the text without touching GL. The setters only store values by name, so
 * they may be called before or after Build, and each Run applies them afresh. Build compiles at
 * most once and keeps the outcome. The object owns its GL program, so a context must be current
 * when a built evaluator is run, assigned over or destroyed.
 */
#include "tests/glsl/GlslEvaluator.h"

#include "ffgl/Guards.h"
#include "ffgl/ProgramCache.h"
#include "ffgl/QuickstartEffect.h"
#include "ffgl/ScreenQuad.h"
#include "framework/ShaderAssembly.h"
#include "host/GlTestKit.h"

#include <cstddef>
#include <utility>

namespace fx::test {
namespace {

// The parameters the library reads as uniforms; the plug-in declares them
// the same way, one line each, between the header and the program text.
const char* const kLibraryParameters[] = { "Scope", "Mask_Source", "Luma_Key", "Inertia" };

// Result padding, so any expression type fills one texel.
const char kTestOutputs[] = R"(
vec4 fxTestOut( float v ) { return vec4( v, 0.0, 0.0, 0.0 ); }
vec4 fxTestOut( vec2 v ) { return vec4( v, 0.0, 0.0 ); }
vec4 fxTestOut( vec3 v ) { return vec4( v, 0.0 ); }
vec4 fxTestOut( vec4 v ) { return v; }
)";

// Becomes fxMainVyr in the assembly; the wrapper main calls it with every
// framework stage switched off.
const char kTestMain[] = R"(
void main()
{
	int k = int( gl_FragCoord.x );
	fragColor = fxTestEval( k, fxTestArg0[k], fxTestArg1[k] );
}
)";

// The order matters, since GLSL needs a declaration before its use: input arrays, fxTestOut
// overloads, fxTestEval, and then the main that calls it.
std::string EffectSourceFor(const std::string& body)
{
    // Point inputs, indexed by the texel the fragment lands on.
    const std::string size = std::to_string(GlslEvaluator::kMaxPoints);
    // The arrays have exactly kMaxPoints elements, so texel indices 0 to 63 are valid; Run refuses
    // longer tables for this reason.
    const std::string inputs = "\nuniform vec4 fxTestArg0[" + size + "];\nuniform vec4 fxTestArg1[" + size + "];";
    return inputs + kTestOutputs + "vec4 fxTestEval( int idx, vec4 arg0, vec4 arg1 )\n{\n" + body + "\n}\n"
        + kTestMain;
}

std::string WrapLikeThePlugin(const std::string& effectSource)
{
    std::string text = ffglqs::EffectFragmentHeader();
    for (const char* name : kLibraryParameters)
        text += std::string("uniform float ") + name + ";\n";
    text += AssembleMainFragment(effectSource, MainDefines{ false, false, false, false });
    return text;
}

// Flattens one argument of all points into the layout glUniform4fv reads: (1, 2, 3, 4) and (5, 6,
// 7, 8) become eight floats in that order. The member pointer lets one function serve both arg0
// and arg1.
std::vector<GLfloat> Column(const std::vector<GlslPoint>& points, Vec4 GlslPoint::*member)
{
    std::vector<GLfloat> values;
    values.reserve(points.size() * 4);
    for (const GlslPoint& point : points)
        values.insert(values.end(), (point.*member).begin(), (point.*member).end());
    return values;
}

} // namespace

GlslEvaluator GlslEvaluator::FromBody(const std::string& body)
{
    return GlslEvaluator(EffectSourceFor(body));
}

GlslEvaluator GlslEvaluator::FromExpression(const std::string& expression)
{
    return FromBody("\treturn fxTestOut( " + expression + " );");
}

GlslEvaluator GlslEvaluator::FromExpressions(const std::vector<std::string>& expressions)
{
    std::string body;
    // Two expressions give a test for idx 0 and one for idx 1, so the points must be in the same
    // order as the expressions.
    for (std::size_t i = 0; i < expressions.size(); ++i)
        body += "\tif( idx == " + std::to_string(i) + " ) return fxTestOut( " + expressions[i] + " );\n";
    // Reached by points beyond the last expression, which get -999 in all four components. It also
    // gives the function a return value on every path.
    body += "\treturn vec4( -999.0 );";
    return FromBody(body);
}

GlslEvaluator::GlslEvaluator(std::string effectSource)
    : fragment_(WrapLikeThePlugin(effectSource))
{
    // GL starts uniforms at zero, so this default has to be stored explicitly. A later SetVec2
    // with the same name replaces it.
    SetVec2("maxUV", 1.0f, 1.0f);
}

GlslEvaluator::~GlslEvaluator()
{
    Release();
}

// The program name is exchanged for 0 so that the source's destructor does not delete a program it
// no longer owns. The source keeps triedBuild_, so if it had been built, its Build now returns
// false instead of compiling again.
GlslEvaluator::GlslEvaluator(GlslEvaluator&& other) noexcept
    : fragment_(std::move(other.fragment_))
    , program_(std::exchange(other.program_, 0u))
    , triedBuild_(other.triedBuild_)
    , uniforms_(std::move(other.uniforms_))
    , textures_(std::move(other.textures_))
{
}

GlslEvaluator& GlslEvaluator::operator=(GlslEvaluator&& other) noexcept
{
    // On self-assignment, Release would delete the very program that is to be kept.
    if (this != &other) {
        // The current program has to go first, as overwriting its name would leak it.
        Release();
        fragment_ = std::move(other.fragment_);
        program_ = std::exchange(other.program_, 0u);
        triedBuild_ = other.triedBuild_;
        uniforms_ = std::move(other.uniforms_);
        textures_ = std::move(other.textures_);
    }
    return *this;
}

void GlslEvaluator::Release()
{
    // Without a program no GL call is made, so an evaluator that was never built can be destroyed
    // without a context.
    if (program_)
        glDeleteProgram(program_);
    program_ = 0;
}

void GlslEvaluator::SetFloat(const std::string& name, float value)
{
    uniforms_[name] = Uniform{ 1, { value, 0.0f, 0.0f, 0.0f } };
}

void GlslEvaluator::SetVec2(const std::string& name, float x, float y)
{
    uniforms_[name] = Uniform{ 2, { x, y, 0.0f, 0.0f } };
}

void GlslEvaluator::SetVec4(const std::string& name, const Vec4& value)
{
    uniforms_[name] = Uniform{ 4, value };
}

void GlslEvaluator::SetInt(const std::string& name, int value)
{
    // Kind 0 makes ApplyUniforms cast the value back and send it with glUniform1i. It travels as a
    // float, which holds integers exactly up to 16777216 in magnitude.
    uniforms_[name] = Uniform{ 0, { static_cast<float>(value), 0.0f, 0.0f, 0.0f } };
}

void GlslEvaluator::BindTexture(const std::string& sampler, GLuint texture)
{
    // Only the name is stored: the caller keeps ownership and must keep the texture alive through
    // each Run that uses it.
    textures_[sampler] = texture;
}

bool GlslEvaluator::Build()
{
    // The flag is set before the attempt, so a shader that fails is compiled and logged once, and
    // later calls just return false.
    if (!triedBuild_) {
        triedBuild_ = true;
        ffglex::ProgramStages stages;
        stages.vertex = ffglqs::EffectVertexShader();
        stages.fragment = fragment_;
        program_ = ffglex::BuildProgram(stages);
    }
    return program_ != 0;
}

// glUniform* acts on the current program, so the caller must have bound program_ first.
void GlslEvaluator::ApplyUniforms(int pointCount) const
{
    // Like a pass: resolution is the target's size unless a test says otherwise.
    if (uniforms_.find("resolution") == uniforms_.end())
        glUniform2f(glGetUniformLocation(program_, "resolution"), static_cast<float>(pointCount), 1.0f);
    for (const auto& [name, uniform] : uniforms_) {
        const GLint location = glGetUniformLocation(program_, name.c_str());
        if (location < 0)
            continue;
        const Vec4& v = uniform.value;
        switch (uniform.kind) {
        case 0: glUniform1i(location, static_cast<GLint>(v[0])); break;
        case 1: glUniform1f(location, v[0]); break;
        case 2: glUniform2f(location, v[0], v[1]); break;
        default: glUniform4f(location, v[0], v[1], v[2], v[3]); break;
        }
    }
}

std::vector<Vec4> GlslEvaluator::Run(const std::vector<GlslPoint>& points)
{
    const int count = static_cast<int>(points.size());
    // The count is checked before Build, so an empty or oversized table never triggers a compile.
    if (count == 0 || count > kMaxPoints || !Build())
        return {};
    // A float format stores negative results and results above 1 unchanged, where a normalised
    // format would clamp them.
    host::GlFramebuffer target = host::GlFramebuffer::Create(count, 1, GL_RGBA32F);
    ffglex::FFGLScreenQuad quad;
    if (!target.Valid() || !quad.Initialise())
        return {};
    // A value no test expects, so a texel the draw missed shows up.
    target.Clear(-12345.0f, -12345.0f, -12345.0f, -12345.0f);

    {
        ffglex::ScopedFBOBinding framebuffer(target.Fbo());
        // With a viewport of count x 1, each point gets one fragment. Texel 3 has its centre at x
        // = 3.5, which the shader's int() turns into index 3.
        ffglex::ScopedViewport viewport(0, 0, count, 1);
        ffglex::ScopedShaderBinding program(program_);
        ApplyUniforms(count);
        for (auto [name, member] : { std::pair{ "fxTestArg0", &GlslPoint::arg0 }, std::pair{ "fxTestArg1", &GlslPoint::arg1 } }) {
            // The location is -1 when the snippet ignores this argument and the compiler drops the
            // array. Otherwise it names element 0, and the upload fills the first `count`
            // elements.
            const GLint location = glGetUniformLocation(program_, name);
            if (location >= 0)
                glUniform4fv(location, count, Column(points, member).data());
        }
        // Unit 0 stays empty: every sampler a test does not bind reads nothing.
        GLint unit = 1;
        // Units are given out from 1 in the map's order, sorted by sampler name: samplers "a" and
        // "b" get units 1 and 2.
        for (const auto& [sampler, texture] : textures_) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, texture);
            glUniform1i(glGetUniformLocation(program_, sampler.c_str()), unit);
            ++unit;
        }
        quad.Draw();
        // `unit` is one past the last unit used. After two textures it is 3, so units 2 and 1 are
        // cleared, and unit 0 is then made active again for code that binds without choosing a
        // unit.
        for (GLint u = unit - 1; u >= 1; --u) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    quad.Release();

    const std::vector<float> pixels = target.ReadRgbaFloat();
    std::vector<Vec4> results(static_cast<std::size_t>(count));
    // Texel i occupies floats i * 4 to i * 4 + 3, so texel 2 is floats 8 to 11. If the read-back
    // is short, the remaining results stay zero and the vector still has `count` entries.
    for (std::size_t i = 0; i < results.size() && i * 4 + 3 < pixels.size(); ++i)
        results[i] = { pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3] };
    return results;
}

} // namespace fx::test
