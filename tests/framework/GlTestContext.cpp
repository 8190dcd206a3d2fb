#include "tests/framework/GlTestContext.h"

#include "platform/Platform.h"

namespace fx::test {
namespace {
std::unique_ptr<host::GlContext>& Shared()
{
    static std::unique_ptr<host::GlContext> context;
    return context;
}
} // namespace

void InProcessGlTest::SetUpTestSuite()
{
    if (Shared())
        return;
    std::string error;
    Shared() = host::CreateHeadlessGlContext(error);
    if (!Shared())
        FAIL() << "no GL context: " << error;
    ASSERT_TRUE(platform::InitGlOnce());
}

void InProcessGlTest::SetUp()
{
    ASSERT_TRUE(Shared()) << "no GL context";
    ASSERT_TRUE(Shared()->MakeCurrent());
}

host::GlContext& InProcessGlTest::Context()
{
    return *Shared();
}

} // namespace fx::test
