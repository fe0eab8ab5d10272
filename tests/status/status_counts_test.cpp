// The recount of the status counters over the aircraft tables.
#include <gtest/gtest.h>

#include "platform/window_shell.h"
#include "records/aircraft_records.h"
#include "traffic/removal_rules.h"
#include "status/main_window.h"
#include "status/status_counts.h"

namespace {

LiveAircraft lf_live(uint32_t simStatus, uint32_t state)
{
    LiveAircraft a;
    a.simStatus = simStatus;
    a.state = state;
    return a;
}

ParkedAircraft lf_parked(uint32_t simStatus)
{
    ParkedAircraft a;
    a.simStatus = simStatus;
    return a;
}

class StatusCounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        testShell = &shell::gf_useHeadlessShell();
        gf_resetStatusWindow();
        // No window is created in these tests, so the flag is set by hand and taken back in
        // TearDown.
        g_mainWindow.hwnd = true;
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        // Null pointers take out counters that an earlier test installed.
        gf_setParkedCounters(nullptr, nullptr);
    }
    void TearDown() override
    {
        g_mainWindow.hwnd = false;
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        gf_setParkedCounters(nullptr, nullptr);
    }
    shell::HeadlessShell* testShell = nullptr;
};

TEST_F(StatusCounts, CountsByObjectStatusAndFlightState)
{
    gf_setParkedCounters(&gf_countParkedLive, nullptr);
    g_liveAircraft = {lf_live(inSim, airborne), lf_live(inSim, taxi),        lf_live(inSim, parked),
                      lf_live(inSim, parked),   lf_live(createRequested, airborne), lf_live(removing, taxi),
                      lf_live(notCreated, parked)};
    g_parkedAircraft = {lf_parked(inSim), lf_parked(removing), lf_parked(notCreated), lf_parked(createRequested),
                        lf_parked(inSim)};
    gf_updateStatusCounts();
    // Only the airborne and the taxiing aircraft that are inSim count as live. The two parked ones
    // that are inSim go to parkedLiveCount instead, and the three with another status go to
    // neither.
    EXPECT_EQ(g_mainWindow.liveCount, 2);
    EXPECT_EQ(g_mainWindow.parkedLiveCount, 2);
    EXPECT_EQ(g_mainWindow.parkedStaticCount, 3);
}

TEST_F(StatusCounts, RepaintsOnlyWhenACountChanged)
{
    g_liveAircraft = {lf_live(inSim, airborne)};
    // Repaints are counted from here, so those requested earlier do not matter.
    const auto start = testShell->invalidateCount();
    gf_updateStatusCounts();
    EXPECT_EQ(testShell->invalidateCount(), start + 1) << "the live count changed: status band";
    gf_updateStatusCounts();
    EXPECT_EQ(testShell->invalidateCount(), start + 1) << "nothing changed";
    // The static count goes from 0 to 1 although no counter function is set, and the unchanged
    // live count adds no second repaint.
    g_parkedAircraft = {lf_parked(inSim)};
    gf_updateStatusCounts();
    EXPECT_EQ(testShell->invalidateCount(), start + 2) << "the static count changed: parking band";
}

TEST_F(StatusCounts, CountersOfTheParkingRulesAreUsedOnceSet)
{
    // The lambdas capture nothing, so they convert to plain function pointers. They return -1
    // unless called with true, so 11 and 22 also prove the argument. Both tables are empty, so
    // neither number can come from counting entries.
    gf_setParkedCounters([](bool update) { return update ? 11 : -1; }, [](bool update) { return update ? 22 : -1; });
    gf_updateStatusCounts();
    EXPECT_EQ(g_mainWindow.parkedLiveCount, 11);
    EXPECT_EQ(g_mainWindow.parkedStaticCount, 22);
}

}  // namespace
