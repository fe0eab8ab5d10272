// The removal rules: ghosts and their real twins, static parked aircraft that
// are the same aircraft as a live one, the reserved stand, the bulk removal of
// the static aircraft, the parked live count and its average, the live
// stayers with their aging, maxPark, MAX_LIVE with the farthest aircraft, and
// the withdrawal of waiting creation requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "removal_fixture.h"
#include "airports/stand_choice.h"
#include "foundation/week_time.h"

namespace {

// Each test fills the global aircraft tables, calls one rule and reads the outcome from status
// fields, queues and log. An aircraft leaves in one of three ways: one in the simulator turns to
// removing and its object id is queued, one whose request is still waiting is withdrawn, and one
// whose request has gone out is flagged for removal once it is created. Tests that loop over cases
// empty the tables before each case, since a leftover record would take part in the next. Parking
// ages come from steady-clock stamps for live aircraft and from half-hour week times for averages
// and static aircraft.
class Removal : public RemovalTest {};

CreationRequest lf_request(std::uint32_t hexid, const std::string& callsign) {
    CreationRequest r;
    r.hexid = hexid;
    r.callsign = callsign;
    return r;
}

// ---- ghosts ------------------------------------------------------------------

TEST_F(Removal, GhostGivesWayToItsRealTwinAndIsRecordedOnce) {
    makeLive(1, "ABC123_");
    makeLive(2, "ABC123__");  // the ghost of the ghost stays
    gf_removeGhostOf("ABC123");
    EXPECT_TRUE(removed(1));
    EXPECT_FALSE(removed(2));
    EXPECT_EQ(g_ghostCallsigns, std::vector<std::string>{"ABC123_"});
    EXPECT_TRUE(log.contains("ABC123_  is a ghost and will be removed, continue with ABC123"));
    // A second report of the real one finds no ghost left to remove.
    gf_removeGhostOf("ABC123");
    // The ghost is already removing, so the second call adds neither a name nor a queue entry.
    EXPECT_EQ(g_ghostCallsigns.size(), 1u);
    EXPECT_EQ(g_removalQueue.size(), 1u);
    // Empty callsigns name no ghost.
    makeLive(3, "_");
    // An empty callsign plus the ghost mark would be exactly "_", the callsign of aircraft 3, so
    // the rule has to refuse the empty text before it searches.
    gf_removeGhostOf("");
    EXPECT_FALSE(removed(3));
}

TEST_F(Removal, ParkedGhostIsLoggedWithItsStand) {
    makeStand("V155", kHere);
    LiveAircraft& ghost = makeLive(1, "DLH4AB_", parked);
    // Stands are numbered from 1 in the order they are made, so 1 means V155; the log line gets
    // the stand's name through this number.
    ghost.standId = 1;
    gf_removeGhostOf("DLH4AB");
    EXPECT_TRUE(log.contains("V155    : DLH4AB_  is a ghost and will be removed, continue with DLH4AB"));
}

// A ghost whose creation has not gone out is never made; one whose creation
// went out is removed as soon as it is created; either way it is recorded once.
TEST_F(Removal, GhostWithACreationPendingIsWithdrawnOrRemovedWhenCreated) {
    // The pending step sets how far the creation has come. With a queued request or an id in
    // g_newLiveIds it can still be withdrawn; with neither, the request counts as sent and only
    // the flag for later removal is left.
    struct Case {
        const char* what;
        std::function<void()> pending;
        bool erased;
        bool removeWhenCreated;
    };
    const Case cases[] = {
        {"request queued", [] { g_liveCreationQueue.push_back(lf_request(1, "ABC1_")); }, true, false},
        {"placed, request not made", [] { g_newLiveIds.push_back(1); }, true, false},
        {"request sent to the simulator", [] {}, false, true},
    };
    for (const Case& c : cases) {
        clearAll();
        reset();
        makeLive(1, "ABC1_", airborne, createRequested);
        makeLive(2, "OTHER");
        // An unrelated request waits in the same queue, so that a withdrawal which takes more than
        // the ghost's own entry is noticed.
        g_liveCreationQueue.push_back(lf_request(2, "OTHER"));
        c.pending();
        gf_removeGhostOf("ABC1");
        LiveAircraft* ghost = liveById(1);
        // The record stays in the table and is only marked. Erasing it here would shift the
        // records behind it under a caller that is walking the table.
        ASSERT_NE(ghost, nullptr) << c.what << ": a walk over the table keeps its place";
        EXPECT_EQ(ghost->eraseNow, c.erased) << c.what;
        EXPECT_EQ(ghost->removeWhenCreated, c.removeWhenCreated) << c.what;
        EXPECT_NE(ghost->simStatus, inSim) << c.what;
        EXPECT_TRUE(g_newLiveIds.empty()) << c.what;
        ASSERT_EQ(g_liveCreationQueue.size(), 1u) << c.what;
        EXPECT_EQ(g_liveCreationQueue.front().callsign, "OTHER") << c.what;
        EXPECT_EQ(g_ghostCallsigns, std::vector<std::string>{"ABC1_"}) << c.what;
    }
}

TEST_F(Removal, RealTwinExistsWhileTheRealOneIsThere) {
    makeLive(1, "ABC123");
    EXPECT_TRUE(gf_realTwinExists("ABC123_"));
    EXPECT_FALSE(gf_realTwinExists("ABC124_"));
    // Without its mark this callsign is empty, and an empty stem has no twin.
    EXPECT_FALSE(gf_realTwinExists("_"));
    EXPECT_FALSE(gf_realTwinExists(""));
    liveById(1)->simStatus = removing;
    EXPECT_FALSE(gf_realTwinExists("ABC123_")) << "a twin on its way out";
}

// The real aircraft is placed in the traffic step's walk while its ghost waits
// for its creation: the ghost goes with the step's erase pass, the walk over
// the table reads nothing that moved.
TEST_F(Removal, PlacingTheRealOneDropsItsWaitingGhostDuringTheStep) {
    g_largeModels = {"A320"};
    LiveAircraft& ghost = addLive(makeRecord(30001, 1000.0, 250, 5000, "DLH4AB_"));
    ghost.simStatus = createRequested;
    g_liveCreationQueue.push_back(lf_request(30001, "DLH4AB_"));
    LiveAircraft& real = addLive(makeRecord(30002, 1000.0, 250, 5000, "DLH4AB"));
    Waypoint second = real.path.front();
    // The second waypoint lies 0.02 degrees, about 1.2 nm, north of the first, which gives the new
    // aircraft a path of two different points.
    second.lat += 0.02;
    real.path.push_back(second);
    g_tickCounter = 2900;
    // This pass places the real aircraft and, from within the walk, marks the ghost. The record
    // must still be there afterwards, which the next two checks confirm.
    lf_moveLiveAircraft();
    ASSERT_NE(liveById(30001), nullptr);
    EXPECT_TRUE(liveById(30001)->eraseNow);
    lf_moveLiveAircraft();  // the next tick's erase pass
    g_largeModels.clear();
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(g_liveAircraft.front().callsign, "DLH4AB");
    EXPECT_EQ(g_liveAircraft.front().simStatus, createRequested);
    EXPECT_TRUE(g_liveCreationQueue.empty());
    EXPECT_EQ(g_ghostCallsigns, std::vector<std::string>{"DLH4AB_"});
    // A new report of the ghost is never placed again.
    LiveAircraft& again = addLive(makeRecord(30003, 1001.0, 250, 5000, "DLH4AB_"));
    again.path.push_back(second);
    lf_tryPlaceLive(again);
    // The real twin is in the table by now, so placement marks the newcomer for erasure instead of
    // requesting its creation.
    EXPECT_TRUE(again.eraseNow);
}

// ---- static parked aircraft against a new live one --------------------------

TEST_F(Removal, ParkedMatchesNewLiveByRegistrationOrCoupledCallsign) {
    // The live and parked texts are given separately so that each row has one reason to match. The
    // word is looked for in the log only where a match is expected.
    struct Case {
        const char* what;
        std::string liveCs, liveCs2, liveReg;
        std::string parkedCs, parkedCs2, parkedReg;
        std::uint32_t status;
        bool match;
        const char* word;  // the log's reason
    };
    // In the last row both registration and callsign agree, so the parked aircraft's status alone
    // prevents the match. The row with empty registrations makes sure that two empty texts do not
    // count as equal.
    const Case cases[] = {
        {"same registration, other callsigns", "DLH1", "", "D-AIBL", "BAW2", "", "D-AIBL", inSim, true,
         "has same regcode D-AIBL"},
        {"live callsign is the parked cs", "DLH1", "", "D-AAAA", "DLH1", "", "D-BBBB", inSim, true, "same callsign"},
        {"live callsign is the parked cs2", "DLH2", "", "D-AAAA", "DLH1", "DLH2", "D-BBBB", inSim, true,
         "coupled callsign"},
        {"live cs2 is the parked cs", "DLH2", "DLH1", "D-AAAA", "DLH1", "", "D-BBBB", inSim, true, "coupled callsign"},
        {"a ghost's stem is the parked cs", "DLH1_", "", "D-AAAA", "DLH1", "", "D-BBBB", inSim, true,
         "coupled callsign"},
        {"a stem without ghost mark", "DLH12", "", "D-AAAA", "DLH1", "", "D-BBBB", inSim, false, ""},
        {"nothing in common", "DLH1", "", "D-AAAA", "BAW2", "", "D-BBBB", inSim, false, ""},
        {"empty texts couple nothing", "DLH1", "", "", "BAW2", "", "", inSim, false, ""},
        {"parked not in the simulator", "DLH1", "", "D-AIBL", "DLH1", "", "D-AIBL", createRequested, false, ""},
    };
    for (const Case& c : cases) {
        LiveAircraft l;
        l.callsign = c.liveCs;
        l.cs = c.liveCs;
        l.cs2 = c.liveCs2;
        l.reg = c.liveReg;
        ParkedAircraft p;
        p.callsign = c.parkedCs + "*";
        p.cs = c.parkedCs;
        p.cs2 = c.parkedCs2;
        p.reg = c.parkedReg;
        p.simStatus = c.status;
        // The second argument is the live callsign without its last character. DLH1_ and DLH12
        // both give DLH1, but only the first ends in the ghost mark, so only the first may couple
        // with a parked DLH1.
        EXPECT_EQ(gf_parkedMatchesNewLive(l, l.callsign.substr(0, l.callsign.size() - 1), true, p), c.match) << c.what;
        if (c.match) {
            EXPECT_TRUE(log.contains(c.word)) << c.what;
        }
    }
    EXPECT_TRUE(log.contains("BAW2*    D-AIBL removed, new on ground DLH1 has same regcode D-AIBL"));
}

TEST_F(Removal, OneNewLiveIdIsComparedEachSecond) {
    // The static callsigns differ from DLH1 on purpose: the match can come only from cs, which
    // makeStatic leaves empty.
    makeStatic(1, "BAW2*", 0, createRequested).cs = "DLH1";  // passed over: not in the simulator
    makeStatic(2, "BAW3*").cs = "DLH1";
    makeStatic(3, "BAW4*").cs = "DLH1";
    LiveAircraft& l = makeLive(10, "DLH1");
    l.coupledSearched = false;
    // Each call uses up one id from the front. The first takes 99, finds no such aircraft and
    // removes nothing; the second takes 10 and does the comparison.
    g_newLiveToCompare = {99, 10};  // 99 left meanwhile
    gf_compareNewLiveWithStatics(WeekTime{1, 20});
    EXPECT_EQ(g_newLiveToCompare.size(), 1u) << "the id of an aircraft that is gone leaves the list too";
    EXPECT_EQ(removedCount(), 0);
    gf_compareNewLiveWithStatics(WeekTime{1, 20});
    EXPECT_TRUE(g_newLiveToCompare.empty());
    EXPECT_TRUE(liveById(10)->coupledSearched);
    EXPECT_TRUE(removed(2));
    EXPECT_FALSE(removed(3)) << "only the first match goes";
    gf_compareNewLiveWithStatics(WeekTime{1, 20});  // nothing left to compare
    EXPECT_EQ(removedCount(), 1);
}

// At most one static goes for each call. The third case shows the search order: static 1 matches
// but is not in the simulator, static 2 matches by registration and is taken, and static 3 is no
// longer reached.
TEST_F(Removal, ParkedDuplicateOfALiveAircraftOnTheGround) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::uint32_t> removedIds;
    };
    const Case cases[] = {
        {"its static copy", [] { makeStatic(1, "DLH4AB*"); }, {1}},
        {"its registration", [] { makeStatic(1, "BAW1*").reg = "D-L10"; }, {1}},
        {"a match not in the simulator is passed over",
         [] {
             makeStatic(1, "DLH4AB*", 0, createRequested);
             makeStatic(2, "BAW1*").reg = "D-L10";
             makeStatic(3, "DLH4AB*");
         },
         {2}},
        {"the live one airborne", [] {
             makeStatic(1, "DLH4AB*");
             liveById(10)->onGround = false;
         }, {}},
        {"another aircraft", [] { makeStatic(1, "DLH4AC*"); }, {}},
    };
    for (const Case& c : cases) {
        clearAll();
        reset();
        makeLive(10, "DLH4AB");
        c.setUp();
        gf_removeParkedDuplicate(g_liveAircraft.front());
        for (const ParkedAircraft& p : g_parkedAircraft) {
            // Every static is compared with the expected list, so a removal too many fails just as
            // a missing one does.
            const bool want = std::find(c.removedIds.begin(), c.removedIds.end(), p.hexid) != c.removedIds.end();
            EXPECT_EQ(p.simStatus == removing, want) << c.what << ": " << p.callsign;
        }
    }
}

