// The traffic step against the simulator stand-in over the real connection:
// a placed aircraft is created, paired, frozen and released; its flight plan
// is loaded; the light toggles and the first events go out on the countdown's
// steps; a refused title erases the aircraft; removals leave no object; the
// range request carries the limited radius.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../simlink/link_fixture.h"
#include "support/wait_for.h"
#include "aircraft/dbase.h"
#include "aircraft/dbase_queries.h"
#include "traffic/flight_plans.h"
#include "airports/injection_range.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_step.h"
#include "traffic_fixture.h"
#include "status/main_window.h"

namespace {

constexpr const char* kTitle = "Demo A320 DLH";

class TrafficLink : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        appdata = log->folder() / "appdata";
        std::filesystem::create_directories(appdata);
        ::setenv("VNTR_APPDATA", appdata.c_str(), 1);
        TrafficTest::clearAll();
        gf_loadDbaseForTest(gf_standardDbase());
        g_simConnectFailed = false;
        ASSERT_TRUE(connect());
        sim->addTitle(kTitle, "A320");
        sim->moveUser(50.0, 8.5, 3000, 0);
        ASSERT_TRUE(gf_createFlightPlanFolder());
    }
    void TearDown() override {
        TrafficTest::clearAll();
        gf_clearDbase();
        LinkTest::TearDown();
        ::unsetenv("VNTR_APPDATA");
    }

    // One main-loop tick followed by one simulator frame.
    void tick() {
        gf_trafficTick();
        ASSERT_TRUE(frame());
    }
    // Ticks until the condition holds (at most `limit` ticks).
    bool tickUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }

    // An airborne aircraft placed and waiting for its creation request.
    LiveAircraft& placed(std::uint32_t hexid, const std::string& callsign, std::string_view title = kTitle) {
        TrafficRecord r = makeRecord(hexid, 1000.0, 250, 5000, callsign);
        r.route = {"PMI", "FRA"};
        r.waypoint.lat = 50.01;
        r.waypoint.lon = 8.51;
        LiveAircraft& a = TrafficTest::addLive(std::move(r));
        a.title = title;
        a.path.push_back(a.path.front());
        a.path.front().dueTick = 100000;  // stands still where it is placed
        a.placeFirst();
        return a;
    }

    LiveAircraft* live(std::uint32_t hexid) {
        for (LiveAircraft& a : g_liveAircraft)
            if (a.hexid == hexid) return &a;
        return nullptr;
    }

    int toggleCount(std::uint32_t objectId) const {
        int n = 0;
        for (const vsim::CallRecord& c : sim->calls())
            if (c.kind == "TransmitClientEvent" && c.args.size() > 1 && c.args[0] == std::to_string(objectId) &&
                c.args[1] == "214")
                ++n;
        return n;
    }

    std::filesystem::path appdata;
};

TEST_F(TrafficLink, CreatedAircraftIsPairedGetsItsPlanAndItsEventsOnTheCountdown) {
    placed(20001, "CFG5TW");
    ASSERT_TRUE(tickUntil([&] { return live(20001)->objectId != 0; }));
    const std::uint32_t id = live(20001)->objectId;
    EXPECT_TRUE(live(20001)->flightPlanLoaded);
    auto object = sim->object(id);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->title, kTitle);
    EXPECT_EQ(object->tailNumber, "CFG5TW");
    EXPECT_TRUE(waitFor([&] { return sim->object(id)->departure == "PMI"; }));
    EXPECT_EQ(sim->object(id)->destination, "FRA");
    // The freeze goes out with the next frame's batch, after the flight plan.
    EXPECT_TRUE(waitFor([&] { return sim->object(id)->frozenLatLon; }));
    EXPECT_TRUE(sim->object(id)->released);

    // The countdown started in the tick that handled the creation: 49 more
    // steps to the first toggle, 50 to the second, 100 to the first events.
    for (int step = 2; step < 50; ++step) tick();
    EXPECT_EQ(toggleCount(id), 0);
    tick();
    EXPECT_TRUE(waitFor([&] { return toggleCount(id) == 1; }));
    for (int step = 0; step < 50; ++step) tick();
    EXPECT_TRUE(waitFor([&] { return toggleCount(id) == 2; }));
    for (int step = 0; step < 100; ++step) tick();
    EXPECT_EQ(live(20001)->simStatus, createRequested);
    tick();
    EXPECT_EQ(live(20001)->simStatus, inSim);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(waitFor([&] { return sim->object(id)->lastEvents.contains("STROBES_SET"); }));
    const vsim::ObjectState o = *sim->object(id);
    EXPECT_TRUE(o.enginesRunning);
    EXPECT_EQ(o.lastEvents.at("LANDING_LIGHTS_SET"), 1u);  // at 5000 ft
    EXPECT_EQ(o.lastEvents.at("CABIN_LIGHTS_SET"), 1u);    // reported height above ground
    EXPECT_FALSE(o.lastEvents.contains("FLAPS_SET"));
    EXPECT_TRUE(g_createdCountdowns.empty());

    // Its removal takes the object and, with the confirmation, the record and the plan.
    live(20001)->removeAircraft();
    ASSERT_TRUE(tickUntil([&] { return live(20001) == nullptr; }));
    EXPECT_FALSE(sim->object(id));
    EXPECT_FALSE(std::filesystem::exists(gf_flightPlanPath(id)));
}

