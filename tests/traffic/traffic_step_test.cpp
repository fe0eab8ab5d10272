// The traffic step: which feed records an aircraft takes, how many records a
// tick handles, the cadence of removals, creations and requests, the creation
// request of a placed aircraft, the position publication and the reset.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <thread>

#include "traffic/weather_reader.h"
#include "traffic_fixture.h"
#include "status/main_window.h"

namespace {

using TrafficStep = TrafficTest;

// lf_matchesRecord answers true for a matching id even when it drops the record, so the outcome is
// read from the path and from lastReportTime. A kept record adds a second point and moves the time
// on, while a dropped one leaves the single point at time 1000.
TEST_F(TrafficStep, RecordsThatAddNothingOrJumpInSpeedAreDropped) {
    struct Case {
        const char* what;
        double lastGs, gs, dt;
        int holdCounter;
        bool airborne;
        double trackChange;
        bool dropped;
    };
    // The distance rows follow from speed times time. 250 kt is about 129 m/s, so 3 s give 386 m
    // and 4 s give 514 m, either side of 450 m. On the ground 10 kt make about 15 m in 3 s and 26
    // m in 5 s, either side of 20 m. With holdCounter at 1 this rule does not bite: the 1.5 s row
    // covers only some 190 m and is still kept.
    const Case cases[] = {
        {"same time stamp", 250, 250, 0.0, 1, true, 0, true},
        {"one second later", 250, 250, 1.0, 1, true, 0, true},
        {"older report", 250, 250, -3.0, 1, true, 0, true},
        {"1.5 seconds later", 250, 250, 1.5, 1, true, 0, false},
        {"100 kt after 8 kt", 8, 100, 5.0, 1, true, 0, true},
        {"8 kt after 100 kt", 100, 8, 5.0, 1, true, 0, true},
        {"60 kt after 4 kt", 4, 60, 5.0, 1, true, 0, false},
        {"4 kt after 90 kt", 90, 4, 5.0, 1, true, 0, true},
        {"airborne, straight, under 450 m", 250, 250, 3.0, 0, true, 0, true},
        {"airborne, straight, over 450 m", 250, 250, 4.0, 0, true, 0, false},
        {"airborne, turning 2 degrees", 250, 250, 3.0, 0, true, 2, false},
        {"ground, 10 kt, under 20 m", 10, 10, 3.0, 0, false, 0, true},
        {"ground, 10 kt, over 20 m", 10, 10, 5.0, 0, false, 0, false},
        {"ground, standing, under 15 s", 0, 0, 14.0, 0, false, 0, true},
        {"ground, standing, over 15 s", 0, 0, 16.0, 0, false, 0, false},
        {"ground, turning 3 degrees", 10, 10, 3.0, 0, false, 3, false},
    };
    for (const Case& c : cases) {
        // Each row starts from one fresh aircraft, as a point left by the row before would spoil
        // the path count.
        g_liveAircraft.clear();
        const double altitude = c.airborne ? 5000.0 : 0.0;
        LiveAircraft& aircraft = addLive(makeRecord(20001, 1000.0, c.lastGs, altitude));
        aircraft.holdCounter = c.holdCounter;
        TrafficRecord next = makeRecord(20001, 1000.0 + c.dt, c.gs, altitude);
        next.waypoint.track += c.trackChange;
        next.waypoint.lat += 0.01;  // elsewhere, so that the path takes what the checks let through
        ASSERT_TRUE(lf_matchesRecord(aircraft, next)) << c.what;
        EXPECT_EQ(aircraft.path.size(), c.dropped ? 1u : 2u) << c.what;
        EXPECT_EQ(aircraft.lastReportTime, c.dropped ? 1000.0 : 1000.0 + c.dt) << c.what;
    }
}

// Three records that must leave no trace: one of another id, one for an aircraft being removed and
// one whose time is not a number. Only the first returns false. The other two belong to the
// aircraft and are claimed, so true does not mean that a point was added.
TEST_F(TrafficStep, RecordOfAnotherIdOrOfAnAircraftOnItsWayOutIsNotAdded) {
    LiveAircraft& aircraft = addLive(makeRecord(20001, 1000.0));
    EXPECT_FALSE(lf_matchesRecord(aircraft, makeRecord(20002, 1010.0)));
    aircraft.simStatus = removing;
    EXPECT_TRUE(lf_matchesRecord(aircraft, makeRecord(20001, 1010.0)));
    TrafficRecord notANumber = makeRecord(20001, std::nan(""));
    // The status goes back first, so that the NaN time alone is the reason for the drop.
    aircraft.simStatus = notCreated;
    EXPECT_TRUE(lf_matchesRecord(aircraft, notANumber));
    EXPECT_EQ(aircraft.path.size(), 1u);
    EXPECT_EQ(aircraft.lastReportTime, 1000.0);
}

// A dropped record still uses up one of the two places in a tick. The first tick takes 20001 and
// 20002, keeps only 20001 and leaves 20003 queued, and the second tick then adds 20003.
TEST_F(TrafficStep, TickTakesAtMostTwoRecordsAndDropsASecondIdOfAKnownAircraft) {
    {
        // The block ends the lock before the tick runs, because the tick takes from this queue
        // itself.
        std::lock_guard lock(g_trafficQueueMutex);
        g_trafficQueue.push_back(makeRecord(20001, 1000.0, 250, 5000, "DLH1"));
        g_trafficQueue.push_back(makeRecord(20002, 1000.0, 250, 5000, "DLH1"));  // same callsign and type
        g_trafficQueue.push_back(makeRecord(20003, 1000.0, 250, 5000, "DLH3"));
    }
    gf_trafficTick();
    EXPECT_EQ(g_liveAircraft.size(), 1u);
    {
        std::lock_guard lock(g_trafficQueueMutex);
        EXPECT_EQ(g_trafficQueue.size(), 1u);
    }
    gf_trafficTick();
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    EXPECT_EQ(g_liveAircraft[1].hexid, 20003u);
    gf_trafficTick();  // an empty queue takes nothing
    EXPECT_EQ(g_liveAircraft.size(), 2u);
    EXPECT_EQ(g_tickCounter.load(), 3);
}

// Nothing drains the simulator queues here, so a queue that has grown across a tick shows that the
// tick served a request. Ten ids and ten ticks with growth mean one removal at a time. Creations
// come at 0, 50 and 100, and the static request waits until both live ones are gone.
TEST_F(TrafficStep, RemovalsEveryTenTicksCreationsEveryFiftyLiveBeforeStatic) {
    for (std::uint32_t id = 101; id <= 110; ++id) g_removalQueue.push_back(id);
    auto request = [](std::uint32_t hexid) {
        CreationRequest r;
        r.hexid = hexid;
        return r;
    };
    g_liveCreationQueue = {request(20001), request(20002)};
    g_staticCreationQueue = {request(1)};
    std::vector<int> removalTicks, creationTicks;
    std::vector<std::uint32_t> created;
    // The loop runs on to 150, a tick on both cadences, to show that empty request queues add
    // nothing.
    for (int t = 0; t <= 150; ++t) {
        std::size_t removals, creations;
        {
            // Both sizes are read under the link's mutex, which is free again before the tick
            // starts.
            std::lock_guard lock(g_simConnectMutex);
            removals = g_simRemoveQueue.size();
            creations = g_simCreateQueue.size();
        }
        gf_trafficTick();
        std::lock_guard lock(g_simConnectMutex);
        if (g_simRemoveQueue.size() > removals) removalTicks.push_back(t);
        if (g_simCreateQueue.size() > creations) {
            creationTicks.push_back(t);
            // New requests go to the back, so the last element is the one this tick has added.
            created.push_back(g_simCreateQueue.back().hexid);
        }
    }
    EXPECT_EQ(removalTicks, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(creationTicks, (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(created, (std::vector<std::uint32_t>{20001, 20002, 1}));
}

// The tick turns one placed aircraft into a request and takes it from the back of g_newLiveIds:
// 20002 goes first and 20001 stays for a later tick. Positions hold radians and the request holds
// degrees, so a heading of pi/2 becomes 90 and a pitch of -0.05 about -2.86.
TEST_F(TrafficStep, PlacedAircraftBecomesCreationRequestInDegreesNewestFirst) {
    for (std::uint32_t id : {20001u, 20002u}) {
        LiveAircraft& a = addLive(makeRecord(id, 1000.0, 250, 5000, "DLH" + std::to_string(id)));
        a.title = "Demo A320 DLH";
        a.position.lat = 50.0;
        a.position.lon = 8.5;
        a.position.altitude = 5000;
        a.position.heading = kPi / 2;
        a.position.pitch = -0.05;
        a.simStatus = createRequested;
        g_newLiveIds.push_back(id);
    }
    // Creations are served at multiples of fifty, so at 1 the request stays in
    // g_liveCreationQueue, where the checks below can read it.
    g_tickCounter = 1;  // no creation served in this tick
    gf_trafficTick();
    ASSERT_EQ(g_liveCreationQueue.size(), 1u);
    const CreationRequest& r = g_liveCreationQueue.front();
    EXPECT_EQ(r.hexid, 20002u);
    EXPECT_EQ(r.callsign, "DLH20002");
    EXPECT_EQ(r.title, "Demo A320 DLH");
    EXPECT_DOUBLE_EQ(r.initPosition.Heading, 90.0);
    EXPECT_NEAR(r.initPosition.Pitch, -0.05 * kRadToDeg, 1e-9);
    EXPECT_EQ(r.initPosition.OnGround, 0u);
    EXPECT_EQ(r.initPosition.Airspeed, 0u);
    EXPECT_EQ(g_newLiveIds, (std::vector<std::uint32_t>{20001}));
}

// Only the aircraft with status inSim is published; the one still waiting for its creation is left
// out. The entry is found in the front buffer, and the back buffer is empty for the next tick.
TEST_F(TrafficStep, AircraftInTheSimulatorPublishItsPositionEveryTick) {
    LiveAircraft& a = addLive(makeRecord(20001, 1000.0));
    a.simStatus = inSim;
    a.objectId = 120;
    a.position.lat = 50.5;
    // The path point is due far in the future, so the latitude set by hand is expected to come out
    // unchanged.
    a.path.front().dueTick = 1000;
    LiveAircraft& waiting = addLive(makeRecord(20002, 1000.0));
    waiting.simStatus = createRequested;
    gf_trafficTick();
    std::lock_guard lock(g_simConnectMutex);
    ASSERT_EQ(g_positionFront->size(), 1u);
    EXPECT_EQ(g_positionFront->front().objectId, 120u);
    EXPECT_EQ(g_positionFront->front().position.lat, 50.5);
    EXPECT_TRUE(g_positionBack->empty());
}

// A second thread plays the busy link by holding g_simConnectMutex throughout the move. Both
// buffers must be empty afterwards: the positions of this tick are given up, not kept for the next
// one.
TEST_F(TrafficStep, BusyLinkAtALowFrameRateDropsTheTicksPositions) {
    LiveAircraft& a = addLive(makeRecord(20001, 1000.0));
    a.simStatus = inSim;
    a.objectId = 120;
    a.path.front().dueTick = 1000;
    g_frameRate = 30.0f;
    // Two promises fix the order: `held` tells that the thread owns the mutex, `release` lets it
    // go. As `release` is set only after lf_moveLiveAircraft returns, a move that waited for the
    // mutex would hang the test.
    std::promise<void> held, release;
    std::thread link([&] {
        std::lock_guard lock(g_simConnectMutex);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    lf_moveLiveAircraft();  // must not wait for the link
    release.set_value();
    link.join();
    std::lock_guard lock(g_simConnectMutex);
    EXPECT_TRUE(g_positionBack->empty());
    EXPECT_TRUE(g_positionFront->empty());
}

// Each table gets an entry, and the flag and the numbers get values other than those expected
// after the reset, so a forgotten one shows up. State added to gf_resetTraffic needs a line in
// both halves of this test.
TEST_F(TrafficStep, ResetEmptiesEveryTrafficTable) {
    addLive(makeRecord(20001, 1000.0));
    g_parkedAircraft.emplace_back();
    g_removalQueue.push_back(5);
    g_liveCreationQueue.emplace_back();
    g_staticCreationQueue.emplace_back();
    g_newLiveIds.push_back(20001);
    g_ghostCallsigns.push_back("DLH1_");
    g_fastRangeRequest = true;
    g_createdCountdowns.push_back(SimEvent{});
    g_unmatched.insert("key");
    g_titleCache[20001] = "t";
    g_mainWindow.liveCount = 3;
    g_qnh = 1020;
    {
        // This lock must end before gf_resetTraffic, which empties the same queue.
        std::lock_guard lock(g_trafficQueueMutex);
        g_trafficQueue.push_back(makeRecord(20005, 1.0));
    }
    gf_resetTraffic();
    EXPECT_EQ(g_qnh.load(), 1013) << "the next flight starts at standard pressure";
    EXPECT_TRUE(g_liveAircraft.empty());
    EXPECT_TRUE(g_parkedAircraft.empty());
    EXPECT_TRUE(g_removalQueue.empty());
    EXPECT_TRUE(g_liveCreationQueue.empty());
    EXPECT_TRUE(g_staticCreationQueue.empty());
    EXPECT_TRUE(g_newLiveIds.empty());
    EXPECT_TRUE(g_ghostCallsigns.empty());
    EXPECT_TRUE(g_createdCountdowns.empty());
    EXPECT_FALSE(g_fastRangeRequest);
    EXPECT_TRUE(g_unmatched.empty());
    EXPECT_TRUE(g_titleCache.empty());
    EXPECT_EQ(g_mainWindow.liveCount.load(), 0);
    std::lock_guard lock(g_trafficQueueMutex);
    EXPECT_TRUE(g_trafficQueue.empty());
}

}  // namespace

TEST_F(TrafficStep, HostileFeedKeepsTheTablesBoundedAndNothingBreaks) {
    // Thousands of ids seen once, a few ids flipping between ground and air
    // with absurd speeds and heights, and reports far off.
    std::size_t most = 0;
    // Records come only in the first 1500 ticks, two per tick, which is as many as a tick takes,
    // so the queue does not pile up. The last ones fall due 3000 ticks later, at about tick 4499,
    // which is why the loop runs to 4500.
    for (int tick = 0; tick < 4500; ++tick) {
        if (tick < 1500) {
            std::lock_guard lock(g_trafficQueueMutex);
            const int t = g_tickCounter.load();
            TrafficRecord once = makeRecord(30000 + static_cast<std::uint32_t>(tick), 1000.0 + tick, 250, 5000,
                                            "X" + std::to_string(tick));
            once.waypoint.dueTick = t + 3000;
            g_trafficQueue.push_back(std::move(once));
            // Five ids take turns, and five is odd, so an id changes between air and ground each
            // time it returns: 20000 is in the air at tick 0, on the ground at 5 and in the air
            // again at 10. Its reports are 10 s apart, far enough not to be dropped for their time
            // stamp.
            const bool air = tick % 2 == 0;
            TrafficRecord flip = makeRecord(20000 + static_cast<std::uint32_t>(tick % 5), 1000.0 + tick * 2.0,
                                            air ? 1e6 : 0.0, air ? 1e7 : 0.0, "FLIP" + std::to_string(tick % 5));
            // Every seventh record lies close to the pole and every eleventh close to the date
            // line, where careless position arithmetic would give jumps or values that are not
            // finite.
            flip.waypoint.lat = tick % 7 == 0 ? 89.9 : 50.1 + tick * 1e-4;
            flip.waypoint.lon = tick % 11 == 0 ? -179.9 : 8.6;
            flip.waypoint.dueTick = t + 3000;
            g_trafficQueue.push_back(std::move(flip));
        }
        gf_trafficTick();
        most = std::max(most, g_liveAircraft.size());
        for (const LiveAircraft& a : g_liveAircraft) {
            // Each flipping id sends 300 records, more than the 202 points a path may hold, so the
            // bound is put to the test if they are kept.
            ASSERT_LE(a.path.size(), 202u);
            ASSERT_TRUE(std::isfinite(a.position.lat) && std::isfinite(a.position.lon));
        }
    }
    // An id seen once waits for its point to fall due (30 s), then goes.
    EXPECT_LE(most, 1510u);
    EXPECT_LE(g_liveAircraft.size(), 10u) << "the ids seen once are gone once due";
}