// The round over every live aircraft decides as each aircraft's own rule
// would, one registration on many aircraft and empty callsigns included.
TEST_F(Removal, DuplicateRoundRemovesWhatEachAircraftsRuleWould) {
    // Builds the same tables for both ways of deciding, because the first way leaves its removals
    // behind and the second must start from the same state.
    const auto build = [] {
        clearAll();
        reset();
        makeLive(10, "DLH4AB").reg = "D-SAME";
        makeLive(11, "DLH4AC").reg = "D-SAME";
        makeLive(12, "").reg = "";
        makeLive(13, "BAW1").onGround = false;
        makeLive(14, "KLM7");
        // With the star taken off, this callsign is empty, as is the registration, just like live
        // aircraft 12. The two must not be taken for the same aircraft.
        makeStatic(1, "*").reg = "";
        // Already on its way out, so KLM7 has to pass over it and take static 7.
        makeStatic(2, "KLM7*", 0, removing);
        makeStatic(3, "XXX1*").reg = "D-SAME";
        makeStatic(4, "DLH4AC*");
        makeStatic(5, "XXX2*").reg = "D-SAME";
        makeStatic(6, "BAW1*");
        makeStatic(7, "KLM7*");
        makeStatic(8, "DLH4AB*");
    };
    build();
    // In table order, aircraft 10 takes static 3 by registration before it reaches its own copy,
    // 8. Aircraft 11 finds 3 already removing and takes 4 by callsign, ahead of 5. Aircraft 13 is
    // airborne and takes nothing, and 14 takes 7. That gives 3, 4 and 7.
    for (const LiveAircraft& l : g_liveAircraft) gf_removeParkedDuplicate(l);
    std::vector<std::uint32_t> one;
    // Static 2 was set to removing by the build step, so it says nothing about the rule and is
    // left out.
    for (const ParkedAircraft& p : g_parkedAircraft)
        if (p.simStatus == removing && p.hexid != 2) one.push_back(p.hexid);
    build();
    gf_removeParkedDuplicates();
    std::vector<std::uint32_t> round;
    for (const ParkedAircraft& p : g_parkedAircraft)
        if (p.simStatus == removing && p.hexid != 2) round.push_back(p.hexid);
    EXPECT_EQ(round, one);
    EXPECT_EQ(round, (std::vector<std::uint32_t>{3, 4, 7}));
    EXPECT_EQ(g_removalQueue.size(), 3u) << "nothing is removed twice";
}