TEST_F(TrafficLink, TitleTheSimulatorLacksIsRefusedAndTheAircraftErased) {
    placed(20002, "DLH9AB", "Title Not Installed");
    ASSERT_TRUE(tickUntil([&] { return live(20002) == nullptr; }));
    EXPECT_EQ(g_uncreatableTitles.size(), 1u);
    std::lock_guard lock(g_mainWindow.messageMutex);
    EXPECT_NE(g_mainWindow.messageText.find("could not be created by your Sim!"), std::string::npos);
}

TEST_F(TrafficLink, TwentiethRefusedTitleShowsTheErrorAndTheLoopRunsOn) {
    auto& refused = g_uncreatableTitles;
    static const std::vector<std::string> earlier = [] {
        std::vector<std::string> t;
        for (int i = 0; i < 19; ++i) t.push_back("Refused " + std::to_string(i));
        return t;
    }();
    refused.assign(earlier.begin(), earlier.end());
    placed(20003, "DLH1", "Title Not Installed");
    placed(20004, "DLH2");
    ASSERT_TRUE(tickUntil([&] { return live(20003) == nullptr; }));
    {
        std::lock_guard lock(g_mainWindow.messageMutex);
        EXPECT_NE(g_mainWindow.errorText.find("81"), std::string::npos);
    }
    // The other aircraft is still created and driven.
    ASSERT_TRUE(tickUntil([&] { return live(20004) && live(20004)->objectId != 0; }));
}

TEST_F(TrafficLink, RemovalWhileTheCreationWaitsLeavesNoObject) {
    placed(20005, "BAW907");
    tick();  // the creation request is queued, not yet confirmed
    live(20005)->removeAircraft();
    EXPECT_TRUE(live(20005)->removeWhenCreated);
    ASSERT_TRUE(tickUntil([&] { return live(20005) == nullptr; }, 800));
    EXPECT_TRUE(waitFor([&] {
        for (const auto& o : sim->state().objects)
            if (o.createdByClient) return false;
        return true;
    }));
}

// Objects the program created that are still in the simulator.
std::size_t programObjectsInSim(const vsim::Simulator& sim) {
    std::size_t n = 0;
    for (const auto& o : sim.state().objects) n += o.createdByClient ? 1 : 0;
    return n;
}

TEST_F(TrafficLink, AircraftPlacedOutsideTheRadiusIsStillPaired) {
    // 30 nm north of the user with a 10 nm radius: the request reaches it.
    gf_setLateralRange(10);
    LiveAircraft& a = placed(20006, "DLH30N");
    a.position.lat = 50.5;
    a.position.lon = 8.5;
    ASSERT_TRUE(tickUntil([&] { return live(20006)->objectId != 0; }, 800));
    bool widened = false;
    for (const vsim::CallRecord& c : sim->calls())
        if (c.kind == "RequestDataOnSimObjectType" && c.args.size() > 2 && std::stoul(c.args[2]) > 18520 * 3)
            widened = true;
    EXPECT_TRUE(widened);
    EXPECT_TRUE(waitFor([&] { return sim->object(live(20006)->objectId)->frozenLatLon; }));
    // Paired: the radius is the injection radius again.
    EXPECT_EQ(gf_rangeCoveringCreations(), 18520.0);
    gf_setLateralRange(LATERAL_RANGE.defaultValue);
}

TEST_F(TrafficLink, StopOfTheLinkLeavesNoObjectOfTheProgramBehind) {
    // One aircraft driven, one whose creation is paired and counting down,
    // one whose creation has just gone out, and a foreign aircraft.
    const std::uint32_t foreign = sim->addAircraft(kTitle, "N123AB", 50.02, 8.52, 0, 90, true);
    placed(20007, "DLH1");
    ASSERT_TRUE(tickUntil([&] { return live(20007)->simStatus == inSim; }, 800));
    placed(20008, "DLH2");
    ASSERT_TRUE(tickUntil([&] { return live(20008)->objectId != 0; }, 800));
    placed(20009, "DLH3");
    ASSERT_TRUE(tickUntil([&] { return sim->objectByTail("DLH3").has_value(); }, 800));
    EXPECT_EQ(programObjectsInSim(*sim), 3u);

    // What an exit does with the tables, then the stop of the link; the
    // removals of the tables never reach the link here.
    gf_removeProgramAircraft();
    disconnect();
    EXPECT_TRUE(waitFor([&] { return programObjectsInSim(*sim) == 0; }));
    EXPECT_TRUE(sim->object(foreign).has_value());
}

TEST_F(TrafficLink, RangeRequestCarriesTheLimitedRadius) {
    gf_setLateralRange(150);
    EXPECT_EQ(LATERAL_RANGE.value, 100);
    g_tickCounter = 100;
    tick();
    EXPECT_TRUE(waitFor([&] {
        for (const vsim::CallRecord& c : sim->calls())
            if (c.kind == "RequestDataOnSimObjectType" && c.args.size() > 2 && c.args[2] == "200000") return true;
        return false;
    }));
    gf_setLateralRange(LATERAL_RANGE.defaultValue);
}

}  // namespace
