// Simulator events on the main loop that need no answer of the simulator:
// the static attitude, ground data, removals (also of an aircraft being
// created again) and refusals of static aircraft, and orphaned countdowns.
#include <gtest/gtest.h>

#include <algorithm>

#include "traffic_fixture.h"

namespace {

// Puts aircraft and simulator events straight into the global tables and queues, then runs the
// drain by hand, so each test decides exactly which events share one drain.
class SimEventDrain : public TrafficTest {
protected:
    // Queues all events first and drains once, so they are handled in the given order within a
    // single pass.
    static void drain(std::initializer_list<SimEvent> events) {
        for (const SimEvent& e : events) gf_queueSimEvent(e);
        gf_drainSimEvents();
    }
    // Adds an aircraft that already has its simulator object, which saves the tests the creation
    // request and its countdown.
    static LiveAircraft& created(std::uint32_t hexid, std::uint32_t objectId) {
        LiveAircraft& a = addLive(makeRecord(hexid, 1000.0, 0, 0));
        a.objectId = objectId;
        a.simStatus = inSim;
        return a;
    }
};

TEST_F(SimEventDrain, StaticAttitudeOutsideItsLimitsIsNotTaken) {
    struct Case { double cg, pitch, cgAfter, pitchAfter; };
    // 0.7 degrees in radians, the pitch an aircraft gets when the reported attitude is refused;
    // its centre height is then 0.
    const double sevenTenths = 0.012217304763960306;
    const Case cases[] = {
        {7.5, 0.02, 7.5, 0.02},
        {40.0, 3.0 * kDegToRad, 0.0, sevenTenths},
        {0.5, -1.0 * kDegToRad, 0.0, sevenTenths},
        {35.0, 2.5 * kDegToRad, 35.0, 2.5 * kDegToRad},
    };
    for (const Case& c : cases) {
        g_liveAircraft.clear();
        created(20001, 150);
        drain({SimEvent{150, 0, 0, kSimEventStaticAttitude, c.cg, c.pitch}});
        EXPECT_EQ(g_liveAircraft[0].staticCg, c.cgAfter) << c.cg;
        EXPECT_NEAR(g_liveAircraft[0].staticPitch, c.pitchAfter, 1e-15) << c.pitch;
    }
}

TEST_F(SimEventDrain, GroundDataSetsHeightAndOnTheGroundTheAltitude) {
    LiveAircraft& a = created(20001, 150);
    a.staticCg = 7.0;
    a.onGround = true;
    drain({SimEvent{150, 1, 0, kSimEventGroundData, 364.0, 12.0}});
    EXPECT_EQ(g_liveAircraft[0].agl, 12.0);
    // On the ground the altitude is the reported ground height plus the aircraft's static centre
    // height: 364 + 7 = 371.
    EXPECT_EQ(g_liveAircraft[0].position.altitude, 371.0);
    drain({SimEvent{999, 1, 0, kSimEventGroundData, 1.0, 1.0}});  // an object of no aircraft
    EXPECT_EQ(g_liveAircraft[0].agl, 12.0);
}

TEST_F(SimEventDrain, RemovalErasesByMovingTheLastAndKeepsAnAircraftBeingCreatedAgain) {
    created(20001, 150);
    // With this status the removal of object 151 is not the end of the aircraft: its entry stays
    // and is made ready for a new creation.
    created(20002, 151).simStatus = recreate;
    created(20003, 152);
    drain({SimEvent{150, 0, 0, kSimEventObjectRemoved, 0, 0}});
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    EXPECT_EQ(g_liveAircraft[0].hexid, 20003u);  // the last took the hole
    drain({SimEvent{151, 0, 0, kSimEventObjectRemoved, 0, 0}});
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    // Still at index 1: the first removal only moved 20003 from the end into the place of 20001.
    const LiveAircraft& again = g_liveAircraft[1];
    EXPECT_EQ(again.simStatus, notCreated);
    EXPECT_EQ(again.objectId, 0u);
    EXPECT_TRUE(again.recreated);
    EXPECT_EQ(again.throttleIndex, 5);
    EXPECT_EQ(again.flapsIndex, 4);
}

// Within one drain the aircraft of an object is found by its id also after
// the table changed: a removal moved the last aircraft, a creation gave an
// aircraft its object, an aircraft being created again gave its object up.
TEST_F(SimEventDrain, EventsOfOneDrainFindTheirAircraftAfterTheTableChanged) {
    created(20001, 150);
    created(20002, 151).simStatus = recreate;
    created(20003, 152);
    LiveAircraft& waiting = addLive(makeRecord(20004, 1000.0, 0, 0));
    waiting.simStatus = createRequested;
    // The removal of 150 moves 20004 from index 3 to 0, the creation then ties it to object 153,
    // and the attitude event for 153 must already find it in the same drain. The last two events
    // name objects that no longer belong to an aircraft and must change nothing.
    drain({SimEvent{152, 1, 0, kSimEventGroundData, 100.0, 10.0},
           SimEvent{150, 0, 0, kSimEventObjectRemoved, 0, 0},   // 20004 moves into its place
           SimEvent{152, 1, 0, kSimEventGroundData, 100.0, 11.0},
           SimEvent{153, 20004, 0, kSimEventLiveCreated, 0, 0},
           SimEvent{153, 0, 0, kSimEventStaticAttitude, 8.0, 0.02},
           SimEvent{151, 0, 0, kSimEventObjectRemoved, 0, 0},   // 20002 is made again
           SimEvent{151, 1, 0, kSimEventGroundData, 100.0, 99.0},
           SimEvent{150, 1, 0, kSimEventGroundData, 100.0, 99.0}});
    ASSERT_EQ(g_liveAircraft.size(), 3u);
    // Looks up by hexid because the removal changes positions. The hexid must be in the table, as
    // the result of the search is used without a check.
    const auto byHexid = [](std::uint32_t hexid) -> const LiveAircraft& {
        return *std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                             [&](const LiveAircraft& a) { return a.hexid == hexid; });
    };
    // 11.0 comes from the second ground event for 152, so the aircraft was still found after the
    // table had changed; 10.0 would mean that event was lost.
    EXPECT_EQ(byHexid(20003).agl, 11.0);
    EXPECT_EQ(byHexid(20004).objectId, 153u);
    EXPECT_EQ(byHexid(20004).staticCg, 8.0);
    EXPECT_EQ(byHexid(20002).objectId, 0u);
    EXPECT_EQ(byHexid(20002).agl, 2500.0) << "an object it gave up reports nothing to it";
}

