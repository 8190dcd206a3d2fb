// Runs GLSL snippets on the GPU inside a program assembled exactly like an
// effect's main program: the effect header, the parameter uniforms, the
// framework defines, the guarded maths and the rewritten library. Each test
// point is one texel of an N x 1 RGBA32F target; its inputs come from uniform
// arrays, so values the compiler cannot see (NaN, infinity) reach the code
// unfolded. Needs a current GL context (fx::test::InProcessGlTest).
#pragma once

#include <GL/glew.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace fx::test {

using Vec4 = std::array<float, 4>;

// One test point: the snippet sees its inputs as `vec4 arg0`, `vec4 arg1`
// and its position in the table as `int idx`.
struct GlslPoint {
    Vec4 arg0{};
    Vec4 arg1{};
};

class GlslEvaluator {
public:
    static constexpr int kMaxPoints = 64;

    // `body` is the body of `vec4 fxTestEval( int idx, vec4 arg0, vec4 arg1 )`.
    static GlslEvaluator FromBody(const std::string& body);
    // One expression for every point; a float, vec2 or vec3 result is padded
    // with zeros to a vec4.
    static GlslEvaluator FromExpression(const std::string& expression);
    // Point i evaluates expressions[i]: a whole table in one program.
    static GlslEvaluator FromExpressions(const std::vector<std::string>& expressions);

    ~GlslEvaluator();
    GlslEvaluator(GlslEvaluator&& other) noexcept;
    GlslEvaluator& operator=(GlslEvaluator&& other) noexcept;
    GlslEvaluator(const GlslEvaluator&) = delete;
    GlslEvaluator& operator=(const GlslEvaluator&) = delete;

    // Uniforms and textures for the next runs. A name the program does not
    // use is skipped, as the plug-in's own setters do. Defaults: maxUV (1, 1),
    // resolution the size of the target, every parameter 0.
    void SetFloat(const std::string& name, float value);
    void SetVec2(const std::string& name, float x, float y);
    void SetVec4(const std::string& name, const Vec4& value);
    void SetInt(const std::string& name, int value);
    void BindTexture(const std::string& sampler, GLuint texture);

    // Compiles on first use. On failure the GL info log has gone to stderr.
    bool Build();
    // One result per point; empty when the program does not build, there are
    // no points or more than kMaxPoints.
    std::vector<Vec4> Run(const std::vector<GlslPoint>& points);

    // The assembled fragment text, for a failure message.
    const std::string& FragmentText() const { return fragment_; }

private:
    explicit GlslEvaluator(std::string effectSource);
    void ApplyUniforms(int pointCount) const;
    void Release();

    struct Uniform {
        int kind; // 1..4 float components, or 0 for int
        Vec4 value;
    };

    std::string fragment_;
    GLuint program_ = 0;
    bool triedBuild_ = false;
    std::map<std::string, Uniform> uniforms_;
    std::map<std::string, GLuint> textures_;
};

} // namespace fx::test
