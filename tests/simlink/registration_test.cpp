// The link registers every id with the simulator in its fixed order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link_fixture.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "support/wait_for.h"

namespace {

// The calls that make up the registration, as the stand-in records them.
const std::vector<std::string> kRegistration = {
    R"(SubscribeToSystemEvent 201 "Sim")",
    R"(SubscribeToSystemEvent 202 "ObjectAdded")",
    R"(SubscribeToSystemEvent 203 "ObjectRemoved")",
    R"(SubscribeToSystemEvent 205 "PositionChanged")",
    R"(SubscribeToSystemEvent 206 "FlightLoaded")",
    R"(SubscribeToSystemEvent 204 "Frame")",
    R"(AddToDataDefinition 407 "TITLE" "" STRINGV 0 4294967295)",
    R"(AddToDataDefinition 408 "ATC MODEL" "" STRING32 0 4294967295)",
    R"(AddToDataDefinition 409 "SIM ON GROUND" "Bool" INT64 0 4294967295)",
    R"(AddToDataDefinition 402 "Plane Latitude" "degree" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 402 "Plane Longitude" "degree" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 402 "Plane Pitch degrees" "radians" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 402 "Plane Bank degrees" "radians" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 402 "Plane Heading degrees true" "radians" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 402 "Plane Altitude" "feet" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 402 "Vertical Speed" "feet per second" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 402 "Airspeed True" "knots" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 403 "Plane Latitude" "degree" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 403 "Plane Longitude" "degree" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 403 "Plane Pitch degrees" "radians" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 403 "Plane Bank degrees" "radians" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 403 "Plane Heading degrees true" "radians" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 403 "Plane Altitude" "feet" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 403 "Plane Alt Above Ground" "feet" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 403 "Ground Velocity" "knots" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 403 "ZULU TIME" "Seconds" INT64 0 4294967295)",
    R"(AddToDataDefinition 403 "ZULU DAY OF YEAR" "Number" INT64 0 4294967295)",
    R"(AddToDataDefinition 403 "ZULU YEAR" "Number" INT64 0 4294967295)",
    R"(AddToDataDefinition 403 "LIGHT STATES" "Mask" INT64 0 4294967295)",
    R"(AddToDataDefinition 405 "Static CG to Ground" "feet" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 405 "Static Pitch" "radians" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 404 "Plane Alt Above Ground" "feet" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 404 "Ground Altitude" "feet" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 404 "SIM ON GROUND" "Bool" INT64 0 4294967295)",
    R"(AddToDataDefinition 404 "ATC ID" "" STRING32 0 4294967295)",
    R"(MapClientEventToSimEvent 220 "GEAR_SET")",
    R"(MapClientEventToSimEvent 221 "ENGINE_AUTO_START")",
    R"(MapClientEventToSimEvent 222 "ENGINE_AUTO_SHUTDOWN")",
    R"(MapClientEventToSimEvent 223 "THROTTLE_SET")",
    R"(MapClientEventToSimEvent 218 "FLAPS_SET")",
    R"(MapClientEventToSimEvent 219 "SPOILERS_SET")",
    R"(MapClientEventToSimEvent 208 "NAV_LIGHTS_SET")",
    R"(MapClientEventToSimEvent 207 "BEACON_LIGHTS_SET")",
    R"(MapClientEventToSimEvent 211 "LANDING_LIGHTS_SET")",
    R"(MapClientEventToSimEvent 209 "TAXI_LIGHTS_SET")",
    R"(MapClientEventToSimEvent 210 "STROBES_SET")",
    R"(MapClientEventToSimEvent 213 "LOGO_LIGHTS_SET")",
    R"(MapClientEventToSimEvent 212 "CABIN_LIGHTS_SET")",
    R"(MapClientEventToSimEvent 214 "ALL_LIGHTS_TOGGLE")",
    R"(MapClientEventToSimEvent 215 "FREEZE_LATITUDE_LONGITUDE_SET")",
    R"(MapClientEventToSimEvent 216 "FREEZE_ALTITUDE_SET")",
    R"(MapClientEventToSimEvent 217 "FREEZE_ATTITUDE_SET")",
    R"(AddToDataDefinition 401 "SPOILERS HANDLE POSITION" "percent" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 401 "GENERAL ENG THROTTLE LEVER POSITION:1" "percent" FLOAT64 0 4294967295)",
    R"(AddToDataDefinition 401 "GENERAL ENG THROTTLE LEVER POSITION:2" "percent" FLOAT64 0 4294967295)",
    "AddClientEventToNotificationGroup 301 208 1",
    "AddClientEventToNotificationGroup 301 207 1",
    "AddClientEventToNotificationGroup 301 211 1",
    "AddClientEventToNotificationGroup 301 209 1",
    "AddClientEventToNotificationGroup 301 210 1",
    "AddClientEventToNotificationGroup 301 213 1",
    "AddClientEventToNotificationGroup 301 212 1",
    "AddClientEventToNotificationGroup 301 214 1",
    "AddClientEventToNotificationGroup 301 218 1",
    "AddClientEventToNotificationGroup 301 219 1",
    "AddClientEventToNotificationGroup 301 220 1",
    "AddClientEventToNotificationGroup 301 222 1",
    "AddClientEventToNotificationGroup 301 223 1",
    "AddClientEventToNotificationGroup 301 215 1",
    "AddClientEventToNotificationGroup 301 216 1",
    "AddClientEventToNotificationGroup 301 217 1",
    "SetNotificationGroupPriority 301 1",
};

using Registration = LinkTest;

// Whole call texts are compared in sequence, so a changed id, unit, data type or position in the
// order fails the test. The order of values within a definition matters beyond this test: the
// simulator returns them in the order they were added, and the receiving struct has to match.
TEST_F(Registration, RegistersEveryIdInItsOrderRightAfterTheOpen)
{
    // connect() waits for SetNotificationGroupPriority, the last entry of the expected list, so
    // the whole registration has been recorded when it returns.
    ASSERT_TRUE(connect());
    std::vector<std::string> calls = callTexts();
    ASSERT_FALSE(calls.empty());
    // The open is checked apart and then removed, which leaves the registration at the front of
    // the list.
    EXPECT_EQ(calls.front(), R"(Open "Vantrell_P3D" 0)");
    calls.erase(calls.begin());
    // More calls than the registration are allowed, since the link may already have sent requests
    // of its own by now. Fewer are not: the resize below would fill the gap with empty strings and
    // hide how many calls were really made.
    ASSERT_GE(calls.size(), kRegistration.size());
    calls.resize(kRegistration.size());
    EXPECT_EQ(calls, kRegistration);
}

// The order differs from that of the registration. The eight data definitions are cleared first,
// then the six system events go in ascending order, although 204 was subscribed last, and the
// close ends the list. A definition or event added to the registration needs its counterpart here.
TEST_F(Registration, CloseClearsDefinitionsAndSubscriptionsBeforeClosing)
{
    ASSERT_TRUE(connect());
    // Drops the open and the registration from the record, so that the comparison below sees the
    // shutdown calls alone.
    sim->clearCalls();
    disconnect();
    const std::vector<std::string> expected = {
        "ClearDataDefinition 407", "ClearDataDefinition 408", "ClearDataDefinition 409",
        "ClearDataDefinition 402", "ClearDataDefinition 403", "ClearDataDefinition 401",
        "ClearDataDefinition 404", "ClearDataDefinition 405", "UnsubscribeFromSystemEvent 201",
        "UnsubscribeFromSystemEvent 202", "UnsubscribeFromSystemEvent 203", "UnsubscribeFromSystemEvent 204",
        "UnsubscribeFromSystemEvent 205", "UnsubscribeFromSystemEvent 206", "Close",
    };
    ASSERT_TRUE(waitForCalls("Close", 1));
    EXPECT_EQ(callTexts(), expected);
    EXPECT_TRUE(waitFor([&] { return sim->clientCount() == 0; }));
    // Closing from the program's side must not look like a lost simulator, which would ask for an
    // exit with reason 1.
    EXPECT_TRUE(exits->requests().empty()) << "a stop request is no simulator quit";
}

} // namespace

namespace {

TEST_F(Registration, RestartedLinkLeavesNoConnectionBehind)
{
    ASSERT_TRUE(connect());
    // connect() was run 1, so the loop starts at 2 and the run number equals the number of
    // registrations expected so far.
    for (int run = 2; run <= 3; ++run) {
        // As the restart does: the old thread stops, the link state is reset,
        // the next run starts a new thread.
        gf_stopSimClient();
        // Comes after the stop, because the old thread must not run on while its state is reset,
        // and before the start, so that the new thread does not meet the old state.
        gf_resetSimConnectState();
        gf_initSimConnectQueues(5);
        gf_startSimClient();
        ASSERT_TRUE(waitFor([&] { return sim->callCount("SetNotificationGroupPriority") == static_cast<unsigned>(run); }));
        EXPECT_TRUE(waitFor([&] { return sim->clientCount() == 1; })) << "run " << run;
    }
    // Runs 1 and 2 have been closed, while the third is still open and is closed in TearDown.
    EXPECT_EQ(sim->callCount("Close"), 2u);
    EXPECT_TRUE(exits->requests().empty());
}

} // namespace
