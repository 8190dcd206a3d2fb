// A compiler's message with the source strings of #line named, in the forms
// the drivers we meet write it.
#include "ffgl/CompileLog.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kNames = { "framework", "kaleido.glsl", "wrapper_main.glsl" };

TEST(NameSourceStrings, NamesEachLineOfTheKnownForms)
{
    struct Case {
        const char* log;
        const char* named;
    };
    const Case cases[] = {
        // Mesa
        { "1:22(5): error: syntax error, unexpected '}'", "kaleido.glsl:22(5): error: syntax error, unexpected '}'" },
        { "0:750(2): error: `x' undeclared", "framework:750(2): error: `x' undeclared" },
        // glslang and AMD
        { "ERROR: 1:7: 'Tnit' : undeclared identifier", "ERROR: kaleido.glsl:7: 'Tnit' : undeclared identifier" },
        { "WARNING: 2:3: 'x' : unused", "WARNING: wrapper_main.glsl:3: 'x' : unused" },
        // NVIDIA
        { "1(22) : error C0000: syntax error", "kaleido.glsl(22) : error C0000: syntax error" },
        // a string without a name, and lines that are no location
        { "3:22(5): error: x", "3:22(5): error: x" },
        { "ERROR: 1 compilation errors.  No code generated.", "ERROR: 1 compilation errors.  No code generated." },
        { "12345678:1: x", "12345678:1: x" },
        { "1:", "1:" },
        // numbered by the directives but reported as string 0, as Mesa's later stages do
        { "0:100022(5): error: `Tnit' undeclared", "kaleido.glsl:22(5): error: `Tnit' undeclared" },
        { "1:100007(2): error: x", "kaleido.glsl:7(2): error: x" },
        { "ERROR: 2:200003: 'x' : y", "ERROR: wrapper_main.glsl:3: 'x' : y" },
        { "0:300003(1): error: x", "0:300003(1): error: x" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ffglex::NameSourceStrings(c.log, kNames), c.named) << c.log;
}

TEST(NameSourceStrings, KeepsTheLinesOfAWholeLog)
{
    EXPECT_EQ(ffglex::NameSourceStrings("1:2(3): error: a\n1:4(1): error: b\n", kNames),
              "kaleido.glsl:2(3): error: a\nkaleido.glsl:4(1): error: b\n");
}

} // namespace