// ---- the reserved stand and all static aircraft ----------------------------

TEST_F(Removal, ReservedStandIsClearedOfItsStaticElseItsLiveAircraft) {
    makeStand("V155", kHere);
    makeStand("V156", kHere);
    LiveAircraft& l = makeLive(10, "DLH1", parked);
    l.standId = 1;
    makeStatic(1, "BAW1*", 2);
    // It is on the reserved stand but not in the simulator, so it neither goes itself nor keeps
    // the live aircraft from being chosen by the second call.
    makeStatic(2, "BAW2*", 1, createRequested);
    makeStatic(3, "BAW3*", 1);
    g_activeReservedStand = "V155";
    gf_removeAircraftAtReservedStand();
    EXPECT_TRUE(removed(3));
    EXPECT_FALSE(removed(10));
    gf_removeAircraftAtReservedStand();
    EXPECT_TRUE(removed(10)) << "no static in the simulator left on it";
    EXPECT_FALSE(removed(1));
    // An unknown stand name and then an empty one: neither may remove anything, so the count stays
    // at the two from before.
    g_activeReservedStand = "NOPE";
    gf_removeAircraftAtReservedStand();
    g_activeReservedStand.clear();
    gf_removeAircraftAtReservedStand();
    EXPECT_EQ(removedCount(), 2);
}

