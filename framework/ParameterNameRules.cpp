/*
 * Checks parameter names against what GLSL and the framework accept and turns each refusal into a
 * sentence for the author. The program text is first scanned with a regular expression into a set
 * of declared names; then every parameter name runs through one chain of tests, from its spelling
 * through reserved words and earlier parameters to that set. The word list and the expressions are
 * built once and shared by later calls.
 */
#include "framework/ParameterNameRules.h"

#include <algorithm>
#include <regex>
#include <set>

namespace fx {
namespace {

// GLSL 4.10's keywords and the words it reserves, as a uniform's name refuses them.
const std::set<std::string>& GlslReservedWords()
{
    // Filled on the first call and only read afterwards. Lookups compare whole words with their
    // case, so `filter` is refused here and `Filter` is not.
    static const std::set<std::string> words = {
        "attribute", "const", "uniform", "varying", "layout", "centroid", "flat", "smooth", "noperspective",
        "patch", "sample", "break", "continue", "do", "for", "while", "switch", "case", "default", "if", "else",
        "subroutine", "in", "out", "inout", "float", "double", "int", "void", "bool", "true", "false", "invariant",
        "discard", "return", "mat2", "mat3", "mat4", "dmat2", "dmat3", "dmat4", "mat2x2", "mat2x3", "mat2x4",
        "dmat2x2", "dmat2x3", "dmat2x4", "mat3x2", "mat3x3", "mat3x4", "dmat3x2", "dmat3x3", "dmat3x4", "mat4x2",
        "mat4x3", "mat4x4", "dmat4x2", "dmat4x3", "dmat4x4", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4",
        "bvec2", "bvec3", "bvec4", "dvec2", "dvec3", "dvec4", "uint", "uvec2", "uvec3", "uvec4", "lowp",
        "mediump", "highp", "precision", "sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler1DShadow",
        "sampler2DShadow", "samplerCubeShadow", "sampler1DArray", "sampler2DArray", "sampler1DArrayShadow",
        "sampler2DArrayShadow", "isampler1D", "isampler2D", "isampler3D", "isamplerCube", "isampler1DArray",
        "isampler2DArray", "usampler1D", "usampler2D", "usampler3D", "usamplerCube", "usampler1DArray",
        "usampler2DArray", "sampler2DRect", "sampler2DRectShadow", "isampler2DRect", "usampler2DRect",
        "samplerBuffer", "isamplerBuffer", "usamplerBuffer", "sampler2DMS", "isampler2DMS", "usampler2DMS",
        "sampler2DMSArray", "isampler2DMSArray", "usampler2DMSArray", "samplerCubeArray", "samplerCubeArrayShadow",
        "isamplerCubeArray", "usamplerCubeArray", "struct",
        // reserved for future use
        "common", "partition", "active", "asm", "class", "union", "enum", "typedef", "template", "this",
        "packed", "resource", "goto", "inline", "noinline", "volatile", "public", "static", "extern", "external",
        "interface", "long", "short", "half", "fixed", "unsigned", "superp", "input", "output", "hvec2", "hvec3",
        "hvec4", "fvec2", "fvec3", "fvec4", "sampler3DRect", "filter", "image1D", "image2D", "image3D",
        "imageCube", "iimage1D", "iimage2D", "iimage3D", "iimageCube", "uimage1D", "uimage2D", "uimage3D",
        "uimageCube", "image1DArray", "image2DArray", "iimage1DArray", "iimage2DArray", "uimage1DArray",
        "uimage2DArray", "image1DShadow", "image2DShadow", "image1DArrayShadow", "image2DArrayShadow",
        "imageBuffer", "iimageBuffer", "uimageBuffer", "sizeof", "cast", "namespace", "using", "row_major",
    };
    return words;
}

// The names `text` declares at the start of a line or after a qualifier:
// uniforms, inputs, outputs and constants, defines, and functions.
std::set<std::string> DeclaredNames(const std::string& text)
{
    // `uniform float speed;` fills group 1, `#define TAU 6.28` group 2 and `float noise(` group 3.
    // No alternative crosses a line break, so the break that ends a match's line is left to start
    // the next match; consuming it could skip a declaration on the following line.
    static const std::regex declaration(
        R"((?:^|\n)[ \t]*(?:(?:uniform|in|out|const)[ \t]+\w+[ \t]+(\w+)|#[ \t]*define[ \t]+(\w+)|\w+[ \t]+(\w+)[ \t]*\())");
    std::set<std::string> names;
    // Only one alternative takes part in a match, so each match adds one name; the set absorbs
    // repeats such as a prototype and its definition.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration); it != std::sregex_iterator(); ++it)
        for (std::size_t group = 1; group <= 3; ++group)
            if ((*it)[group].matched)
                names.insert((*it)[group].str());
    return names;
}

bool IsIdentifier(const std::string& name)
{
    static const std::regex identifier("[A-Za-z_][A-Za-z0-9_]*");
    // regex_match must cover the whole string: `Speed 2` fails at the space, and an empty name
    // fails because the first class needs a character.
    return std::regex_match(name, identifier);
}

} // namespace

// Gives at most one sentence per name, for the first test in the chain that it fails, in the order
// of `names`.
std::vector<std::string> ParameterNameProblems(const std::vector<std::string>& names, const std::string& programText)
{
    // A parameter's own `uniform float Speed;` in the text would land in this set and get Speed
    // refused.
    const std::set<std::string> declared = DeclaredNames(programText);
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string said = "parameter '" + name + "' (#" + std::to_string(i) + "): ";
        // rfind at position 0 can match only at the start, so it is a prefix test: `fxGlow` is
        // refused, `Fx_Glow` is not. The duplicate search covers only the names before i: for {
        // Speed, Speed }, index 0 passes and index 1 is reported.
        if (!IsIdentifier(name))
            problems.push_back(said + "not a GLSL identifier: letters, digits and '_' only, not starting with a "
                                      "digit (it becomes 'uniform float " + name + ";')");
        else if (name.rfind("gl_", 0) == 0 || name.find("__") != std::string::npos)
            problems.push_back(said + "GLSL reserves names that start with 'gl_' or hold '__'");
        else if (GlslReservedWords().count(name))
            problems.push_back(said + "a keyword or reserved word of GLSL");
        else if (name.rfind("fx", 0) == 0 || name.rfind("FX_", 0) == 0)
            problems.push_back(said + "names that start with 'fx' or 'FX_' are the framework's");
        else if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), name) !=
                 names.begin() + static_cast<std::ptrdiff_t>(i))
            problems.push_back(said + "another parameter has this name already (the framework adds Motion_Mode, "
                                      "Motion, Motion_Sens, Motion_Decay, Studio_3D, Debris, Collide, Ground, "
                                      "Material, Edge_Smooth, Inertia, Scope, Mask_Source, Luma_Key and "
                                      "Render_Scale after the effect's own)");
        else if (declared.count(name))
            problems.push_back(said + "the effect program already declares '" + name +
                               "' (a uniform, input, output, constant, define or function of the framework "
                               "or the effect)");
    }
    return problems;
}

} // namespace fx
