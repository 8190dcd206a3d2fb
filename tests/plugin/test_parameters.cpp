// The parameter table as a host sees it, and how values are stored.
#include "tests/plugin/PluginFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace fx::test {
namespace {

// One row of the expected table; options stays empty for a parameter that is not FF_TYPE_OPTION.
struct ExpectedParam {
    const char* name;
    const char* displayName;
    FFUInt32 type;
    float defaultValue;
    RangeStruct range;
    std::vector<std::string> options;
};

// A row's position is the host's parameter index, so the order matters as much as the values. The
// tests below use bare indices into it: 0 Dissolve, 1 Direction, 3 Scale, 9 Motion_Mode, 16
// Material, 19 Scope, 22 Render_Scale. Inserting a row means renumbering them.
const std::vector<ExpectedParam>& ExpectedTable()
{
    // Option parameters report the range 0 to 1 however many options they have: Material has
    // twelve. Their real limits come from the element list.
    static const std::vector<ExpectedParam> table = {
        { "Dissolve", "Dissolve", FF_TYPE_STANDARD, 0.65f, { 0, 1 }, {} },
        { "Direction", "Direction", FF_TYPE_STANDARD, 20.0f, { 0, 360 }, {} },
        { "Streak", "Streak", FF_TYPE_STANDARD, 0.5f, { 0, 1 }, {} },
        { "Scale", "Scale", FF_TYPE_STANDARD, 2.5f, { 0.5f, 8 }, {} },
        { "Speed", "Speed", FF_TYPE_STANDARD, 0.3f, { 0, 2 }, {} },
        { "Gloss", "Gloss", FF_TYPE_STANDARD, 0.6f, { 0, 1 }, {} },
        { "Particles", "Particles", FF_TYPE_STANDARD, 0.5f, { 0, 1 }, {} },
        { "Volume_3D", "Volume 3D", FF_TYPE_STANDARD, 0.0f, { 0, 1 }, {} },
        { "Mix", "Mix", FF_TYPE_STANDARD, 1.0f, { 0, 1 }, {} },
        { "Motion_Mode", "Motion Mode", FF_TYPE_OPTION, 0.0f, { 0, 1 }, { "No Motion", "Motion" } },
        { "Motion", "Motion", FF_TYPE_STANDARD, 1.0f, { 0, 1 }, {} },
        { "Motion_Sens", "Motion Sens", FF_TYPE_STANDARD, 0.6f, { 0, 1 }, {} },
        { "Motion_Decay", "Motion Decay", FF_TYPE_STANDARD, 0.92f, { 0, 0.99f }, {} },
        { "Debris", "Debris", FF_TYPE_STANDARD, 0.35f, { 0, 1 }, {} },
        { "Collide", "Collide", FF_TYPE_STANDARD, 1.0f, { 0, 1 }, {} },
        { "Ground", "Ground", FF_TYPE_STANDARD, 1.0f, { 0, 1 }, {} },
        { "Material", "Material", FF_TYPE_OPTION, 0.0f, { 0, 1 },
          { "None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
            "Sand Dust", "Digital" } },
        { "Edge_Smooth", "Edge Smooth", FF_TYPE_STANDARD, 0.8f, { 0, 1 }, {} },
        { "Inertia", "Inertia", FF_TYPE_STANDARD, 1.0f, { 0, 2 }, {} },
        { "Scope", "Scope", FF_TYPE_OPTION, 1.0f, { 0, 1 }, { "Full Frame", "Person" } },
        { "Mask_Source", "Mask Source", FF_TYPE_OPTION, 0.0f, { 0, 1 }, { "Alpha (VyrAlpha)", "Luma Key" } },
        { "Luma_Key", "Luma Key", FF_TYPE_STANDARD, 0.12f, { 0, 1 }, {} },
        { "Render_Scale", "Render Scale", FF_TYPE_OPTION, 0.0f, { 0, 1 }, { "Auto", "Full", "75%", "50%" } },
    };
    return table;
}

// Every field of every parameter, asked of the prototype (instance null) or
// of a GL instance.
void ExpectTableAnswers(FFInstanceID instance)
{
    const auto& table = ExpectedTable();
    // A wrong count ends this function before the loop asks for rows that do not match. The
    // assertion returns from here only, so the calling test goes on.
    ASSERT_EQ(Host().GetParameterCount(), table.size());
    for (FFUInt32 i = 0; i < table.size(); ++i) {
        const ExpectedParam& p = table[i];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(Host().GetParameterName(i), std::optional<std::string>(p.name));
        EXPECT_EQ(Host().GetParameterDisplayName(i, instance), std::optional<std::string>(p.displayName));
        EXPECT_EQ(Host().GetParameterType(i), p.type);
        EXPECT_EQ(Host().GetParameterDefault(i), std::optional<float>(p.defaultValue));
        const auto range = Host().GetParameterRange(i, instance);
        ASSERT_TRUE(range);
        EXPECT_EQ(range->min, p.range.min);
        EXPECT_EQ(range->max, p.range.max);
        EXPECT_EQ(Host().GetParameterVisibility(i, instance), 1u);
        // For a parameter without options this expects 0, and the loop below does not run.
        EXPECT_EQ(Host().GetElementCount(i, instance), p.options.size());
        for (FFUInt32 e = 0; e < p.options.size(); ++e) {
            EXPECT_EQ(Host().GetElementName(i, e, instance), std::optional<std::string>(p.options[e]));
            // An element's value is its own index as a float, so "Digital", the twelfth Material
            // option, has the value 11.
            EXPECT_EQ(Host().GetElementValue(i, e, instance), std::optional<float>(static_cast<float>(e)));
        }
    }
}

TEST(Parameters, PrototypeAnswersBeforeInitialiseAndAgainAfterDeinitialise)
{
    ExpectTableAnswers(nullptr); // no initialise yet: the prototype is made on demand
    EXPECT_EQ(Host().Initialise(), FF_SUCCESS);
    ExpectTableAnswers(nullptr);
    EXPECT_EQ(Host().Deinitialise(), FF_SUCCESS);
    ExpectTableAnswers(nullptr); // a fresh prototype
}

TEST(Parameters, ElementQueriesOutsideTheListFail)
{
    // Each query is the first one past an end: Motion_Mode has elements 0 and 1, Material has 0 to
    // 11, and the 23 parameters end at index 22.
    EXPECT_EQ(Host().GetElementName(9, 2), std::nullopt);
    EXPECT_EQ(Host().GetElementValue(16, 12), std::nullopt);
    EXPECT_EQ(Host().GetElementName(23, 0), std::nullopt);
}

// Two instances live side by side, so a test can show that a value set on one does not reach the
// other.
class InstanceParameters : public GlPluginTest {
protected:
    void SetUp() override
    {
        GlPluginTest::SetUp();
        first = Host().InstantiateGl(Viewport(64, 36));
        second = Host().InstantiateGl(Viewport(64, 36));
        // Both handles are stored before either is checked. GoogleTest runs TearDown even after a
        // fatal failure in SetUp, so an instance that was made is still released when the other
        // was not.
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }
    void TearDown() override
    {
        if (first)
            Host().DeinstantiateGl(first);
        if (second)
            Host().DeinstantiateGl(second);
    }
    // Null marks an instance that was not made; TearDown relies on it.
    FFInstanceID first = nullptr;
    FFInstanceID second = nullptr;
};

TEST_F(InstanceParameters, InstancesStartAtTheDefaultsAndAnswerTheSameTable)
{
    const auto& table = ExpectedTable();
    for (FFUInt32 i = 0; i < table.size(); ++i)
        EXPECT_EQ(Host().GetParameter(first, i), std::optional<float>(table[i].defaultValue)) << table[i].name;
    ExpectTableAnswers(first);
}

TEST_F(InstanceParameters, StoredValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The rows run in order on one instance, so a later row starts from what an earlier one left.
    // Material is set to 3 before 12 is tried, which shows that a refused option is stored as 0
    // and does not leave the old value standing.
    struct Case {
        FFUInt32 index;
        float set;
        float stored;
    };
    // Option values are judged by their integer part: 2.75 counts as option 2 and is kept whole,
    // 12 has no Material option and becomes 0. The fallback is 0 and not the default, as Scope
    // shows, whose default is 1. NaN, infinity and 1e30 have no integer value that fits, and
    // converting such a float to an integer is undefined in C++, so they must be ruled out before
    // any conversion.
    const Case cases[] = {
        { 1, 400.0f, 400.0f },    // Direction: ranged values are not clamped
        { 0, -3.5f, -3.5f },      // Dissolve
        { 3, inf, inf },          // Scale keeps what the host sent
        { 22, 5.0f, 0.0f },       // Render_Scale: no option 5 -> Auto
        { 22, -1.0f, 0.0f },
        { 22, 3.0f, 3.0f },       // "50%"
        { 22, 2.75f, 2.75f },     // integer part 2 is an option
        { 16, 3.0f, 3.0f },       // Material "Solid"
        { 16, 12.0f, 0.0f },      // one past "Digital"
        { 16, nan, 0.0f },
        { 16, inf, 0.0f },
        { 19, 1e30f, 0.0f },      // Scope
    };
    for (const Case& c : cases) {
        // Setting reports success even when the value is replaced by 0; only reading it back shows
        // what was stored.
        EXPECT_EQ(Host().SetParameter(first, c.index, c.set), FF_SUCCESS);
        EXPECT_EQ(Host().GetParameter(first, c.index), std::optional<float>(c.stored))
            << "index " << c.index << " set " << c.set;
    }
    // NaN stands apart from the table because it compares unequal to itself, so EXPECT_EQ could
    // not confirm it.
    EXPECT_EQ(Host().SetParameter(first, 0, nan), FF_SUCCESS);
    EXPECT_TRUE(std::isnan(*Host().GetParameter(first, 0)));
}

TEST_F(InstanceParameters, InstancesAndPrototypeAreIndependent)
{
    // Neither value is the default 0.65, so a store shared by the instances or with the prototype
    // would show in one of the reads below.
    EXPECT_EQ(Host().SetParameter(first, 0, 0.1f), FF_SUCCESS);
    EXPECT_EQ(Host().SetParameter(second, 0, 0.9f), FF_SUCCESS);
    EXPECT_EQ(Host().GetParameter(first, 0), std::optional<float>(0.1f));
    EXPECT_EQ(Host().GetParameter(second, 0), std::optional<float>(0.9f));
    EXPECT_EQ(Host().GetParameterDefault(0), std::optional<float>(0.65f));

    // A new instance starts from the prototype's defaults, not a neighbour's values.
    FFInstanceID third = Host().InstantiateGl(Viewport(64, 36));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(Host().GetParameter(third, 0), std::optional<float>(0.65f));
    EXPECT_EQ(Host().DeinstantiateGl(third), FF_SUCCESS);
}

TEST_F(InstanceParameters, DisplayTextIsTheValueWithPercentF)
{
    struct Case {
        FFUInt32 index;
        float value;
        const char* text;
    };
    // The field holds 15 characters and a terminator. "-123456.000000" has 14 and fits; 1e20f
    // prints as 100000002004087734272.000000, of which the first 15 remain.
    const Case cases[] = {
        { 1, 20.0f, "20.000000" },
        { 0, 0.5f, "0.500000" },
        { 22, 3.0f, "3.000000" },
        { 1, -123456.0f, "-123456.000000" },
        { 1, 1e20f, "100000002004087" }, // 1e20f printed in full, cut to the 16-byte field
    };
    for (const Case& c : cases) {
        // The text is made from the stored value, so a failed set would make the next check
        // meaningless.
        ASSERT_EQ(Host().SetParameter(first, c.index, c.value), FF_SUCCESS);
        EXPECT_EQ(Host().GetParameterDisplayText(first, c.index), std::optional<std::string>(c.text));
    }
}

} // namespace
} // namespace fx::test