// Erasing a record moves the ones behind it forward. B follows an erased A and E an erased D, so a
// walk that steps on after erasing would miss them.
TEST_F(Removal, AllStaticAircraftLeaveOnceEachWhileRecordsAreErased) {
    makeStatic(1, "A*", 0, createRequested);  // queued: dropped and erased
    makeStatic(2, "B*");
    makeStatic(3, "C*", 0, createRequested);  // sent: removed when created
    makeStatic(4, "D*", 0, createRequested);  // queued: dropped and erased
    makeStatic(5, "E*");
    g_staticCreationQueue.push_back(lf_request(1, "A*"));
    g_staticCreationQueue.push_back(lf_request(4, "D*"));
    gf_removeAllParkedStatic();
    EXPECT_EQ(parkedById(1), nullptr);
    EXPECT_EQ(parkedById(4), nullptr);
    EXPECT_TRUE(removed(2));
    EXPECT_TRUE(removed(5));
    ASSERT_NE(parkedById(3), nullptr);
    EXPECT_TRUE(parkedById(3)->removeWhenCreated);
    EXPECT_TRUE(g_staticCreationQueue.empty());
    // Only B and E have an object in the simulator; the withdrawn records and the one still being
    // created add nothing to this queue.
    EXPECT_EQ(g_removalQueue.size(), 2u);
}

