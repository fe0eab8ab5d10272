// Stand learning replayed over week time on a loaded airport: placement,
// arrival and leaving with the gaps filled in (also across midnight), the
// uses of the airport file left alone, soft learning with its throttle, and
// what was learned read back from the learned file.
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "park_airport_test_fixture.h"

#include "foundation/options.h"
#include "foundation/week_time.h"
#include "status/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Lists the set half hours in ascending order, so a stay can be compared with a plain list: slots
// 20 to 23 mean 10:00 until 12:00.
std::vector<int> lf_slots(const HalfHours& h)
{
    std::vector<int> slots;
    for (int i = 0; i < kSlotsPerDay; ++i)
        if (h.test(static_cast<std::size_t>(i))) slots.push_back(i);
    return slots;
}

// Registration, airline and type are those of the use that SetUp gives A1, so the same aircraft is
// known on A1 and new on A2. The half span is converted from 18 m to nautical miles. The position
// stays unset; tests that need one fill it in.
LiveAircraft lf_liveAircraft(std::uint32_t hexid = 0x3c6444)
{
    LiveAircraft ac;
    ac.hexid = hexid;
    ac.callsign = "DLH4AB";
    ac.reg = "D-AIZZ";
    ac.airl = "DLH";
    ac.type = "A320";
    ac.category = 2;
    ac.halfSpan = 18.0 / 1852.0;
    return ac;
}

class StandLearningTest : public ParkAirportTest {
protected:
    // The base class comes first, because load works on what it prepares. Stand number 1 is A1 at
    // index 0, and number 2 is A2 at index 1.
    void SetUp() override
    {
        ParkAirportTest::SetUp();
        AirportFileBuilder file;
        file.stand(gf_stand("A1", 50.0450, 8.5600, 30.0, "", {gf_use("DLH", "A320", "D-AIZZ", 4, "20", "DLH4AB")}));
        file.stand(gf_stand("A2", 50.0460, 8.5600, 30.0));
        // If loading fails, the fatal check in SetUp keeps the test body from running, so a2()
        // never indexes a list without stands.
        ASSERT_EQ(load(file), "");
        // Reset after loading, so that the tests count just the updates they cause themselves.
        g_standUpdates = 0;
        g_softLearnSlots.clear();
    }
    void TearDown() override
    {
        gf_clearStands();
        g_softLearnSlots.clear();
        ParkAirportTest::TearDown();
    }
    // Looks the stand up on each call, so it also stays right after the list has been cleared and
    // loaded again.
    Stand& a2() { return g_stands[1]; }
};

