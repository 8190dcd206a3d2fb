// The process-wide switch over folders and an environment of the test's own.
#include "diagnostics/PerfSwitch.h"

#include <gtest/gtest.h>

#include <set>

namespace fx::diag {
namespace {

// A world the switch looks at, and how often it looked.
struct FakeWorld {
    bool variable = false;
    std::vector<std::string> folders;
    std::set<std::string> files;
    int evaluations = 0;

    // The callbacks hold a pointer to this world, so it must outlive the switch and stay where it
    // is. In return, a test can change a field between two refreshes and the next evaluation sees
    // it.
    PerfSources Sources()
    {
        return {
            [this] {
                // Counting here works because one evaluation reads the variable once.
                ++evaluations;
                return variable;
            },
            [this] { return folders; },
            [this](const std::string& path) { return files.count(path) > 0; },
        };
    }
};

// The trailing separator belongs to the folder, so a marker's path is the folder followed directly
// by perf_on.
const char* const kDocuments = "C:\\Users\\ana\\Documents\\VyrFX\\";
const char* const kPublic = "C:\\Users\\Public\\Documents\\VyrFX\\";

TEST(PerfCandidateFolders, DocumentsFirstThenTheEnvironmentsInOrderWithDuplicates)
{
    EXPECT_EQ(PerfCandidateFolders("/home/ana/Dokumente", { "/home/ana/Documents", "/home/ana/Documents" }, '/'),
              (std::vector<std::string>{ "/home/ana/Dokumente/VyrFX/", "/home/ana/Documents/VyrFX/",
                                         "/home/ana/Documents/VyrFX/" }));
    // An empty documents folder adds no entry, so the first environment folder moves up to the
    // front.
    EXPECT_EQ(PerfCandidateFolders("", { "C:\\Users\\Public\\Documents" }, '\\'),
              (std::vector<std::string>{ kPublic }));
    EXPECT_TRUE(PerfCandidateFolders("", {}, '/').empty());
}

TEST(PerfSwitch, VariableAloneLogsIntoTheFirstCandidate)
{
    FakeWorld world{ true, { kDocuments, kPublic }, {} };
    PerfSwitch perf(world.Sources());
    perf.Refresh(100.0);
    EXPECT_TRUE(perf.Enabled());
    EXPECT_EQ(perf.LogFolder(), kDocuments);
}

TEST(PerfSwitch, AMarkerInALaterCandidateWinsEvenWithTheVariable)
{
    for (const bool variable : { false, true }) {
        // The marker sits in the second folder. With the variable set, a switch that settled on
        // the first candidate before looking for markers would answer kDocuments and fail.
        FakeWorld world{ variable, { kDocuments, kPublic }, { std::string(kPublic) + "perf_on" } };
        PerfSwitch perf(world.Sources());
        perf.Refresh(100.0);
        EXPECT_TRUE(perf.Enabled()) << variable;
        EXPECT_EQ(perf.LogFolder(), kPublic) << variable;
    }
}

TEST(PerfSwitch, OffWithNeitherAndWithoutAnyCandidate)
{
    FakeWorld none{ false, { kDocuments }, {} };
    PerfSwitch off(none.Sources());
    off.Refresh(100.0);
    EXPECT_FALSE(off.Enabled());
    EXPECT_EQ(off.LogFolder(), "");

    // On, but with nowhere to write.
    FakeWorld nowhere{ true, {}, {} };
    PerfSwitch homeless(nowhere.Sources());
    homeless.Refresh(100.0);
    // Enabled and LogFolder are separate answers: a caller can find the switch on and still get an
    // empty folder.
    EXPECT_TRUE(homeless.Enabled());
    EXPECT_EQ(homeless.LogFolder(), "");
}

TEST(PerfSwitch, LooksAtMostEveryThreeSecondsUnlessTheClockJumpsBack)
{
    FakeWorld world{ false, { kDocuments }, {} };
    PerfSwitch perf(world.Sources());
    perf.Refresh(100.0);
    // The marker appears just after the evaluation at 100, so the old answer must hold at 102.9
    // and change at 103.0, when exactly 3 s have passed.
    world.files.insert(std::string(kDocuments) + "perf_on");
    perf.Refresh(102.9);
    EXPECT_FALSE(perf.Enabled()) << "evaluated again before 3 s";
    EXPECT_EQ(world.evaluations, 1);
    perf.Refresh(103.0);
    EXPECT_TRUE(perf.Enabled());
    EXPECT_EQ(world.evaluations, 2);

    // Back by more than 10 s: the next evaluation would be too far ahead.
    world.files.clear();
    // The last evaluation was at 103, so this is 11 s back. The later step to 90 is just 2 s back
    // from the evaluation made here.
    perf.Refresh(92.0);
    EXPECT_FALSE(perf.Enabled());
    EXPECT_EQ(world.evaluations, 3);
    // Back by less: waits as usual.
    perf.Refresh(90.0);
    EXPECT_EQ(world.evaluations, 3);
}

TEST(PerfSwitch, AnEmptyCandidateListIsBuiltAgainLater)
{
    FakeWorld world{ false, {}, { std::string(kPublic) + "perf_on" } };
    PerfSwitch perf(world.Sources());
    perf.Refresh(100.0);
    EXPECT_FALSE(perf.Enabled());
    // The folders turn up after the first evaluation found none; an empty list kept for good would
    // hide the marker.
    world.folders = { kPublic };
    perf.Refresh(103.0);
    EXPECT_TRUE(perf.Enabled());
    EXPECT_EQ(perf.LogFolder(), kPublic);
}

} // namespace
} // namespace fx::diag