// ---- parked live aircraft -----------------------------------------------------

TEST_F(Removal, ParkedLiveCountWithTheAverageParkedTime) {
    // A fixed clock makes the half-hour steps below independent of when the test runs; the
    // fixture's reset puts the real clock back.
    gf_setSystemClock([]() -> std::int64_t { return 1766340000; });  // a Sunday, 18:00 UTC
    const WeekTime now = gf_weekTime();
    makeLive(1, "A", parked).parkedAt = gf_previousHalfHour(gf_previousHalfHour(now));
    WeekTime four = now;
    for (int i = 0; i < 4; ++i) four = gf_previousHalfHour(four);
    makeLive(2, "B", parked).parkedAt = four;
    makeLive(3, "C", parked, removing);
    makeLive(4, "D", taxi);
    EXPECT_EQ(gf_countParkedLive(false), 2);
    EXPECT_EQ(g_mainWindow.averageParkedLive.load(), -1.0f) << "no average asked for";
    EXPECT_EQ(gf_countParkedLive(true), 2);
    // The aircraft have stood for 2 and 4 half hours, 6 in all. Divided by 4, two aircraft times
    // two half hours to the hour, that is 1.5 hours, and the added half hour makes 2.0. The
    // aircraft being removed and the taxiing one do not count.
    EXPECT_FLOAT_EQ(g_mainWindow.averageParkedLive.load(), 6.0f / 4.0f + 0.5f);
    g_liveAircraft.clear();
    EXPECT_EQ(gf_countParkedLive(true), 0);
    // With no parked aircraft the average is set to 0 without a division, which differs from the
    // -1 that stands while no average was asked for.
    EXPECT_EQ(g_mainWindow.averageParkedLive.load(), 0.0f);
}

TEST_F(Removal, LiveStayersAgeOutAfter90MinutesOr180ForHeavies) {
    struct Case {
        std::uint32_t category;
        std::int64_t minutes;
        // A reporting aircraft is listed with 0 minutes however old its stamp is, so the row with
        // 500 minutes stays.
        bool reporting;
        // Turns aging off: the aircraft is kept after 500 minutes and listed with its full time.
        bool initialLoadOnly;
        int stayerMinutes;  // -1: removed
    };
    const Case cases[] = {
        {2, 89, false, false, 89}, {2, 91, false, false, -1}, {3, 91, false, false, 91}, {3, 181, false, false, -1},
        {2, 500, true, false, 0},  {2, 500, false, true, 500},
    };
    for (const Case& c : cases) {
        clearAll();
        reset();
        INITIAL_LOAD_ONLY.value = c.initialLoadOnly;
        LiveAircraft& a = makeLive(1, "DLH1", parked);
        a.category = c.category;
        a.standId = 7;
        a.arrivedAtStand = c.reporting;
        // The stamp lies 30 seconds beyond the whole minute, so 89 means 89.5 minutes and is still
        // read as 89 even if the test takes a few seconds.
        a.parkedSince = minutesAgo(c.minutes);
        gf_collectLiveStayers();
        const std::string what = "category " + std::to_string(c.category) + ", " + std::to_string(c.minutes) + " min";
        if (c.stayerMinutes < 0) {
            EXPECT_TRUE(removed(1)) << what;
            EXPECT_TRUE(g_liveStayers.empty()) << what;
        } else {
            EXPECT_FALSE(removed(1)) << what;
            ASSERT_EQ(g_liveStayers.size(), 1u) << what;
            EXPECT_EQ(g_liveStayers[0].minutes, c.stayerMinutes) << what;
            EXPECT_EQ(g_liveStayers[0].standNumber, 7) << what;
            EXPECT_EQ(g_liveStayers[0].callsign, "DLH1") << what;
        }
    }
}

