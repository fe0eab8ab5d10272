// Client events of one aircraft: the throttle and flaps steps sent only on a
// change, the rotorcraft without flaps or gear, the parked configuration, and
// the purge of waiting static creation requests.
#include <gtest/gtest.h>

#include "traffic_fixture.h"

namespace {

using ClientEvents = TrafficTest;

// Reduces the events to event id and value, so that a comparison covers these two and their order
// but not the other members of an event.
std::vector<std::pair<std::uint32_t, std::uint32_t>> lf_eventsAndData(const std::vector<ClientEvent>& events) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const ClientEvent& e : events) out.emplace_back(e.eventId, e.value);
    return out;
}

TEST_F(ClientEvents, StepsAreSentOnlyWhenTheyChange) {
    ParkedAircraft a;
    a.objectId = 150;
    a.setThrottle(2);
    a.setThrottle(2);
    a.setThrottle(5);  // none: nothing sent, the next step goes out again
    a.setThrottle(2);
    // Equal to the step the aircraft starts with, so no event goes out; the 0 after it is a change
    // and is sent.
    a.setFlaps(4);     // the initial value
    a.setFlaps(0);
    a.setFlaps(3);
    a.setGear(1);
    a.setGear(1);
    using P = std::pair<std::uint32_t, std::uint32_t>;
    // Nine calls leave six events. Throttle step 2 is sent as 8191, half of 16383 rounded down,
    // and flaps step 3 as the full 16383. Gear has no such filter: both equal calls appear.
    EXPECT_EQ(lf_eventsAndData(takeClientEvents()),
              (std::vector<P>{{kThrottleSet, 8191}, {kThrottleSet, 8191}, {kFlapsSet, 0}, {kFlapsSet, 16383},
                              {kGearSet, 1}, {kGearSet, 1}}));
}

TEST_F(ClientEvents, RotorcraftGetsNoFlapsOrGear) {
    ParkedAircraft a;
    // Category 5 is what makes this aircraft a rotorcraft.
    a.category = 5;
    a.setFlaps(1);
    a.setGear(0);
    a.setThrottle(4);
    // The ignored flaps step is not stored either: the index is still the initial 4.
    EXPECT_EQ(a.flapsIndex, 4);
    using P = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(lf_eventsAndData(takeClientEvents()), (std::vector<P>{{kThrottleSet, 16383}}));
}

TEST_F(ClientEvents, ParkedConfigurationOnACargoStandHasNoCabinLights) {
    ParkedAircraft a;
    a.objectId = 150;
    a.cargoStand = true;
    // The setting is global and decides the nav light value expected below, so it is put back to
    // its default right after the call, before later tests can see it.
    NAV_LIGHTS_WHILE_PARKED.value = false;
    a.setParkedConfiguration();
    NAV_LIGHTS_WHILE_PARKED.value = NAV_LIGHTS_WHILE_PARKED.defaultValue;
    using P = std::pair<std::uint32_t, std::uint32_t>;
    // The comparison includes the order of sending. The logo lights are the one value of 1 here;
    // the cabin lights are 0 because of the cargo stand.
    EXPECT_EQ(lf_eventsAndData(takeClientEvents()),
              (std::vector<P>{{kThrottleSet, 0}, {kFlapsSet, 0}, {kEngineAutoShutdown, 0}, {kNavLightsSet, 0},
                              {kBeaconLightsSet, 0}, {kLandingLightsSet, 0}, {kTaxiLightsSet, 0}, {kStrobesSet, 0},
                              {kLogoLightsSet, 1}, {kCabinLightsSet, 0}}));
}

TEST_F(ClientEvents, DroppingStaticRequestsKeepsTheOthersInOrder) {
    auto request = [](const char* callsign, std::uint32_t hexid) {
        CreationRequest r;
        r.callsign = callsign;
        r.hexid = hexid;
        return r;
    };
    // Two of the three requests share a callsign, and the parked aircraft carry the same hexids,
    // so one call has to clear both lists of 1 and 3 and leave 2.
    g_staticCreationQueue = {request("A*", 1), request("B*", 2), request("A*", 3)};
    for (std::uint32_t id : {1u, 2u, 3u}) {
        ParkedAircraft p;
        p.hexid = id;
        g_parkedAircraft.push_back(p);
    }
    EXPECT_TRUE(gf_dropStaticCreationRequest("A*"));
    ASSERT_EQ(g_staticCreationQueue.size(), 1u);
    EXPECT_EQ(g_staticCreationQueue.front().hexid, 2u);
    ASSERT_EQ(g_parkedAircraft.size(), 1u);
    EXPECT_EQ(g_parkedAircraft.front().hexid, 2u);
    // Nothing of that callsign waits any more, which the return value reports.
    EXPECT_FALSE(gf_dropStaticCreationRequest("A*"));
}

TEST_F(ClientEvents, RemovalOfAnAircraftWithoutObjectOnlyFlagsItsErasure) {
    ParkedAircraft a;
    a.removeAircraft();
    EXPECT_TRUE(a.eraseNow);
    EXPECT_TRUE(g_removalQueue.empty());
    // Starts over with a fresh aircraft, as the first removal has left eraseNow set.
    a = {};
    a.simStatus = inSim;
    a.objectId = 150;
    a.removeAircraft();
    a.removeAircraft();  // on its way out already
    EXPECT_EQ(a.simStatus, removing);
    // The second call added nothing: one entry for the object, although removal was asked for
    // twice.
    EXPECT_EQ(g_removalQueue, (std::deque<std::uint32_t>{150}));
}

}  // namespace
