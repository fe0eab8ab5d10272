// The renewal of the static parked aircraft on stands built in the test: the
// week-time order, which aircraft stay and which go, the departure that
// replaces an arrival, and the surplus of live and static parked aircraft.
#include "static_parking_fixture.h"

#include <algorithm>

namespace {

using ParkingRenewal = StaticParkingTest;

// The order wraps between Sunday and Monday: Sunday slot 40 is before Monday slot 2, and not the
// other way round. Other days compare plainly, so Saturday is not earlier than Monday although the
// next Monday is two days off.
TEST(WeekTimeOrder, EarlierThanAndNewestFirst)
{
    struct Case {
        WeekTime t, T;
        bool earlier;
    };
    const std::vector<Case> cases = {
        {{2, 10}, {2, 11}, true},  {{2, 11}, {2, 10}, false}, {{2, 10}, {2, 10}, false},
        {{7, 40}, {1, 2}, true},   {{1, 2}, {7, 40}, false},  {{1, 0}, {6, 0}, true},
        {{6, 0}, {1, 0}, false},   {{3, 47}, {4, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gf_weekTimeEarlier(c.t, c.T), c.earlier) << c.t.text() << " before " << c.T.text();

    // Ages count half hours backwards from the second argument, around a week of 7 * 48 = 336
    // slots. From Monday slot 2 back to Sunday slot 47 is 3. A time one slot ahead gives -1, which
    // wraps to 335.
    EXPECT_EQ(gf_weekTimeAge({7, 47}, {1, 2}), 3);
    EXPECT_EQ(gf_weekTimeAge({1, 1}, {1, 2}), 1);
    EXPECT_EQ(gf_weekTimeAge({1, 3}, {1, 2}), 335) << "a time just after now is a week old";
}

TEST_F(ParkingRenewal, StayersAndParkedAircraftSortNewestFirst)
{
    // The clock matters to the sort because age is measured from now. Sunday slot 47 is 3 half
    // hours old and Monday slot 1 is 1, so MON* comes first although its day number is lower.
    at({1, 2});  // Monday 01:00
    g_staticStayers.clear();
    lf_addStaticStayer("SUN*", "", "", "", {}, {7, 47}, 1, false);
    lf_addStaticStayer("MON*", "", "", "", {}, {1, 1}, 2, false);
    lf_sortStayersNewestFirst();
    EXPECT_EQ(g_staticStayers.front().callsign, "MON*");

    // From Wednesday slot 20 the ages are 48 for TUE, 96 for MON and 144 for SUN. Sorting by the
    // bare day number would wrongly put Sunday, day 7, in front.
    at({3, 20});  // Wednesday 10:00
    std::vector<ParkedAircraft> parked(3);
    parked[0].callsign = "SUN";
    parked[0].parkedAt = {7, 20};
    parked[1].callsign = "TUE";
    parked[1].parkedAt = {2, 20};
    parked[2].callsign = "MON";
    parked[2].parkedAt = {1, 20};
    lf_sortParkedNewestFirst(parked);
    EXPECT_EQ(parked[0].callsign, "TUE");
    EXPECT_EQ(parked[1].callsign, "MON");
    EXPECT_EQ(parked[2].callsign, "SUN");
}

TEST_F(ParkingRenewal, EachStaticAircraftStaysOrGoes)
{
    struct Case {
        std::string name;
        std::function<void()> arrange;
        bool stays;
        std::size_t queued;  // new positions left in the queue
    };
    // A1 holds DLH100* as its Tuesday use of 08:00 to 11:00; B1 far away is free.
    const std::vector<Case> cases = {
        {"its use still fits: the position found for it is itself", [] {}, true, 0},
        {"its callsign flies live now", [] { heardInFeed({"DLH100"}); }, false, 0},
        {"its departure flies live now", [] { heardInFeed({"DLH101"}); }, false, 0},
        {"a use of another aircraft that began after it parked",
         [] {
             // The new use starts at slot 17, one after the aircraft parked at slot 16, so the
             // stand has since passed to another aircraft. The parked one goes and the newer use
             // is queued in its place.
             byName("A1").options.clear();
             use(byName("A1"), "BAW", "A320", "G-EUUA", 2, 17, 18, "BAW906");
         },
         false, 1},
        {"a use of another aircraft that began before it parked",
         [] {
             // Slot 10 lies before the parking at slot 16, so the aircraft on the stand is the
             // more recent of the two and keeps it.
             byName("A1").options.clear();
             use(byName("A1"), "BAW", "A320", "G-EUUA", 2, 10, 14, "BAW906");
         },
         true, 0},
        {"its use ended long ago",
         [] {
             // The use ends at slot 4, 16 half hours before now at slot 20. With a fit of 4 the
             // search does not reach it, so nothing supports the aircraft any longer and nothing
             // replaces it.
             byName("A1").options.clear();
             use(byName("A1"), "DLH", "A320", "D-AIZA", 2, 2, 4, "DLH100", "DLH101");
             MAX_FIT.value = 4;
         },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so stands, aircraft, queue and the fit changed by the last
        // case are rebuilt here. Heard callsigns are not reset: the later case that stays relies
        // on a renewal having used up what was heard before it.
        g_stands.clear();
        g_parkedAircraft.clear();
        g_staticParkingQueue.clear();
        MAX_FIT.value = 47;
        use(stand("A1", 0.0), "DLH", "A320", "D-AIZA", 2, 16, 22, "DLH100", "DLH101");
        stand("B1", 300.0);
        stand("B2", 600.0);
        loaded();
        parkedStatic(byName("A1"), "DLH100*", "DLH", "A320", {2, 16}, "DLH100", "DLH101");
        // The change comes after loading and parking, so the aircraft already stands there when
        // its use is swapped or its callsign is heard.
        c.arrange();
        gf_parkingAdjustments();
        EXPECT_EQ(g_parkedAircraft.front().simStatus, c.stays ? inSim : removing);
        EXPECT_EQ(g_staticParkingQueue.size(), c.queued);
        EXPECT_TRUE(logged(fmt::format("Parking adjustments: {} to be removed, {} to be added", c.stays ? 0 : 1,
                                       c.queued)));
    }
}

TEST_F(ParkingRenewal, AnOverlappingNewPositionNextDoorGoesToTheNewer)
{
    Stand& a1 = stand("A1", 0.0);
    stand("A2", 50.0);  // the circles overlap
    stand("A3", 300.0);
    loaded();
    // Both positions have a fit of 2, which from slot 20 means slot 18. An aircraft parked at slot
    // 10 is older and yields to the new use on A2. One parked at slot 19 is newer, so it stays and
    // A2's position is dropped from the queue. A3 lies 300 m away and its position survives in
    // both rounds.
    for (const bool olderAircraft : {true, false}) {
        SCOPED_TRACE(olderAircraft ? "the aircraft parked before the new use" : "the aircraft parked after it");
        g_parkedAircraft.clear();
        g_staticStayers.clear();
        // The fixture's own clearing does not cover the remove list, so it is emptied here before
        // its size is checked.
        g_removeList.clear();
        // A388s on A2 and A3, found 2 half hours back: A2's touches the one on A1.
        g_staticParkingQueue = {position(3, 2, {"UAE", "A388"}, "UAE47"), position(2, 2, {"UAE", "A388"}, "UAE45")};
        const ParkedAircraft& a =
            parkedStatic(a1, "DLH17*", "DLH", "A388", olderAircraft ? WeekTime{2, 10} : WeekTime{2, 19});
        lf_judgeStaticParked(a, {2, 20});
        EXPECT_EQ(g_removeList.size(), olderAircraft ? 1u : 0u);
        EXPECT_EQ(g_staticStayers.size(), olderAircraft ? 0u : 1u);
        EXPECT_EQ(queuedStands(), olderAircraft ? (std::vector<std::string>{"A3", "A2"})
                                                : (std::vector<std::string>{"A3"}));
    }
}

TEST_F(ParkingRenewal, JustAfterMidnightYesterdaysUseStillCounts)
{
    struct Case {
        std::string name;
        int sundayFirst, sundayLast;
        bool mondayUse;
        bool stays;
    };
    // Monday 01:00 with a fit of 5 half hours: the window reaches back to
    // Sunday 22:00 (slots 44 to 47 of Sunday).
    const std::vector<Case> cases = {
        {"Sunday evening, no Monday use", 40, 44, false, true},
        {"Sunday evening and a Monday use elsewhere in the day", 40, 44, true, true},
        {"Sunday afternoon", 30, 35, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stands.clear();
        g_parkedAircraft.clear();
        at({1, 2});
        MAX_FIT.value = 5;
        Stand& a1 = stand("A1", 0.0);
        // The use names no callsign or registration, so DLH17* can match it just by airline and
        // type. A last slot of 44 is barely inside the window, while one of 35 falls outside it.
        use(a1, "DLH", "A320", "", 7, c.sundayFirst, c.sundayLast);
        // Slots 30 and 31 of Monday are still to come at 01:00. Having a use on the current day
        // must not keep the search from looking back into Sunday.
        if (c.mondayUse) use(a1, "DLH", "A320", "", 1, 30, 31);
        loaded();
        parkedStatic(a1, "DLH17*", "DLH", "A320", {7, 42});
        gf_parkingAdjustments();
        // The search has to go through the whole permitted fit, across midnight, rather than stop
        // at the start of Monday.
        EXPECT_EQ(g_realFitReached, 5);
        EXPECT_EQ(g_parkedAircraft.front().simStatus, c.stays ? inSim : removing);
    }
}

TEST_F(ParkingRenewal, AnArrivalThatEndsNowIsReplacedByItsDeparture)
{
    Stand& a1 = stand("A1", 0.0);
    // Slot 20 is both the use's last half hour and the current time, the moment at which the
    // arrival DLH100 gives way to DLH101.
    use(a1, "DLH", "A320", "D-AIZA", 2, 15, 20, "DLH100", "DLH101");
    loaded();
    parkedStatic(a1, "DLH100*", "DLH", "A320", {2, 15}, "DLH100", "DLH101");
    gf_parkingAdjustments();
    EXPECT_EQ(g_parkedAircraft.front().simStatus, removing);
    ASSERT_EQ(g_staticParkingQueue.size(), 1u);
    // The cleared flag makes the parking take the second callsign, so the same use yields DLH101*
    // instead of DLH100* once more.
    EXPECT_FALSE(g_staticParkingQueue.front().useCs);
    EXPECT_TRUE(logged("Parking adjustments: 1 to be removed, 1 to be added"));

    gf_parkNextStatic();
    // The arrival is still in the list while it is being removed, so the departure is found at the
    // back and shares stand 1 with it for a while.
    const ParkedAircraft& departure = g_parkedAircraft.back();
    EXPECT_EQ(departure.callsign, "DLH101*");
    EXPECT_EQ(departure.standId, 1u);
    EXPECT_EQ(departure.parkedAt, (WeekTime{2, 15})) << "it has stood there since the arrival";
}

TEST_F(ParkingRenewal, TooManyLiveParkedAircraftTheLongestParkedGo)
{
    // The fixture's 30 percent of 20 stands allows 6 parked aircraft. Eight live ones are
    // therefore 2 too many.
    for (int i = 0; i < 20; ++i) stand("S" + std::to_string(i), 200.0 * i);
    loaded();
    // LIVEi parked i minutes ago (in the steady clock's 100 ns ticks): LIVE7 longest.
    constexpr std::int64_t kMinute = 600'000'000;
    for (int i = 0; i < 8; ++i) live("LIVE" + std::to_string(i), parked, static_cast<std::uint32_t>(i + 1), -i * kMinute);
    gf_parkingAdjustments();
    EXPECT_TRUE(logged("Parking adjustments: 2 more live ac than wanted"));
    std::vector<std::string> removed;
    for (const LiveAircraft& a : g_liveAircraft)
        if (a.simStatus == removing) removed.push_back(a.callsign);
    // The names are gathered in the order of the aircraft list, not of removal, so LIVE6 comes
    // before LIVE7.
    EXPECT_EQ(removed, (std::vector<std::string>{"LIVE6", "LIVE7"}));
    EXPECT_EQ(g_liveStayers.size(), 6u);
}

TEST_F(ParkingRenewal, TheSurplusGoesStageByStageAndEndsWhenNothingIsLeft)
{
    for (const bool initialLoadOnly : {false, true}) {
        SCOPED_TRACE(initialLoadOnly ? "INITIAL_LOAD_ONLY" : "renewals");
        g_stands.clear();
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        INITIAL_LOAD_ONLY.value = initialLoadOnly;
        // Two live aircraft and one static being created make 3 against a limit of 2, a surplus of
        // 1. In a renewal one live aircraft pays for it. With INITIAL_LOAD_ONLY the live ones are
        // left alone, and the surplus simply remains.
        CUSTOM_MAX_PARK.value = 2;
        for (int i = 0; i < 6; ++i) stand("S" + std::to_string(i), 200.0 * i);
        // S5 is free and its use covers the current slot 20, so it would be a candidate if the
        // limit left room.
        use(byName("S5"), "DLH", "A320", "", 2, 18, 22);
        loaded();
        live("LIVE1", parked, 1);
        live("LIVE2", parked, 2);
        // Still being created: it keeps its stand and counts.
        parkedStatic(byName("S3"), "DLH9*", "DLH", "A320", {2, 20}).simStatus = createRequested;
        gf_parkingAdjustments();
        EXPECT_TRUE(g_staticParkingQueue.empty()) << "no new position while the stands are full";
        const auto removedLive = std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                               [](const LiveAircraft& a) { return a.simStatus == removing; });
        EXPECT_EQ(removedLive, initialLoadOnly ? 0 : 1);
        EXPECT_EQ(g_parkedAircraft.front().simStatus, createRequested);
    }
}

TEST_F(ParkingRenewal, AStaticStillBeingCreatedKeepsItsStand)
{
    Stand& a1 = stand("A1", 0.0);
    use(a1, "DLH", "A320", "D-AIZA", 2, 18, 22, "DLH100");
    use(stand("A2", 300.0), "DLH", "A320", "D-AIZB", 2, 18, 22, "DLH102");
    // The extra stands raise the share: 30 percent of 6 stands is 1.8, where 2 stands would give
    // 0.6. That leaves room for A2 next to the aircraft on A1, so the test can tell a skipped A1
    // from a full airport.
    for (int i = 0; i < 4; ++i) stand("F" + std::to_string(i), 600.0 + 200.0 * i);
    loaded();
    parkedStatic(a1, "DLH100*", "DLH", "A320", {2, 20}, "DLH100").simStatus = createRequested;
    gf_parkingAdjustments();
    EXPECT_EQ(queuedStands(), (std::vector<std::string>{"A2"})) << "A1 is not filled a second time";
}

} // namespace