TEST_F(Removal, LiveStayersAreSortedShortestParkedFirst) {
    makeLive(1, "A", parked).parkedSince = minutesAgo(50);
    makeLive(2, "B", parked).parkedSince = minutesAgo(10);
    // Has the shortest time of the stamped ones but is taxiing, so it must not appear in the list.
    makeLive(3, "C", taxi).parkedSince = minutesAgo(5);
    // Has no stamp of its own; reporting from the stand counts as 0 minutes and puts it first.
    makeLive(4, "D", parked).arrivedAtStand = true;
    gf_collectLiveStayers();
    ASSERT_EQ(g_liveStayers.size(), 3u);
    EXPECT_EQ(g_liveStayers[0].callsign, "D");
    EXPECT_EQ(g_liveStayers[1].callsign, "B");
    EXPECT_EQ(g_liveStayers[2].callsign, "A");
}

TEST_F(Removal, MaxParkMakesRoomForTheSixthArrival) {
    g_mainWindow.maxPark = 5;
    for (std::uint32_t i = 1; i <= 6; ++i) {
        LiveAircraft& a = makeLive(i, "DLH" + std::to_string(i), parked);
        // Aircraft 3 has stood for 70 minutes, the others for 11, 12, 14, 15 and 16. The longest
        // is therefore neither first nor last in the table, and aircraft 6 comes next after it.
        a.parkedSince = minutesAgo(i == 3 ? 70 : 10 + i);
        a.standId = i;
    }
    gf_enforceMaxPark(0);  // the sixth has arrived
    EXPECT_TRUE(removed(3));
    EXPECT_EQ(removedCount(), 1);
    EXPECT_TRUE(log.contains(": DLH3     max park exceeded, removed"));
    // Placement asks for one more place while five stand.
    gf_enforceMaxPark(1);
    EXPECT_EQ(removedCount(), 2) << "the longest parked of the five goes";
    EXPECT_TRUE(removed(6));
}

TEST_F(Removal, MaxParkRemovesTheEarliestStaticOnceLiveAndStaticExceedIt) {
    gf_setSystemClock([]() -> std::int64_t { return 1766340000; });
    const WeekTime now = gf_weekTime();
    g_mainWindow.maxPark = 5;
    for (std::uint32_t i = 1; i <= 3; ++i) makeLive(i, "DLH" + std::to_string(i), parked).parkedSince = minutesAgo(5);
    makeStatic(11, "S1*").parkedAt = gf_previousHalfHour(now);
    // Three half hours back against one and none for the others; it sits in the middle of the
    // table so that position cannot decide.
    makeStatic(12, "S2*").parkedAt = gf_previousHalfHour(gf_previousHalfHour(gf_previousHalfHour(now)));  // earliest
    makeStatic(13, "S3*").parkedAt = now;
    gf_enforceMaxPark(0);  // 3 + 3 > 5
    EXPECT_TRUE(removed(12));
    EXPECT_EQ(removedCount(), 1) << "three live aircraft fit";
    // The removed static still counts until it has gone: the next arrival
    // finds the earliest removing and takes no other.
    gf_enforceMaxPark(0);
    EXPECT_EQ(removedCount(), 1);
}

TEST_F(Removal, MaxParkIsOffWithoutALimitAndForLiveWithInitialLoadOnly) {
    for (std::uint32_t i = 1; i <= 6; ++i) makeLive(i, "DLH" + std::to_string(i), parked).parkedSince = minutesAgo(i);
    makeStatic(11, "S1*");
    g_mainWindow.maxPark = 0;
    gf_enforceMaxPark(1);
    EXPECT_EQ(removedCount(), 0) << "maxPark 0 sets no limit";
    g_mainWindow.maxPark = 5;
    // The six live aircraft alone exceed the limit of 5, yet with this option they are left alone
    // and only the static is taken.
    INITIAL_LOAD_ONLY.value = true;
    gf_enforceMaxPark(0);
    EXPECT_EQ(removedCount(), 1);
    EXPECT_TRUE(removed(11)) << "only the static makes room";
}

