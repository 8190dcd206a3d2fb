// What a host reads before it makes anything: the identity records and the
// capabilities, byte for byte.
#include "tests/plugin/PluginFixture.h"

#include "host/LogCounter.h"

#include <cstring>

namespace fx::test {
namespace {

// FF_GET_INFO is sent without any instance, and the record comes back as a pointer inside the
// FFMixed, so it is checked for null before the fields are read.
TEST(Identity, InformationRecordIsExact)
{
    const FFMixed answer = Host().Call(FF_GET_INFO, FFMixed{ 0 });
    const auto* info = static_cast<const PluginInfoStruct*>(answer.PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    // The identifier is four bytes with no terminator, so it is compared by length and not as a C
    // string.
    EXPECT_EQ(std::memcmp(info->PluginUniqueID, "QX37", 4), 0);
    // Fourteen characters and two zero bytes fill the 16-byte field. Comparing all 16 also checks
    // the padding, which a string compare would stop short of.
    const char expectedName[16] = { 'V', 'y', 'r', ' ', 'V', 'e', 'x', 'l', 'o', 'r', 'i', 'm', 'a', 'r', '\0', '\0' };
    EXPECT_EQ(std::memcmp(info->PluginName, expectedName, 16), 0);
    EXPECT_EQ(info->PluginType, FF_EFFECT);
}

TEST(Identity, ExtendedInformationIsVersionOneWithEmptyTexts)
{
    const auto extended = Host().GetExtendedInfo();
    ASSERT_TRUE(extended);
    EXPECT_EQ(extended->majorVersion, 1u);
    EXPECT_EQ(extended->minorVersion, 0u);
    EXPECT_EQ(extended->description, "");
    EXPECT_EQ(extended->about, "");
    EXPECT_EQ(extended->extendedDataSize, 0u);
}

TEST(Identity, CapabilitiesOfAOneInputEffect)
{
    struct Case {
        FFUInt32 capability;
        FFUInt32 answer;
    };
    // The last two rows are bare numbers, 0 and 12345. They pin that such a code is answered with
    // 0, not with FF_FAIL.
    const Case cases[] = {
        { FF_CAP_MINIMUM_INPUT_FRAMES, 1 }, { FF_CAP_MAXIMUM_INPUT_FRAMES, 1 }, { FF_CAP_SET_TIME, 1 },
        { FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, 0 }, { FF_CAP_PROCESSOPENGL, 0 }, { 0, 0 }, { 12345, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Host().GetCapability(c.capability), c.answer) << "capability " << c.capability;
}

TEST(Identity, RetiredCpuCodesFail)
{
    for (FFUInt32 code : { FF_INITIALISE, FF_PROCESSFRAME, FF_INSTANTIATE, FF_DEINSTANTIATE, FF_PROCESSFRAMECOPY })
        EXPECT_EQ(Host().CallWithUInt(code, 0).UIntValue, FF_FAIL) << "code " << code;
}

TEST(Identity, ExportsTheLogCallbackSetter)
{
    EXPECT_NE(Plugin().SetLogCallback(), nullptr);
}

// Input status is asked of a live instance, so these tests need the GL fixture, unlike the ones
// above.
class InputStatus : public GlPluginTest {};

TEST_F(InputStatus, OnlyInputZeroIsInUse)
{
    FFInstanceID instance = Host().InstantiateGl(Viewport(64, 36));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Host().GetInputStatus(instance, 0), FF_INPUT_INUSE);
    EXPECT_EQ(Host().GetInputStatus(instance, 1), FF_FAIL);
    // The largest FFUInt32 would be -1 in a signed index and slip under a plain upper-bound check.
    EXPECT_EQ(Host().GetInputStatus(instance, 0xFFFFFFFFu), FF_FAIL);
    EXPECT_EQ(Host().DeinstantiateGl(instance), FF_SUCCESS);
}

} // namespace
} // namespace fx::test
