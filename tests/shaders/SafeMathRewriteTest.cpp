// The guarded-maths rewrite: which occurrences of a built-in's name count as
// call sites, and that the seven rules do not disturb each other.
#include "framework/ShaderAssembly.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct RewriteCase
{
    const char* label;
    const char* input;
    const char* expected;
};

const RewriteCase kRewriteCases[] = {
    // Every guarded built-in, each rule on its own.
    {"smoothstep", "smoothstep( a, b, x )", "fxSmoothstep( a, b, x )"},
    {"normalize", "normalize( v )", "fxNormalize( v )"},
    {"sqrt", "sqrt( x )", "fxSqrt( x )"},
    {"pow", "pow( x, y )", "fxPow( x, y )"},
    {"atan", "atan( y, x )", "fxAtan( y, x )"},
    {"log2", "log2( x )", "fxLog2( x )"},
    {"log", "log( x )", "fxLog( x )"},

    // What may stand between the name and its '('.
    {"no space", "pow(x, y)", "fxPow(x, y)"},
    {"spaces", "pow   (x)", "fxPow   (x)"},
    {"tab", "pow\t(x)", "fxPow\t(x)"},
    {"spaces and tabs", "pow \t \t(x)", "fxPow \t \t(x)"},
    {"line break", "pow\n(x)", "pow\n(x)"},
    {"carriage return", "pow\r\n(x)", "pow\r\n(x)"},
    {"space then line break", "pow \n(x)", "pow \n(x)"},
    {"not a call", "float pow2 = pow;", "float pow2 = pow;"},

    // What may stand before the name.
    {"operator before", "a*pow(x,y)", "a*fxPow(x,y)"},
    {"parenthesis before", "(pow(x,y))", "(fxPow(x,y))"},
    {"line start", "a;\npow(x)", "a;\nfxPow(x)"},
    {"tab before", "\tpow(x)", "\tfxPow(x)"},
    {"letter before", "mypow(x)", "mypow(x)"},
    {"digit before", "v2pow(x)", "v2pow(x)"},
    {"dot before", "v.pow(x)", "v.pow(x)"},
    {"underscore before", "my_pow(x)", "my_pow(x)"},
    {"letter after", "powf(x)", "powf(x)"},
    {"digit after", "pow2(x)", "pow2(x)"},
    {"name twice in one word", "powpow(x)", "powpow(x)"},

    // The text's ends.
    {"name at end", "x = pow", "x = pow"},
    {"name and spaces at end", "x = pow  ", "x = pow  "},
    {"name alone", "pow", "pow"},
    {"empty", "", ""},

    // Names inside other names, and texts already rewritten.
    {"inversesqrt", "inversesqrt( x )", "inversesqrt( x )"},
    {"sqrt of inversesqrt", "sqrt(inversesqrt(x))", "fxSqrt(inversesqrt(x))"},
    {"log2 is not log", "log2(x) + log(y)", "fxLog2(x) + fxLog(y)"},
    {"nested log", "log2(log(x))", "fxLog2(fxLog(x))"},
    {"already guarded", "fxPow(x) fxSqrt(x) fxLog2(x) fxLog(x) fxSmoothstep(a,b,x) fxAtan(y) fxNormalize(v)",
     "fxPow(x) fxSqrt(x) fxLog2(x) fxLog(x) fxSmoothstep(a,b,x) fxAtan(y) fxNormalize(v)"},
    {"case sensitive", "Pow(x) POW(x) Sqrt(x)", "Pow(x) POW(x) Sqrt(x)"},
    {"nested calls", "pow(pow(x, y), z)", "fxPow(fxPow(x, y), z)"},
    {"adjacent calls", "sqrt(a)*sqrt(b)", "fxSqrt(a)*fxSqrt(b)"},
    {"all in one line", "normalize(vec3(atan(y,x), sqrt(smoothstep(0.,1.,log(pow(a,b)))), log2(c)))",
     "fxNormalize(vec3(fxAtan(y,x), fxSqrt(fxSmoothstep(0.,1.,fxLog(fxPow(a,b)))), fxLog2(c)))"},
    {"comment is text too", "// pow (x) here", "// fxPow (x) here"},
};

class SafeMathRewriteTest : public testing::TestWithParam<RewriteCase>
{
};

TEST_P(SafeMathRewriteTest, RewritesOnlyCallSites)
{
    const RewriteCase& c = GetParam();
    EXPECT_EQ(fx::SafeMathRewrite(c.input), c.expected) << "input: " << c.input;
}

// Test names from the labels, so a failure names its case.
std::string CaseName(const testing::TestParamInfo<RewriteCase>& testCase)
{
    std::string name;
    for (const char* p = testCase.param.label; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeMathRewriteTest, testing::ValuesIn(kRewriteCases), CaseName);

// A rewritten text has no call site left, so a second pass changes nothing;
// the library is the largest text the rewrite sees.
TEST(SafeMathRewrite, SecondPassOverLibraryChangesNothing)
{
    const std::string once = fx::SafeMathRewrite(fx::CommonLibraryText());
    EXPECT_NE(once, fx::CommonLibraryText());
    EXPECT_EQ(fx::SafeMathRewrite(once), once);
}

} // namespace