TEST_F(SimEventDrain, StaticAircraftCountsDownToItsParkedStateAndRefusalErasesIt) {
    for (std::uint32_t id : {1u, 2u}) {
        ParkedAircraft p;
        p.hexid = id;
        p.callsign = "ST" + std::to_string(id) + "*";
        p.simStatus = createRequested;
        g_parkedAircraft.push_back(p);
    }
    // The refusal names aircraft 2 by its id, since no object was ever made for it, and erases it.
    // The creation of aircraft 1 as object 160 starts its countdown in the same drain.
    drain({SimEvent{0, 2, 0, kSimEventCreationRefused, 0, 0}, SimEvent{160, 1, 0, kSimEventStaticCreated, 0, 0}});
    ASSERT_EQ(g_parkedAircraft.size(), 1u);
    // Steps 2 to 200 are 199 further drains, so 200 have run and the aircraft is still only
    // requested. Drain 201 puts it in the simulator.
    for (int step = 2; step <= 200; ++step) gf_drainSimEvents();  // the first ran with the event
    EXPECT_EQ(g_parkedAircraft[0].simStatus, createRequested);
    gf_drainSimEvents();
    EXPECT_EQ(g_parkedAircraft[0].simStatus, inSim);
    EXPECT_EQ(g_parkedAircraft[0].objectId, 160u);
    const auto events = takeClientEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().eventId, kThrottleSet);
    EXPECT_TRUE(g_createdCountdowns.empty());
}

TEST_F(SimEventDrain, CountdownOfAnAircraftThatLeftIsDropped) {
    // The countdowns are entered directly, with no live or parked aircraft that matches them. Both
    // have 10 steps left, yet one drain must drop them instead of counting on.
    g_createdCountdowns.push_back(SimEvent{150, 20001, 10, kSimEventLiveCreated, 0, 0});
    g_createdCountdowns.push_back(SimEvent{160, 7, 10, kSimEventStaticCreated, 0, 0});
    gf_drainSimEvents();
    EXPECT_TRUE(g_createdCountdowns.empty());
}

TEST_F(SimEventDrain, CreationEventForNoAircraftOrAReservedIdStartsNoCountdown) {
    LiveAircraft& a = addLive(makeRecord(20001, 1000.0));
    a.simStatus = createRequested;
    // The first event names a hexid that is not in the table. The second names the waiting
    // aircraft but carries object id 2, which is reserved, so the aircraft must stay requested and
    // without an object.
    drain({SimEvent{150, 20009, 0, kSimEventLiveCreated, 0, 0}, SimEvent{2, 20001, 0, kSimEventLiveCreated, 0, 0}});
    EXPECT_TRUE(g_createdCountdowns.empty());
    EXPECT_EQ(g_liveAircraft[0].simStatus, createRequested);
    EXPECT_EQ(g_liveAircraft[0].objectId, 0u);
}

}  // namespace