TEST_F(Removal, OldestLiveParkedAreRemovedLongestFirst) {
    makeLive(1, "A", parked).parkedSince = minutesAgo(10);
    makeLive(2, "B", parked).parkedSince = minutesAgo(30);
    makeLive(3, "C", parked).parkedSince = minutesAgo(20);
    // The oldest stamp of all, but a taxiing aircraft is no candidate, not even when more removals
    // are asked for than there are parked aircraft.
    makeLive(4, "D", taxi).parkedSince = minutesAgo(90);
    gf_removeOldestLiveParked(0);
    EXPECT_EQ(removedCount(), 0);
    gf_removeOldestLiveParked(2);
    EXPECT_TRUE(removed(2));
    EXPECT_TRUE(removed(3));
    EXPECT_EQ(removedCount(), 2);
    EXPECT_TRUE(log.contains("live parked B "));
    // Asks for ten with one parked aircraft left: the rule takes that one and stops.
    gf_removeOldestLiveParked(10);
    EXPECT_EQ(removedCount(), 3);
    EXPECT_FALSE(removed(4));
}

// ---- MAX_LIVE -------------------------------------------------------------------

TEST_F(Removal, MaxLiveTenWithTwelveRemovesTheTwoFarthest) {
    g_userAircraft.lat = kHere.lat;
    g_userAircraft.lon = kHere.lon;
    // Ids follow the order of this list, so 11 nm belongs to aircraft 4 and 10 nm to aircraft 9.
    // Twelve in the simulator against a limit of ten means that these two go.
    const double distances[] = {5, 9, 2, 11, 3, 4, 1, 6, 10, 7, 8, 3.5};
    std::uint32_t id = 1;
    for (double d : distances) {
        LiveAircraft& a = makeLiveAt(id++, "A", pointAt(kHere, 90, d));
        a.onGround = false;
    }
    // Five degrees of latitude is about 300 nm. If it were counted, the excess would be three, and
    // if it were a candidate, it would go first.
    makeLive(50, "X", airborne, createRequested).position.lat = 55.0;  // far, but not in the simulator
    MAX_LIVE.value = 10;
    gf_applyMaxLive();
    EXPECT_TRUE(removed(4));  // 11 nm
    EXPECT_TRUE(removed(9));  // 10 nm
    EXPECT_EQ(removedCount(), 2);
    MAX_LIVE.value = MAX_LIVE.defaultValue;
    gf_applyMaxLive();
    EXPECT_EQ(removedCount(), 2) << "no limit";
}

// The argument is the new aircraft's distance. True means that the new one is itself the farthest
// and nothing was removed; false means that a farther one was removed to make room.
TEST_F(Removal, FarthestLiveNeedsToBeFartherByATenthOfAMile) {
    g_userAircraft.lat = kHere.lat;
    g_userAircraft.lon = kHere.lon;
    makeLiveAt(1, "A", pointAt(kHere, 0, 5.00));
    makeLiveAt(2, "B", pointAt(kHere, 90, 5.05));  // within 0.1 nm of A: A stays the candidate
    makeLiveAt(3, "C", pointAt(kHere, 180, 3.0));
    // A is farther by 0.04 nm and B by 0.09 nm, both within the margin, so neither is removed.
    EXPECT_TRUE(lf_removeFarthestLive(4.96)) << "none more than 0.1 nm farther than 4.96: the new one is the farthest";
    EXPECT_EQ(removedCount(), 0);
    // A is farther by 1.0 nm and becomes the candidate. B exceeds A by only 0.05 nm and does not
    // replace it, so A goes although B is the farthest by a little.
    EXPECT_FALSE(lf_removeFarthestLive(4.0));
    EXPECT_TRUE(removed(1));
    EXPECT_EQ(removedCount(), 1);
}

