// The static parking calculation on stands built in the test: the number of
// stands to fill, the stand search with its fits and the uses it passes
// over, the queue it leaves, the count of static parked aircraft, and the
// creation of one static aircraft from the queue.
#include "static_parking_fixture.h"

#include <algorithm>

#include <fmt/format.h>

#include "status/main_window.h"
#include "status/status_texts.h"

namespace {

using StaticSearch = StaticParkingTest;

// Each row sets the globals afresh. A custom percentage of 0 or more replaces parking_percentage,
// and a custom maximum caps the result. Halves go up: 3 stands at 50% are 1.5 and give 2, 7 at 50%
// are 3.5 and give 4. A percentage above zero gives at least 1, even with 0 stands, while 0% gives
// 0.
TEST_F(StaticSearch, WantedCountFollowsThePercentageAndItsCaps)
{
    struct Case {
        // In customPercent and customMaxPark, -1 means not set. It differs from 0, which is a real
        // choice: 20 stands at 30% with a custom percentage of 0 want no aircraft.
        int stands, percent, customPercent, customMaxPark;
        std::int64_t wanted;
        // The percentage in effect after the caps: a maximum of 5 on 100 stands turns the
        // configured 30 into 5, and a custom 50 comes out as 50.
        int maxParkPercent;
    };
    const std::vector<Case> cases = {
        {1, 30, -1, -1, 1, 30},  {3, 30, -1, -1, 1, 30},   {3, 50, -1, -1, 2, 50}, {10, 30, -1, -1, 3, 30},
        {7, 50, -1, -1, 4, 50},  {20, 30, 0, -1, 0, 0},    {100, 30, -1, 5, 5, 5}, {2, 0, -1, -1, 0, 0},
        {1, 30, 0, -1, 0, 0},    {0, 30, -1, -1, 1, 30},   {20, 30, 50, -1, 10, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stands << " stands at " << c.percent << "% custom " << c.customPercent
                                        << " max " << c.customMaxPark);
        g_stands.clear();
        for (int i = 0; i < c.stands; ++i) stand("S" + std::to_string(i), 100.0 * i);
        parking_percentage.value = c.percent;
        CUSTOM_PARKING_PERCENTAGE.value = c.customPercent;
        CUSTOM_MAX_PARK.value = c.customMaxPark;
        EXPECT_EQ(gf_wantedStaticCount(), c.wanted);
        // The call also publishes its result to g_mainWindow, so these two values are read after
        // gf_wantedStaticCount() has run.
        EXPECT_EQ(g_mainWindow.maxPark.load(), c.wanted);
        EXPECT_EQ(g_mainWindow.maxParkPercent.load(), c.maxParkPercent);
    }
}

// The one use covers slots 18 to 22 and the search asks for Tuesday slot 20, so it fits with fit 0
// and the state arranged by the row alone decides the outcome. Registration, arrival and departure
// callsign are each compared with what is queued, heard or staying. An empty text matches nothing;
// otherwise uses without a registration would block one another.
TEST_F(StaticSearch, OneFittingUsePerFreeStandAndTheAircraftTakenElsewhereArePassedOver)
{
    struct Case {
        std::string name;
        std::function<void()> arrange;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"a free stand", [] {}, true},
        {"its registration queued", [] { g_staticParkingQueue.push_back(position(9, 0, {"DLH", "A320"}, "X1", "", "D-AIZA")); },
         false},
        {"its callsign heard", [] { g_heardCallsigns.insert("DLH100"); }, false},
        {"its ghost heard", [] { g_heardCallsigns.insert("DLH100_"); }, false},
        {"its departure heard", [] { g_heardCallsigns.insert("DLH101"); }, false},
        {"its departure queued as an arrival", [] { g_staticParkingQueue.push_back(position(9, 0, {"DLH", "A320"}, "DLH101")); },
         false},
        {"a live stayer", [] { g_liveStayers.push_back({"DLH100", 9, 0}); }, false},
        {"an empty registration queued", [] { g_staticParkingQueue.push_back(position(9, 0, {"DLH", "A320"}, "X1", "", "")); },
         true},
        {"an empty callsign living on", [] { g_liveStayers.push_back({"", 9, 0}); }, true},
        {"the stand reserved", [] { byName("A1").reserved = true; }, false},
        {"the stand taken", [] { byName("A1").staticTaken = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stands.clear();
        g_staticParkingQueue.clear();
        g_heardCallsigns.clear();
        g_liveStayers.clear();
        use(stand("A1", 0.0), "DLH", "A320", "D-AIZA", 2, 18, 22, "DLH100", "DLH101");
        loaded();
        // Runs after the containers are emptied and A1 is rebuilt, because the rows add to those
        // containers or change A1 by name.
        c.arrange();
        std::vector<StaticParking> found;
        lf_searchStands({2, 20}, 1, 0, found);
        EXPECT_EQ(found.size(), c.taken ? 1u : 0u);
        const StandOption& o = byName("A1").options.front();
        EXPECT_EQ(o.seq, 1) << "the use stays numbered for learning and saving";
        // The check hangs on the row's name: a new row about an aircraft that is elsewhere must
        // start with "its" to have the skip mark tested. The rows for a reserved or taken stand
        // are left out, as there the stand is refused and not the use.
        if (c.name.starts_with("its") || c.name == "a live stayer") {
            EXPECT_TRUE(o.skippedByStaticSearch);
        }
        if (c.taken) {
            // A hit marks the stand as well. Without staticTaken a later call with a wider fit
            // could fill the same stand again.
            EXPECT_TRUE(byName("A1").staticTaken);
            EXPECT_EQ(found.front().reg, "D-AIZA");
            EXPECT_EQ(found.front().model, (AirlineModel{"DLH", "A320"}));
        }
    }
}

// The uses on A1 and A2 name the same aircraft and both have fit 0. A2 is passed over because of
// the hit made on A1 within the same call, so a hit has to count as a duplicate as soon as it is
// made.
TEST_F(StaticSearch, OneAircraftIsParkedOnOneStandOnly)
{
    use(stand("A1", 0.0), "DLH", "A320", "D-AIZA", 2, 20, 22, "DLH100");
    use(stand("A2", 200.0), "DLH", "A320", "D-AIZA", 2, 20, 22, "DLH100");
    use(stand("A3", 400.0), "DLH", "A320", "", 2, 20, 22, "", "");
    use(stand("A4", 600.0), "DLH", "A320", "", 2, 20, 22, "", "");
    loaded();
    std::vector<StaticParking> found;
    lf_searchStands({2, 20}, 1, 0, found);
    std::vector<int> stands;
    for (const StaticParking& p : found) stands.push_back(p.standNumber);
    EXPECT_EQ(stands, (std::vector<int>{1, 3, 4})) << "the second D-AIZA goes; uses without texts are no duplicates";
    EXPECT_TRUE(byName("A2").options.front().skippedByStaticSearch);
}

// The DLH use covers slot 20 but its callsign is heard; the BAW use ended at slot 19. With fit 0
// the first is passed over and the second does not fit yet, so nothing is found. With fit 1 the
// slot 19 comes into reach (20 - 19 = 1) and the BAW use gets the stand.
TEST_F(StaticSearch, APassedOverUseLeavesTheStandToTheNextFitUntilTheNextCalculation)
{
    Stand& a1 = stand("A1", 0.0);
    use(a1, "DLH", "A320", "D-AIZA", 2, 20, 22, "DLH100");
    use(a1, "BAW", "A320", "G-EUUA", 2, 19, 19, "BAW906");
    loaded();
    g_heardCallsigns.insert("DLH100");
    std::vector<StaticParking> found;
    lf_searchStands({2, 20}, 1, 0, found);
    EXPECT_TRUE(found.empty());
    lf_searchStands({2, 20}, 1, 1, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().cs, "BAW906");
    EXPECT_EQ(found.front().fitSlots, 1);
    // Both marks last from one search call to the next, so that a widening pass does not look at
    // the same use again. They must be cleared before a new calculation, or a use passed over once
    // would stay out after its callsign has gone.
    lf_clearStaticMarks();
    EXPECT_FALSE(byName("A1").options.front().skippedByStaticSearch);
    EXPECT_FALSE(byName("A1").staticTaken);
}

// Four stands, each with its own reason: W1 has a use on another weekday, H1 is a helipad, N1 has
// no uses but holds a large aircraft, and N2 offers one use too wide for the room left and one
// that fits.
TEST_F(StaticSearch, WeekdaysHelipadsAndTheSpanOfTheNeighbour)
{
    use(stand("W1", 0.0), "DLH", "A320", "D-AIZA", 5, 20, 20, "DLH100");   // a Friday use
    use(stand("H1", 300.0, 10.0, true), "DLH", "A320", "D-HELI", 2, 20, 20, "CHX1");
    Stand& n1 = stand("N1", 600.0);
    Stand& n2 = stand("N2", 650.0);  // 50 m from N1: their circles overlap
    use(n2, "UAE", "A388", "A6-EDA", 2, 20, 20, "UAE45");
    use(n2, "PVT", "C172", "D-EABC", 2, 20, 20, "DEABC");
    loaded();
    ASSERT_EQ(n1.adjacent, (std::vector<std::int32_t>{n2.number}));
    // The A388 standing on N1 is what narrows N2. The first use of N2 fails on its span and the
    // search goes on to the next use of the same stand, the C172.
    parkedStatic(n1, "UAE46*", "UAE", "A388", {2, 18});
    HELICOPTERS.value = false;

    std::vector<StaticParking> found;
    lf_searchStands({2, 20}, 1, 0, found);
    ASSERT_EQ(found.size(), 1u) << "Friday's use is no use on Tuesday, the helipad is left out";
    EXPECT_EQ(found.front().model.type, "C172") << "the A388 does not fit beside the A388 on N1";

    // The same W1 and H1 again with both settings turned round, so the two uses refused above are
    // now found.
    g_stands.clear();
    WEEK.value = true;
    HELICOPTERS.value = true;
    use(stand("W1", 0.0), "DLH", "A320", "D-AIZA", 5, 20, 20, "DLH100");
    use(stand("H1", 300.0, 10.0, true), "DLH", "A320", "D-HELI", 2, 20, 20, "CHX1");
    loaded();
    found.clear();
    lf_searchStands({2, 20}, 1, 0, found);
    EXPECT_EQ(found.size(), 2u) << "with WEEK any weekday counts; helicopters wanted";
}

// useCs tells the creation which callsign to show: true for the arrival's, false for the
// departure's. It turns false when a departure callsign exists and the use ends in the present
// slot, since the aircraft is then about to leave.
TEST_F(StaticSearch, TheDepartureCallsignIsUsedWhenTheArrivalEndsNow)
{
    struct Case {
        std::string name;
        WeekTime now;
        int first, last;
        std::string cs2;
        bool nextDayUse;
        bool useCs;
    };
    // Slot 47 is the last of the day, so a use ending there may go on after midnight. In the 23:30
    // rows the day is 7 and the use covers 40 to 47; whether the arrival callsign stays depends on
    // a use of the same aircraft from slot 0 of the next day.
    const std::vector<Case> cases = {
        {"no departure callsign", {2, 20}, 18, 20, "", false, true},
        {"the use ends now", {2, 20}, 18, 20, "DLH101", false, false},
        {"the use goes on", {2, 20}, 18, 22, "DLH101", false, true},
        {"at 23:30 the next day's use goes on", {7, 47}, 40, 47, "DLH101", true, true},
        {"at 23:30 without a use after midnight", {7, 47}, 40, 47, "DLH101", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stands.clear();
        Stand& a1 = stand("A1", 0.0);
        use(a1, "DLH", "A320", "D-AIZA", c.now.day, c.first, c.last, "DLH100", c.cs2);
        // The day after 7 is 1, so this row also covers the step over the end of the week.
        if (c.nextDayUse) use(a1, "DLH", "A320", "D-AIZA", 1, 0, 3, "DLH100", c.cs2);
        loaded();
        std::vector<StaticParking> found;
        lf_searchStands(c.now, 1, 0, found);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front().useCs, c.useCs);
    }
}

// All six uses have fit 0, so a random choice could take any of them. The aircraft already
// standing there as DLH104* must decide instead, even while it is being removed, so that a renewal
// does not swap it for another. Pure chance would pass ten rounds about once in 60 million runs (6
// to the power of 10).
TEST_F(StaticSearch, WithRandomTheUseAStaticAircraftStandsAsIsTakenAgain)
{
    RANDOM.value = true;
    Stand& a1 = stand("A1", 0.0);
    for (int i = 0; i < 6; ++i) use(a1, "DLH", "A320", "D-AIZ" + std::to_string(i), 2, 20, 20, "DLH10" + std::to_string(i));
    loaded();
    parkedStatic(a1, "DLH104*", "DLH", "A320", {2, 20}).simStatus = removing;
    for (int round = 0; round < 10; ++round) {
        std::vector<StaticParking> found;
        // The round before has marked the stand as taken; without this reset the second round
        // would find nothing.
        a1.staticTaken = false;
        lf_searchStands({2, 20}, 1, 0, found);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front().cs, "DLH104");
    }
}

// The pass tries fit 0, then wider ones, until the use comes into reach: 20 - 17 = 3 slots. Only
// the real pass runs here, so g_softFitReached keeps -1. The log line gives the fit in whole
// hours, and the 1.5 hours appear as 2.
TEST_F(StaticSearch, APassWidensTheFitAndLogsWhereItStopped)
{
    // Tuesday 10:00: the use ended at 08:30, three half hours ago.
    use(stand("A1", 0.0), "DLH", "A320", "D-AIZA", 2, 10, 17, "DLH100");
    loaded();
    std::vector<StaticParking> found;
    EXPECT_TRUE(lf_searchStaticPositions({2, 20}, true, 1, found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().fitSlots, 3);
    EXPECT_EQ(g_realFitReached, 3);
    EXPECT_EQ(g_softFitReached, -1);
    EXPECT_TRUE(logged("1 real position found, Max fit=24 hours, day 2, hh:20 or 10.5 hrs fit: 2 hour"));
    EXPECT_FALSE(g_mainWindow.staticsPlaced.load());
}

// R1 and R2 are real uses, S1 and S2 soft ones, made by the last argument 0. Seen from slot 20
// their fits are 0, 5, 0 and 8, so a MAX_FIT of 47 reaches all four and a MAX_FIT of 0 leaves one
// of each kind.
TEST_F(StaticSearch, TheSoftPassRunsOnlyWhenAllowedAndMaxFitBoundsBothPasses)
{
    struct Case {
        std::string name;
        int maxFit;
        bool parkSoft, parkFake;
        std::vector<std::string> queued;
        bool staticsPlaced;
    };
    const std::vector<Case> cases = {
        {"both kinds, any fit", 47, true, false, {"R1", "R2", "S1", "S2"}, true},
        {"fake parking runs the soft pass too", 47, false, true, {"R1", "R2", "S1", "S2"}, true},
        {"no soft pass", 47, false, false, {"R1", "R2"}, false},
        {"fit 0 only", 0, true, false, {"R1", "S1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stands.clear();
        g_staticParkingQueue.clear();
        use(stand("R1", 0.0), "DLH", "A320", "D-AIZA", 2, 20, 20, "DLH100");
        use(stand("R2", 200.0), "DLH", "A320", "D-AIZB", 2, 15, 15, "DLH102");
        use(stand("S1", 400.0), "DLH", "A320", "", 2, 20, 20, "", "", 0);
        use(stand("S2", 600.0), "DLH", "A320", "", 2, 12, 12, "", "", 0);
        // Six stands without uses make ten in all. They appear in no expected queue, not even with
        // PARK_FAKE on.
        for (int i = 0; i < 6; ++i) stand("E" + std::to_string(i), 800.0 + 200.0 * i);
        loaded();
        MAX_FIT.value = c.maxFit;
        PARK_SOFT.value = c.parkSoft;
        PARK_FAKE.value = c.parkFake;
        lf_findStaticPositions({2, 20}, 8, 0);
        std::vector<std::string> queued = queuedStands();
        // Sorted because this test is about which stands are queued; the order of the queue has
        // its own test below.
        std::sort(queued.begin(), queued.end());
        EXPECT_EQ(queued, c.queued);
        // The flag follows the soft pass and not the number of hits: the row without that pass
        // queues two aircraft and still expects false. The row before it expects true, and the
        // loop does not set the flag back itself.
        EXPECT_EQ(g_mainWindow.staticsPlaced.load(), c.staticsPlaced);
    }
}

TEST_F(StaticSearch, TheCalculationQueuesTheWantedWithTheSmallestFitsCreatedFirst)
{
    // Seen from slot 20 the stands A0 to A9 have the fits 0 to 9. A0 would come first, but its
    // callsign is in the feed, so the three wanted are A1, A2 and A3 with the fits 1, 2 and 3.
    const int ends[] = {20, 19, 18, 17, 16, 15, 14, 13, 12, 11};
    for (int i = 0; i < 10; ++i)
        use(stand("A" + std::to_string(i), 200.0 * i), "DLH", "A320", "D-AIZ" + std::to_string(i), 2, 10, ends[i],
            "DLH10" + std::to_string(i));
    loaded();
    heardInFeed({"DLH100"});
    lf_calculateStaticParking();
    // 30 % of 10 stands: the three smallest fits of those not flying; the
    // smallest at the back.
    EXPECT_EQ(queuedStands(), (std::vector<std::string>{"A3", "A2", "A1"}));
    EXPECT_TRUE(logged("3 positions (30% vs wanted 30%, with Max fit=24 hours)"));
    EXPECT_TRUE(g_staticRenewalBusy.load()) << "the parking controls wait for the queue";
    // The greying out clears the message line; the reason is shown after it.
    EXPECT_EQ(gf_statusText(&MainWindow::messageText),
              "Making changes to airport parking parameters is disabled while static parking takes place ...");

    // The three positions of the first calculation are still queued, and the test does not remove
    // them. The new calculation has to empty the queue even when it finds nothing to put in.
    g_stands.clear();
    stand("A1", 0.0);
    loaded();
    lf_calculateStaticParking();
    EXPECT_TRUE(g_staticParkingQueue.empty());
    EXPECT_TRUE(logged("no parking positions found"));
    EXPECT_FALSE(g_staticRenewalBusy.load());
    EXPECT_EQ(gf_statusText(&MainWindow::messageText), "") << "nothing is disabled, nothing to explain";
}

// Aircraft being removed still count, those whose creation is only requested do not. The fits are
// 3 for A*, 1 for B* and 0 for C*, whose time lies ahead; D* would add 1 if it were counted.
TEST_F(StaticSearch, TheCountOfStaticAircraftAndTheirAverageFit)
{
    Stand& a1 = stand("A1", 0.0);
    Stand& a2 = stand("A2", 200.0);
    Stand& a3 = stand("A3", 400.0);
    loaded();
    at({1, 1});  // Monday 00:30
    EXPECT_EQ(gf_countParkedStatic(true), 0);
    // With no aircraft there is nothing to divide by, and the average is a plain 0 without the
    // half hour added below.
    EXPECT_EQ(g_mainWindow.averageFitStatic.load(), 0.0f);
    parkedStatic(a1, "A*", "DLH", "A320", {7, 46});  // 3 half hours before, over the week's end
    parkedStatic(a2, "B*", "DLH", "A320", {1, 0}).simStatus = removing;
    parkedStatic(a3, "C*", "DLH", "A320", {1, 5});  // later than now: no fit
    parkedStatic(a3, "D*", "DLH", "A320", {1, 0}).simStatus = createRequested;
    EXPECT_EQ(gf_countParkedStatic(true), 3);
    // The sum of 4 half hours over 3 aircraft is 4/6 of an hour; a fixed half hour is added on
    // top, which gives about 1.17.
    EXPECT_FLOAT_EQ(g_mainWindow.averageFitStatic.load(), 4.0f / 6.0f + 0.5f);
}

// ---- the creation ----

using StaticCreation = StaticParkingTest;

TEST_F(StaticCreation, TheQueuedPositionBecomesAnAircraftWithItsCreationRequest)
{
    struct Case {
        std::string cs, cs2;
        bool useCs;
        std::string callsign;
    };
    // Trailing underscores are cut, however many, and one star is added unless the text already
    // ends in one. If the chosen callsign is empty, airline and id make it up: the counter goes
    // from 16 to 17, hence DLH17*.
    const std::vector<Case> cases = {
        {"BAW12_", "BAW13", true, "BAW12*"},
        {"BAW12", "BAW13*", false, "BAW13*"},
        {"BAW12__", "", true, "BAW12*"},
        {"", "", true, "DLH17*"},
    };
    Stand& a1 = stand("A1", 0.0);
    a1.heading = 1.5;
    loaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callsign);
        g_parkedAircraft.clear();
        g_staticCreationQueue.clear();
        g_staticIdCounter = 16;
        at({1, 1});
        g_staticParkingQueue.push_back(position(a1.number, 4, {"DLH", "A320"}, c.cs, c.cs2, "D-AIZA", c.useCs));
        gf_parkNextStatic();
        EXPECT_TRUE(g_staticParkingQueue.empty());
        ASSERT_EQ(g_parkedAircraft.size(), 1u);
        const ParkedAircraft& a = g_parkedAircraft.back();
        EXPECT_EQ(a.callsign, c.callsign);
        EXPECT_EQ(a.hexid, 17u);
        // The text of the use is kept unchanged beside the shown callsign, so BAW12_ stays BAW12_
        // here while callsign is BAW12*.
        EXPECT_EQ(a.cs, c.cs);
        EXPECT_EQ(a.simStatus, createRequested);
        EXPECT_EQ(a.parkedAt, (WeekTime{7, 45})) << "Monday 00:30 less 4 half hours";
        EXPECT_EQ(a.title, "Demo A320 DLH");
        ASSERT_EQ(g_staticCreationQueue.size(), 1u);
        const CreationRequest& r = g_staticCreationQueue.back();
        EXPECT_EQ(r.callsign, c.callsign);
        EXPECT_EQ(r.title, "Demo A320 DLH");
        EXPECT_EQ(r.hexid, 17u);
        EXPECT_DOUBLE_EQ(r.initPosition.Latitude, a1.lat);
        EXPECT_DOUBLE_EQ(r.initPosition.Longitude, a1.lon);
        // The stand keeps its heading in radians and the request needs degrees: 1.5 becomes about
        // 85.94.
        EXPECT_DOUBLE_EQ(r.initPosition.Heading, 1.5 * 57.29577951308232);
        EXPECT_EQ(r.initPosition.OnGround, 1u);
        EXPECT_EQ(r.initPosition.Altitude, 0.0);
    }
}

// The counter is raised before use, and after 9999 it goes to 1, so 0 is not given out. The
// positions have no callsign, which makes the id visible in the callsign too.
TEST_F(StaticCreation, IdsRunFromOneTo9999AndStartAgainAtOne)
{
    use(stand("A1", 0.0), "DLH", "A320", "D-AIZA", 2, 20, 20);
    loaded();
    g_staticIdCounter = 9998;
    for (std::uint32_t expected : {9999u, 1u, 2u}) {
        g_staticParkingQueue.push_back(position(1, 0, {"DLH", "A320"}, "", "", ""));
        gf_parkNextStatic();
        // Aircraft of the earlier rounds stay in the list, so the newest one is read from the
        // back.
        EXPECT_EQ(g_parkedAircraft.back().hexid, expected);
        EXPECT_EQ(g_parkedAircraft.back().callsign, fmt::format("DLH{}*", expected));
    }
}

TEST_F(StaticCreation, LiveAircraftParkingThereOrNextToItKeepTheStand)
{
    stand("A1", 0.0);
    stand("A2", 50.0);  // overlaps A1
    stand("A3", 300.0);
    loaded();
    struct Case {
        std::string name;
        std::uint32_t state, standNumber;
        bool created;
        std::string line;
    };
    // Both the state and the place of the live aircraft count. Taxiing over the stand does not
    // block it; parking or parked does, on the stand itself or on one whose circle overlaps it. A3
    // lies 300 m away and has no effect.
    const std::vector<Case> cases = {
        {"taxiing through", taxi, 1, true, ""},
        {"parked on it", parked, 1, false, "A1      : no static parking for BAW12, live aircraft CFG5TW standing here"},
        {"parking next to it", parking, 2, false,
         "A1      : no static parking for BAW12, live aircraft CFG5TW is adjacent at A2, possibly colliding"},
        {"parked further away", parked, 3, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        live("CFG5TW", c.state, c.standNumber);
        g_staticParkingQueue.push_back(position(1, 0, {"DLH", "A320"}, "BAW12", "", ""));
        gf_parkNextStatic();
        // A refused position is dropped and not put back, so the queue gets shorter with each call
        // here, whatever the outcome.
        EXPECT_TRUE(g_staticParkingQueue.empty());
        EXPECT_EQ(g_parkedAircraft.size(), c.created ? 1u : 0u);
        if (!c.line.empty()) {
            EXPECT_TRUE(logged(c.line));
        }
    }
}

TEST_F(StaticCreation, WhatCannotBeCreatedIsDroppedWithoutAnAircraft)
{
    stand("A1", 0.0);
    loaded();
    struct Case {
        std::string name;
        StaticParking e;
        std::string line;
    };
    // The lengths in the log include the added star: 40 + 1 = 41, and D, L, the control character
    // and H + 1 = 5. The escape \x01 ends before H because H is no hex digit; a letter from A to F
    // there would become part of it.
    const std::vector<Case> cases = {
        {"a stand that is gone", position(7, 0, {"DLH", "A320"}, "DLH1"), "stand with id 7 not found"},
        {"a callsign too long for the simulator", position(1, 0, {"DLH", "A320"}, std::string(40, 'X')),
         "no static parking for a callsign of 41 characters"},
        {"a callsign with control characters", position(1, 0, {"DLH", "A320"}, "DL\x01H"),
         "no static parking for a callsign of 5 characters"},
        {"no livery to choose from", position(1, 0, {"DLH", "A320"}, "DLH1"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to stay the last row: the livery tables are not filled again in the loop, and a row
        // after it would create nothing for this reason instead of its own.
        if (c.name == "no livery to choose from") gf_clearLiveryTablesForTest();
        g_staticParkingQueue.push_back(c.e);
        gf_parkNextStatic();
        EXPECT_TRUE(g_staticParkingQueue.empty());
        EXPECT_TRUE(g_parkedAircraft.empty());
        EXPECT_TRUE(g_staticCreationQueue.empty());
        if (!c.line.empty()) {
            EXPECT_TRUE(logged(c.line));
        }
    }
    // With no stands at all the call returns before it takes an entry. This differs from a single
    // unknown stand number, which costs the position its place in the queue.
    g_stands.clear();
    g_staticParkingQueue.push_back(position(1, 0, {"DLH", "A320"}, "DLH1"));
    gf_parkNextStatic();
    EXPECT_EQ(g_staticParkingQueue.size(), 1u) << "an airport without stands leaves the queue alone";
}

TEST_F(StaticCreation, ALiveAircraftParkingOnAStandDropsItsQueuedPositions)
{
    stand("A1", 0.0);
    stand("A2", 300.0);
    loaded();
    g_staticParkingQueue = {position(1, 0, {"DLH", "A320"}, "X1"), position(2, 0, {"DLH", "A320"}, "X2"), position(1, 3, {"DLH", "A320"}, "X3")};
    // Matches by stand number alone, so both entries for stand 1 go, with fit 0 and with fit 3,
    // and the one between them stays.
    gf_dropStaticParkingForStand(1);
    EXPECT_EQ(queuedStands(), (std::vector<std::string>{"A2"}));
}

} // namespace
