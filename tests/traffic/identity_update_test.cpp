// A newer feed record refreshes the identity of a live aircraft: a new
// callsign (never its registration), the ghost twins on either side, and,
// with GUID_CHANGES, the object made again under the new identity.
#include <gtest/gtest.h>

#include <algorithm>

#include "traffic/removal_rules.h"
#include "traffic_fixture.h"

namespace {

class IdentityUpdate : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        GUID_CHANGES.value = false;
    }
    void TearDown() override {
        GUID_CHANGES.value = GUID_CHANGES.defaultValue;
        TrafficTest::TearDown();
    }
    // A live aircraft in the simulator, taxiing, with a route and a heading.
    static LiveAircraft& driven(std::uint32_t hexid, const std::string& callsign, std::uint32_t objectId) {
        TrafficRecord r = makeRecord(hexid, 1000.0, 15.0, 0.0, callsign);
        r.route = {"FRA", "JFK"};
        LiveAircraft& a = addLive(std::move(r));
        a.simStatus = inSim;
        a.objectId = objectId;
        a.state = taxi;
        a.onGround = true;
        a.cs = callsign;
        a.cs2 = "DLH9XY";
        a.position.lat = 50.05;
        a.position.lon = 8.55;
        a.position.heading = 1.25;
        return a;
    }
    static TrafficRecord newer(std::uint32_t hexid, const std::string& callsign) {
        TrafficRecord r = makeRecord(hexid, 1010.0, 15.0, 0.0, callsign);
        r.route = {"FRA", "JFK"};
        return r;
    }
    static LiveAircraft* find(std::uint32_t hexid) {
        auto it = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                               [&](const LiveAircraft& a) { return a.hexid == hexid; });
        return it == g_liveAircraft.end() ? nullptr : &*it;
    }
};

TEST_F(IdentityUpdate, NewCallsignIsTakenButNeverTheRegistration) {
    struct Case {
        const char* what;
        const char* newerCallsign;
        const char* callsign;  // afterwards
        const char* cs2;       // afterwards
    };
    const Case cases[] = {
        {"a new callsign", "DLH5CD", "DLH5CD", ""},
        {"the registration as callsign", "D-AIBL", "DLH4AB", "DLH9XY"},
        {"no callsign", "", "DLH4AB", "DLH9XY"},
        {"the same callsign", "DLH4AB", "DLH4AB", "DLH9XY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_liveAircraft.clear();
        LiveAircraft& a = driven(20001, "DLH4AB", 150);
        EXPECT_TRUE(a.updateIdentity(newer(20001, c.newerCallsign)));
        EXPECT_EQ(a.callsign, c.callsign);
        EXPECT_EQ(a.cs, c.callsign);
        EXPECT_EQ(a.cs2, c.cs2);
        EXPECT_EQ(a.simStatus, inSim) << "GUID_CHANGES is off";
        EXPECT_TRUE(g_removalQueue.empty());
    }
}

TEST_F(IdentityUpdate, RealCallsignRemovesItsGhostAndAGhostCallsignYieldsToItsTwin) {
    // The aircraft now reports the callsign its ghost flies under: the ghost goes.
    LiveAircraft& ghost = driven(20002, "DLH5CD_", 151);
    (void)ghost;
    LiveAircraft& a = driven(20001, "BAW12", 150);
    EXPECT_TRUE(a.updateIdentity(newer(20001, "DLH5CD")));
    EXPECT_EQ(a.callsign, "DLH5CD");
    EXPECT_EQ(find(20002)->simStatus, removing);
    EXPECT_EQ(g_removalQueue, (std::deque<std::uint32_t>{151}));

    // Another one turns into the ghost of that aircraft: nothing of its report is used.
    g_removalQueue.clear();
    LiveAircraft& b = driven(20003, "EWG7", 152);
    EXPECT_FALSE(b.updateIdentity(newer(20003, "DLH5CD_")));
    EXPECT_EQ(b.callsign, "DLH5CD_");
    EXPECT_EQ(b.simStatus, inSim);
    EXPECT_TRUE(g_removalQueue.empty());
    // While its twin is on its way out, it is the aircraft itself.
    find(20001)->simStatus = removing;
    LiveAircraft& c = driven(20004, "EWG8", 153);
    EXPECT_TRUE(c.updateIdentity(newer(20004, "DLH5CD_")));
}

TEST_F(IdentityUpdate, NothingChangesOnTheRollOrBeforeTheAircraftMoves) {
    LiveAircraft& a = driven(20001, "DLH4AB", 150);
    a.takeOffStarted = true;
    EXPECT_TRUE(a.updateIdentity(newer(20001, "DLH5CD")));
    a.takeOffStarted = false;
    a.state = engineStart;
    EXPECT_TRUE(a.updateIdentity(newer(20001, "DLH5CD")));
    EXPECT_EQ(a.callsign, "DLH4AB");
    // Not created yet: only what is missing is filled in.
    LiveAircraft& n = addLive(makeRecord(20005, 1000.0, 15.0, 0.0, ""));
    n.reg.clear();
    EXPECT_TRUE(n.updateIdentity(newer(20005, "DLH6EF")));
    EXPECT_EQ(n.callsign, "DLH6EF");
    EXPECT_EQ(n.reg, "D-AIBL");
}

// With GUID_CHANGES the object is removed and made again under the new
// identity, where it stood, with the heading it had.
TEST_F(IdentityUpdate, WithGuidChangesTheAircraftIsCreatedAgainUnderItsNewIdentity) {
    GUID_CHANGES.value = true;
    driven(20001, "DLH4AB", 150);
    LiveAircraft& a = g_liveAircraft.back();
    a.title = "Demo A320 DLH";
    a.path.push_back(a.path.front());
    a.path.back().lat += 0.01;
    EXPECT_FALSE(a.updateIdentity(newer(20001, "DLH5CD")));
    EXPECT_EQ(a.simStatus, recreate);
    EXPECT_EQ(g_removalQueue, (std::deque<std::uint32_t>{150}));
    ASSERT_TRUE(a.initialHeading);
    EXPECT_EQ(*a.initialHeading, 1.25);
    ASSERT_FALSE(a.path.empty());
    EXPECT_EQ(a.path.front().lat, 50.05) << "it starts again where it is";
    // Reports of it are dropped until the old object is gone.
    EXPECT_TRUE(lf_matchesRecord(a, newer(20001, "DLH7GH")));
    EXPECT_EQ(a.callsign, "DLH5CD");

    // The simulator reports the old object removed: the aircraft waits for its new creation.
    {
        std::lock_guard lock(g_simEventMutex);
        g_simEvents.push_back(SimEvent{150, 0, 0, kSimEventObjectRemoved, 0, 0});
    }
    gf_drainSimEvents();
    LiveAircraft* again = find(20001);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->simStatus, notCreated);
    EXPECT_TRUE(again->recreated);
    EXPECT_EQ(again->objectId, 0u);
    EXPECT_EQ(again->throttleIndex, 5);
    EXPECT_EQ(again->flapsIndex, 4);

    // Placed again: its state, its livery and its heading are kept.
    g_tickCounter = again->path.front().dueTick;
    lf_tryPlaceLive(*again);
    ASSERT_EQ(again->simStatus, createRequested);
    EXPECT_EQ(again->state, taxi);
    EXPECT_EQ(again->title, "Demo A320 DLH");
    EXPECT_EQ(again->position.heading, 1.25);
    EXPECT_EQ(g_newLiveIds, (std::vector<std::uint32_t>{20001}));
}

}  // namespace