TEST_F(Removal, PlacementAtMaxLiveRemovesAFartherAircraftOrIsErased) {
    g_largeModels = {"A320"};
    g_userAircraft.lat = 50.1;
    g_userAircraft.lon = 8.0;
    MAX_LIVE.value = 1;
    makeLiveAt(1, "FAR1", pointAt({50.1, 8.0}, 90, 30)).onGround = false;
    // Returns a reference into the live table. It stays usable while later aircraft are added
    // because the fixture reserves room for 512.
    const auto newAircraft = [](std::uint32_t hexid) -> LiveAircraft& {
        LiveAircraft& a = addLive(makeRecord(hexid, 1000.0, 250, 5000, "DLH4AB"));
        Waypoint second = a.path.front();
        second.lat += 0.02;
        a.path.push_back(second);
        return a;
    };
    g_tickCounter = 2900;
    LiveAircraft& nearer = newAircraft(30001);  // about 26 nm from the user
    // With the limit at 1 the table is full, but FAR1 at 30 nm is farther than the newcomer at 26
    // nm. One call both marks FAR1 for removal and requests the new aircraft.
    lf_tryPlaceLive(nearer);
    EXPECT_EQ(liveById(30001)->simStatus, createRequested);
    EXPECT_TRUE(removed(1));
    liveById(1)->simStatus = inSim;  // as if it were still there
    liveById(1)->position.lat = 50.1;
    // 0.01 degrees of longitude at this latitude is about 0.4 nm, so the aircraft in the simulator
    // is now nearer than the next newcomer, which has to give way itself.
    liveById(1)->position.lon = 8.01;
    LiveAircraft& farther = newAircraft(30002);
    lf_tryPlaceLive(farther);
    EXPECT_TRUE(liveById(30002)->eraseNow);
    g_largeModels.clear();
}

// ---- waiting creation requests ---------------------------------------------

TEST_F(Removal, DropLiveCreationRequestTakesEveryRequestOfTheCallsign) {
    makeLive(1, "A", taxi, createRequested);
    makeLive(2, "B", taxi, createRequested);
    makeLive(3, "A", taxi, createRequested);
    makeLive(4, "C", taxi, createRequested);
    makeLive(5, "A", taxi, createRequested);  // placed, request not made yet
    g_liveCreationQueue = {lf_request(1, "A"), lf_request(2, "B"), lf_request(3, "A"), lf_request(4, "C")};
    // Aircraft 5 has no entry in the request queue, only its id here, so the drop has to search
    // both places for the callsign.
    g_newLiveIds = {5};
    EXPECT_TRUE(gf_dropLiveCreationRequest("A"));
    ASSERT_EQ(g_liveCreationQueue.size(), 2u);
    // The remaining requests keep their order, though entries before and between them were taken
    // out.
    EXPECT_EQ(g_liveCreationQueue[0].callsign, "B");
    EXPECT_EQ(g_liveCreationQueue[1].callsign, "C");
    EXPECT_TRUE(g_newLiveIds.empty());
    // Here the records of all three A aircraft are gone at once, unlike in the ghost rule, which
    // only marks them. A caller must not hold references into the table across this call.
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    EXPECT_NE(liveById(2), nullptr);
    EXPECT_NE(liveById(4), nullptr);
    EXPECT_FALSE(gf_dropLiveCreationRequest("A"));
    EXPECT_FALSE(gf_dropLiveCreationRequest(""));
}

// The live counterpart of the static removal: records 1 and 4 vanish from the table during the
// walk, and B between them must still be removed exactly once.
TEST_F(Removal, ProgramAircraftLeaveOnceEachWhileRequestsAreDropped) {
    makeLive(1, "A", taxi, createRequested);
    makeLive(2, "B");
    makeLive(3, "C", taxi, createRequested);  // sent already
    makeLive(4, "D", taxi, createRequested);
    g_liveCreationQueue = {lf_request(1, "A"), lf_request(4, "D")};
    gf_removeProgramAircraft();
    EXPECT_EQ(liveById(1), nullptr);
    EXPECT_EQ(liveById(4), nullptr);
    EXPECT_TRUE(removed(2));
    ASSERT_NE(liveById(3), nullptr);
    EXPECT_TRUE(liveById(3)->removeWhenCreated);
    EXPECT_EQ(g_removalQueue.size(), 1u);
}

TEST_F(Removal, RemovalOfAnAircraftBeingMadeAgainQueuesNoSecondRemoval) {
    LiveAircraft& a = makeLive(1, "A");
    // The object id is already queued, as it is while an aircraft is made again. Removing the
    // aircraft now must change only its status, since a second entry would ask for the same object
    // to be removed twice.
    g_removalQueue.push_back(a.objectId);  // the object goes for a new identity
    a.simStatus = recreate;
    a.removeAircraft();
    EXPECT_EQ(a.simStatus, removing);
    EXPECT_EQ(g_removalQueue.size(), 1u);
}

}  // namespace
