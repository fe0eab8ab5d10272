// Refused titles and the matching's log reports: the summary of a small run,
// the 19th and 20th refusal, the no-match list; and a rescan between two runs
// that leaves no view of the old tables behind.
#include "aircraft/livery_matching.h"
#include "aircraft/livery_tables.h"
#include "aircraft/matching_summary.h"
#include "foundation/exceptions.h"
#include "foundation/options.h"
#include "traffic/traffic_step.h"
#include "status/main_window.h"

#include "support/livery_tables_builder.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Fixture for tests that share global state. The livery tables are emptied on both sides of each
// test, so nothing is matched against what an earlier test built, and LOG is switched off again
// because one test turns it on. Tests note the number of captured log lines, call a report
// function and compare only the lines added since.
class MatchingSummary : public ::testing::Test {
protected:
    void SetUp() override { gf_clearLiveryTablesForTest(); }
    void TearDown() override
    {
        gf_clearLiveryTablesForTest();
        LOG.value = false;
    }
    // Needs a count taken earlier from the same capture; a count larger than the present one would
    // give an invalid range. The lines are copied into one local vector first, so that both
    // iterators belong to the same object.
    std::vector<std::string> linesSince(std::size_t before) const
    {
        const std::vector<std::string> all = log.lines();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    static AircraftData refused(const std::string& callsign, const std::string& airline, const std::string& type,
                                std::string_view title)
    {
        AircraftData a;
        a.callsign = callsign;
        a.airl = airline;
        a.type = type;
        a.title = title;
        return a;
    }

    LogCapture log;
};

TEST_F(MatchingSummary, SummaryOfASmallRun)
{
    // The capture may already hold lines, so the comparison starts from the count at this point
    // and not from zero.
    const std::size_t fresh = log.lines().size();
    gf_logMatchingSummary();
    // The leading line break shows up in the captured log as an empty line of its own, which is
    // why the expected lists hold "" followed by top.substr(1).
    const std::string top = "\n" + std::string(31, '*') + " live traffic livery matching summary " + std::string(31, '*');
    const std::string bottom = std::string(100, '*') + "\n";
    // Log lines keep their own line breaks: "\n" + stars is an empty line and the stars.
    EXPECT_THAT(linesSince(fresh), ElementsAre("", top.substr(1), "Matches at step: ", "  1: 0", "  2: 0", "  3: 0",
                                               "  4: 0", "  5: 0", "  6: 0", std::string(100, '*'), ""));

    // One count per matching step, in step order: the second report must show 3 for step 1, 2 for
    // step 2 and 1 for step 4. The zero steps are still printed.
    g_matchCounts = {3, 2, 0, 1, 0, 0};
    // B738 AAL is refused first and again third, with A320 EZY in between. The report must list
    // each once and in sorted order, A320 before B738, while the list of refusals itself grows to
    // three.
    gf_liveryNotCreated(refused("AAL1", "AAL", "B738", "B738 AAL"));
    gf_liveryNotCreated(refused("EZY2", "EZY", "A320", "A320 EZY"));
    gf_liveryNotCreated(refused("AAL3", "AAL", "B738", "B738 AAL"));
    EXPECT_TRUE(log.contains("AAL3 \"B738 AAL\" could not be created by your Sim!"));
    {
        // The message text is shared data guarded by this mutex. The inner block releases the lock
        // before the next report is asked for.
        std::lock_guard lock(g_mainWindow.messageMutex);
        EXPECT_EQ(g_mainWindow.messageText, "AAL3 \"B738 AAL\" could not be created by your Sim!");
    }
    const std::size_t before = log.lines().size();
    gf_logMatchingSummary();
    EXPECT_THAT(linesSince(before),
                ElementsAre("", top.substr(1), "Matches at step: ", "  1: 3", "  2: 2", "  3: 0", "  4: 1", "  5: 0",
                            "  6: 0", "", "Could not be created by P3D:", "  A320 EZY", "  B738 AAL",
                            std::string(100, '*'), ""));
    // One hundred stars and the line break; that break is what gives the last empty line in both
    // expected reports.
    EXPECT_EQ(bottom.size(), 101u);
    EXPECT_EQ(g_uncreatableTitles.size(), 3u) << "a title refused twice counts twice";
}

TEST_F(MatchingSummary, TheTwentiethRefusalRaisesError81)
{
    // i % 10 gives only ten different titles in nineteen refusals: "Refused 1" to "Refused 9" come
    // twice and "Refused 0" once. A limit that counted distinct titles would therefore not be
    // reached by the twentieth call.
    for (int i = 1; i <= 19; ++i) {
        const std::string title = "Refused " + std::to_string(i % 10);  // repeats count
        EXPECT_NO_THROW(gf_liveryNotCreated(refused("CS" + std::to_string(i), "DLH", "A320", title))) << i;
    }
    EXPECT_FALSE(log.contains("Error 81"));
    // Caught by hand because the text of the exception is checked as well as its type. ADD_FAILURE
    // does not leave the test, so the log checks below still run if nothing is thrown.
    try {
        gf_liveryNotCreated(refused("CS20", "DLH", "A320", "Refused 20"));
        ADD_FAILURE() << "no error 81";
    } catch (const vtl::UserErrorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("81"));
        EXPECT_THAT(e.what(), HasSubstr("there are too many liveries that could not be created by P3D!, see Log.txt"));
    }
    // The refusal that goes over the limit must still be logged with its callsign and title, so
    // the throw may not come before that line is written.
    EXPECT_TRUE(log.contains("CS20 \"Refused 20\" could not be created by your Sim!"));
    EXPECT_TRUE(log.contains("===> Error 81, there are too many liveries that could not be created by P3D!"));
    // The limit is not a single event: the refusal after the twentieth throws as well.
    EXPECT_THROW(gf_liveryNotCreated(refused("CS21", "DLH", "A320", "Refused 21")), vtl::UserErrorException);
}