// The aircraft is placed on Tuesday at slot 20 and leaves at the time of the case. Leaving at 23
// also fills 21 and 22, as the gap is short; leaving at 27 marks only 27 and keeps the hole.
TEST_F(StandLearningTest, PlacementAndLeavingFillTheStay)
{
    struct Case {
        std::string name;
        WeekTime leave;
        std::vector<int> slots;  // of the Tuesday use afterwards
    };
    const std::vector<Case> cases = {
        {"a gap of 3 is filled", {2, 23}, {20, 21, 22, 23}},
        {"a gap of 7 is not", {2, 27}, {20, 27}},
        {"the same half hour", {2, 20}, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the stand, so both the uses and the open visits of the previous one have
        // to go, or the size checks below would count them.
        a2().options.clear();
        a2().realIds.clear();
        g_standUpdates = 0;
        LiveAircraft ac = lf_liveAircraft();
        ASSERT_TRUE(gf_addRealOption(2, ac, false, {2, 20}, false));
        ASSERT_EQ(a2().options.size(), 1u);
        EXPECT_EQ(a2().options[0].seq, 1);
        EXPECT_EQ(a2().options[0].status, 0);
        EXPECT_EQ(a2().realIds.at(ac.hexid).time, (WeekTime{2, 20}));
        EXPECT_EQ(g_standUpdates, 1);
        // The window shows the running count, so it is 1 again on each pass after the counter was
        // set back.
        EXPECT_EQ(g_mainWindow.standUpdatesShown, 1);

        // The result tells whether the use changed. Leaving in the half hour of placement adds no
        // slot and gives false, but the visit still ends.
        EXPECT_EQ(gf_addRealOption(2, ac, true, c.leave, true), !(c.leave == WeekTime{2, 20}));
        ASSERT_EQ(a2().options.size(), 1u) << "one use of the registration that day";
        EXPECT_EQ(lf_slots(a2().options[0].hh), c.slots);
        EXPECT_FALSE(a2().realIds.contains(ac.hexid)) << "leaving removes the visit";
        EXPECT_EQ(a2().options[0].cs, "DLH4AB");
    }
}

// The stay runs from Monday slot 46 to Tuesday slot 1, three steps over midnight. It is split by
// day: 46 and 47 go to Monday's use, 0 and 1 to Tuesday's, which keeps its own slot 30. No third
// use may appear for the registration.
TEST_F(StandLearningTest, AStayAcrossMidnightFillsTheDaysOwnUse)
{
    LiveAircraft ac = lf_liveAircraft();
    ac.callsign = "DLH4CD";
    // Learned on Monday at 23:00; Tuesday already has a use of the registration.
    ASSERT_TRUE(gf_addRealOption(2, ac, false, {1, 46}, false));
    ASSERT_TRUE(gf_addRealOption(2, ac, false, {2, 30}, false));
    // The visit is set to Monday 23:00 by hand, because the placement on Tuesday came after it and
    // the stay is meant to begin on Monday.
    a2().realIds[ac.hexid] = StandVisit{{1, 46}, 1};
    ASSERT_TRUE(gf_addRealOption(2, ac, true, {2, 1}, true));
    ASSERT_EQ(a2().options.size(), 2u);
    EXPECT_EQ(lf_slots(a2().options[0].hh), (std::vector<int>{46, 47}));
    EXPECT_EQ(a2().options[0].day, 1);
    EXPECT_EQ(lf_slots(a2().options[1].hh), (std::vector<int>{0, 1, 30}));
    EXPECT_EQ(a2().options[1].day, 2);
    EXPECT_FALSE(a2().realIds.contains(ac.hexid));

    // Without a use of that day the new one takes the hours after midnight.
    a2().options.clear();
    // The earlier leaving removed the visit, so this placement starts a new one at Sunday 23:30.
    // Leaving on Monday at slot 1 then needs a new use, with day 1 and not 8.
    ASSERT_TRUE(gf_addRealOption(2, ac, false, {7, 47}, false));
    ASSERT_TRUE(gf_addRealOption(2, ac, true, {1, 1}, true));
    ASSERT_EQ(a2().options.size(), 2u);
    EXPECT_EQ(lf_slots(a2().options[0].hh), (std::vector<int>{47}));
    EXPECT_EQ(lf_slots(a2().options[1].hh), (std::vector<int>{0, 1}));
    EXPECT_EQ(a2().options[1].day, 1) << "Sunday is followed by Monday";
}

// A1 already has a use of this registration on day 4 from the airport file. Both placement and
// leaving are refused there, and neither the half hours nor the update count may move.
TEST_F(StandLearningTest, TheAirportFilesUsesStayAsTheyAre)
{
    LiveAircraft ac = lf_liveAircraft();
    // A copy, not a reference, so that a change to the use would show in the comparison.
    const HalfHours before = g_stands[0].options[0].hh;
    EXPECT_FALSE(gf_addRealOption(1, ac, false, {4, 21}, false));
    EXPECT_FALSE(gf_addRealOption(1, ac, true, {4, 22}, true));
    EXPECT_EQ(g_stands[0].options[0].hh, before);
    EXPECT_EQ(g_standUpdates, 0);
    // Not learned without a registration or callsign, or on an unknown stand.
    LiveAircraft noReg = lf_liveAircraft();
    noReg.reg.clear();
    EXPECT_FALSE(gf_addRealOption(2, noReg, false, {4, 21}, false));
    // Only stands 1 and 2 exist; an unknown number is refused without an exception.
    EXPECT_FALSE(gf_addRealOption(9, ac, false, {4, 21}, false));
    // Slot 48 is out of range. Here the exception is caught inside the call and logged, and the
    // caller just gets false, unlike gf_chooseStand, which lets it through.
    EXPECT_FALSE(gf_addRealOption(2, ac, false, {4, 48}, false));
    EXPECT_TRUE(log.contains("===> Add real option exception, hh_now: 48, invalid bitset position"));
    EXPECT_EQ(g_standUpdates, 0);
}

// The parts build on one another: the fixed clock makes the present slot 20 of Wednesday, and the
// update count taken after one step is the baseline for the next. An unchanged count means that
// nothing was learned.
TEST_F(StandLearningTest, SoftLearningAndItsThrottle)
{
    LEARN_SOFT.value = true;
    g_softLearningAllowed = true;
    // Wednesday 23 December 2026, 10:15 UTC: slot 20 of day 3.
    struct FixedClock {
        FixedClock() {
            gf_setWeekTimeFeedClock([]() -> std::int64_t { return 1798020900; });
            gf_setSystemClock([]() -> std::int64_t { return 1798020900; });  // the feed's stamp is taken
        }
        // Runs on every way out of the test, also when a fatal check returns early, so the fixed
        // time doesn't leak into other tests.
        ~FixedClock() {
            gf_setWeekTimeFeedClock(nullptr);
            gf_setSystemClock(nullptr);
        }
    } clock;
    LiveAircraft ac = lf_liveAircraft(0x400001);
    ac.reg = "D-SOFT";
    ac.position.lat = 50.0450;
    ac.position.lon = 8.5600;
    ac.agl = 0.0;
    // The throttle: not again in the same or the next two half hours.
    EXPECT_TRUE(lf_softLearningDue({3, 10}, ac.hexid));
    EXPECT_FALSE(lf_softLearningDue({3, 10}, ac.hexid));
    EXPECT_FALSE(lf_softLearningDue({3, 12}, ac.hexid));
    // Slot 13 is three after the 10 that was accepted. The refused call at 12 did not restart the
    // wait, or this one would be refused as well. Now 13 is remembered, which is why slot 14 is
    // refused even on the next day.
    EXPECT_TRUE(lf_softLearningDue({3, 13}, ac.hexid));
    EXPECT_FALSE(lf_softLearningDue({4, 14}, ac.hexid)) << "the day is not compared";
    // The same aircraft is used below, so the slots remembered from the direct calls are dropped
    // first.
    g_softLearnSlots.clear();

    // A stand is guessed for the aircraft: the free one of its size.
    const WeekTime now = gf_weekTime();
    ASSERT_EQ(now, (WeekTime{3, 20}));
    gf_learnSoftOption(ac, true);
    // Looks for the stand by its guessed use, marked with real equal to 0, since A1 and A2 have
    // the same size and either may be chosen.
    const auto guessed = std::find_if(g_stands.begin(), g_stands.end(), [](const Stand& s) {
        return std::any_of(s.options.begin(), s.options.end(), [](const StandOption& o) { return o.real == 0; });
    });
    ASSERT_NE(guessed, g_stands.end());
    EXPECT_EQ(guessed->options.back().day, now.day);
    EXPECT_TRUE(guessed->softIds.contains(ac.hexid));
    EXPECT_EQ(g_softLearnSlots.size(), 1u);
    const int updates = g_standUpdates;
    gf_learnSoftOption(ac, true);  // the same half hour: throttled
    EXPECT_EQ(g_standUpdates, updates);

    // A real use of the registration around now: no guess.
    LiveAircraft seen = lf_liveAircraft(0x400002);
    seen.reg = "D-ABCD";
    seen.position = ac.position;
    a2().options.push_back(StandOption{});
    StandOption& use = a2().options.back();
    use.reg = "D-ABCD";
    use.seq = 9;
    use.day = now.day;
    // Slot 19 is the half hour before the present one. The use is of that day and registration, so
    // the aircraft's stay is already known, and a use need not match the slot exactly to prevent a
    // guess.
    use.hh.set(19);
    const int before = g_standUpdates;
    // This aircraft has another hexid than the first, so the throttle is not what stops it.
    gf_learnSoftOption(seen, true);
    EXPECT_EQ(g_standUpdates, before);

    // Far from the airport, airborne above 2500 ft, or on a stand: nothing.
    for (int i = 0; i < 3; ++i) {
        // Each aircraft gets its own hexid, so only the condition under test can hold it back. One
        // is 0.2 degrees, or 12 nautical miles, farther north, one is at 3000 ft, and one is
        // already on stand 1.
        LiveAircraft other = lf_liveAircraft(0x500000 + static_cast<std::uint32_t>(i));
        other.reg = "OE-LXX";
        other.position = ac.position;
        other.agl = 0.0;
        if (i == 0) other.position.lat += 0.2;
        if (i == 1) other.agl = 3000.0;
        if (i == 2) other.standId = 1;
        gf_learnSoftOption(other, i != 1);
        EXPECT_EQ(g_standUpdates, before) << i;
    }
    g_softLearningAllowed = false;
}

// Goes full circle: learn on A2, write the learned file, drop all stands, then load the airport
// again and find the use.
TEST_F(StandLearningTest, WhatWasLearnedIsSavedAndReadBack)
{
    LiveAircraft ac = lf_liveAircraft();
    ASSERT_TRUE(gf_addRealOption(2, ac, false, {2, 20}, false));
    ASSERT_TRUE(gf_addRealOption(2, ac, true, {2, 23}, true));
    AirportFile file;
    file.airportName = info.airportName;
    file.publisher = info.publisher;
    file.stands = g_stands;
    // The folder of the learned file is created before writing.
    std::filesystem::create_directories(info.learnedPath.parent_path());
    ASSERT_TRUE(file.write(info.learnedPath, AirportFile::learnedFile, false));
    // Emptied before loading, so what is checked afterwards can't be left over from memory.
    gf_clearStands();
    AirportFileBuilder archived;
    archived.stand(gf_stand("A1", 50.0450, 8.5600, 30.0, "", {gf_use("DLH", "A320", "D-AIZZ", 4, "20", "DLH4AB")}));
    // The archived A2 has no uses, so the slots 20 to 23 found below can only come from the
    // learned file. A1 is in both files with the same use, which has to be merged into one.
    archived.stand(gf_stand("A2", 50.0460, 8.5600, 30.0));
    ASSERT_EQ(load(archived), "");
    ASSERT_EQ(a2().options.size(), 1u);
    EXPECT_EQ(lf_slots(a2().options[0].hh), (std::vector<int>{20, 21, 22, 23}));
    EXPECT_EQ(a2().options[0].reg, "D-AIZZ");
    EXPECT_EQ(a2().options[0].day, 2);
    EXPECT_EQ(a2().options[0].status, 0);
    EXPECT_EQ(g_stands[0].options.size(), 1u) << "the archived use is not doubled";
}

} // namespace