TEST_F(MatchingSummary, NoMatchListOnlyWhileLogIsOn)
{
    g_unmatched = {"DLH B712 D-AIBL", "EIN A320 EI-FAB"};
    // With two entries waiting, the switch alone must keep the list out of the log.
    LOG.value = false;
    std::size_t before = log.lines().size();
    gf_logNoMatchList();
    EXPECT_TRUE(linesSince(before).empty());
    LOG.value = true;
    gf_logNoMatchList();
    EXPECT_THAT(linesSince(before), ElementsAre("", "No match found for: ", "DLH B712 D-AIBL", "EIN A320 EI-FAB", ""));
    EXPECT_EQ(g_unmatched.size(), 2u) << "the list stays";
    // LOG is still on here, so this checks the other condition: an empty list writes nothing at
    // all, not even its heading.
    g_unmatched.clear();
    before = log.lines().size();
    gf_logNoMatchList();
    EXPECT_TRUE(linesSince(before).empty());
}

// A rescan asked for while traffic runs: the restart empties the traffic
// tables and the title cache, the restarted start-up clears the livery tables
// and builds new ones. Nothing keeps a view of the old titles (AddressSanitizer
// would see its use), and the refused titles stay refused.
TEST_F(MatchingSummary, RescanLeavesNoViewOfTheOldTables)
{
    // With random choice off, the title picked is predictable, and the two exact title checks
    // below depend on that.
    MATCHING_DEPTH.value = 4;
    RANDOM.value = false;
    gf_buildLiveryTablesForTest({{gf_livery("DLH", "A321", "A321 DLH old"), gf_livery("DLH", "A321", "Z refused A321"),
                                  gf_livery("ZZZ", "A321", "old generic")}});
    // This reference ends its life at gf_resetTraffic, which empties g_liveAircraft; the second
    // half of the test takes a new aircraft instead.
    LiveAircraft& flying = g_liveAircraft.emplace_back();
    flying.airl = "DLH";
    flying.type = "A321";
    flying.hexid = 30001;
    ASSERT_TRUE(flying.lookUpTitle());
    EXPECT_EQ(flying.title, "A321 DLH old");
    // The title is looked up in the tables and not given as a literal, so that a stored view of it
    // would point into memory that the rescan frees.
    gf_liveryNotCreated(refused("DLH1", "DLH", "A321", lf_findLiveryTitle("Z refused A321")));

    // Traffic goes first and the tables after it, since aircraft and title cache hold titles found
    // in those tables.
    gf_resetTraffic();
    EXPECT_TRUE(g_titleCache.empty());
    EXPECT_TRUE(g_liveAircraft.empty());
    gf_clearLiveryTables();
    // New tables whose strings live elsewhere; the same title text is refused.
    g_liveries = {gf_livery("DLH", "A321", "Z refused A321"), gf_livery("DLH", "A321", "new A321 DLH")};
    // The build steps are done by hand: sort the list, fill the three tables, then clear the list,
    // so that the next lookup has to work from the built tables alone.
    g_liveries.sort(lf_liveryLess);
    lf_buildAirlineLiveries();
    lf_buildAirlineModelLiveries();
    lf_buildModelLiveries();
    g_liveries.clear();
    LiveAircraft& next = g_liveAircraft.emplace_back();
    next.airl = "DLH";
    next.type = "A321";
    // Same airline, type and hexid as the first aircraft, so a result left over from the first
    // lookup would show itself as the old title.
    next.hexid = 30001;
    ASSERT_TRUE(next.lookUpTitle());
    // Both new liveries fit DLH A321, but "Z refused A321" was refused before the rescan, which
    // leaves this one.
    EXPECT_EQ(next.title, "new A321 DLH");
    const std::size_t before = log.lines().size();
    gf_logMatchingSummary();
    // The report names a refusal by its type and airline and not by its title: the refused title
    // was "Z refused A321", yet the line reads A321 DLH.
    EXPECT_THAT(linesSince(before), ::testing::Contains("  A321 DLH"));
    gf_resetTraffic();
    // Both options are global and SetUp does not reset them, so they go back to their defaults
    // here for the tests that follow.
    MATCHING_DEPTH.value = MATCHING_DEPTH.defaultValue;
    RANDOM.value = RANDOM.defaultValue;
}

} // namespace
