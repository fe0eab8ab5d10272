// Everything the main loop queued goes out at the next simulator frame, in
// queue order, under one lock hold that the frame never waits for.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "link_fixture.h"
#include "link_helpers.h"
#include "support/wait_for.h"

namespace {

constexpr double kLat = 47.4647;
constexpr double kLon = 8.5492;
const std::string kTitle = "Vantrell Demo B738 Swiss";

class FrameFlush : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(connect());
        sim->addTitle(kTitle, "B738");
        sim->moveUser(kLat, kLon, 1400, 0);
        gf_queueCreation(makeCreation("SWR1", kTitle, 4000001, kLat, kLon + 0.01, 1400, true));
        gf_queueCreation(makeCreation("SWR2", kTitle, 4000002, kLat, kLon + 0.02, 1400, true));
        ASSERT_TRUE(frame());
        // The objects appear some time after the frame, and their ids can be read only once both
        // exist.
        ASSERT_TRUE(waitFor([&] { return sim->objectByTail("SWR1") && sim->objectByTail("SWR2"); }));
        first = sim->objectByTail("SWR1")->id;
        second = sim->objectByTail("SWR2")->id;
        sim->clearCalls();
    }

    // The calls received since the last clearCalls, as texts.
    std::vector<std::string> calls() const { return callTexts(); }

    // Object, event and value vary; the two last fields are the same for all events compared here.
    std::string transmit(std::uint32_t object, std::uint32_t event, std::uint32_t value) const
    {
        return fmt::format("TransmitClientEvent {} {} {} 301 0", object, event, value);
    }
    std::string release(std::uint32_t object) const { return fmt::format("AIReleaseControl {} 103", object); }

    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

TEST_F(FrameFlush, PositionsReachTheSimulatorEveryFrameButNeverForUserOrNullIds)
{
    // Five positions are published, but those for ids 0, 1 and 2 must be skipped, which leaves two
    // calls.
    publishPositions({makePosition(first, kLat + 0.1, kLon, 2000), makePosition(0, 1, 1, 1),
                      makePosition(1, 2, 2, 2), makePosition(2, 3, 3, 3),
                      makePosition(second, kLat + 0.2, kLon, 3000)});
    ASSERT_TRUE(frame());
    ASSERT_TRUE(waitForCalls("SetDataOnSimObject", 2));
    // A second frame without a new publish must add no call, so the count stays at 2.
    ASSERT_TRUE(frame());
    EXPECT_EQ(sim->callCount("SetDataOnSimObject"), 2u) << "the front buffer is sent once";
    EXPECT_EQ(calls(), (std::vector<std::string>{fmt::format("SetDataOnSimObject 402 {} 0 0 64", first),
                                                 fmt::format("SetDataOnSimObject 402 {} 0 0 64", second)}));
    EXPECT_NEAR(sim->object(first)->lat, kLat + 0.1, 1e-9);
    EXPECT_NEAR(sim->object(first)->altitudeFt, 2000, 1e-9);
    EXPECT_NEAR(sim->object(second)->lat, kLat + 0.2, 1e-9);
    EXPECT_NEAR(sim->object(second)->headingDeg, 90.0, 1e-9);
    EXPECT_NEAR(sim->user().lat, kLat, 1e-9) << "the user aircraft is never moved";

    publishPositions({makePosition(first, kLat + 0.3, kLon, 2500)});
    ASSERT_TRUE(frame());
    ASSERT_TRUE(waitFor([&] { return std::abs(sim->object(first)->lat - (kLat + 0.3)) < 1e-9; }));
}

// The order of sending is by kind, not by the order of the calls below: positions, client events,
// creations, removals. Within a kind the queue order holds, so the engine start precedes the nav
// lights although a removal was queued between them.
TEST_F(FrameFlush, BusyLockDefersEverythingToTheNextFrameInQueueOrder)
{
    gf_queueCreation(makeCreation("SWR3", kTitle, 4000003, kLat, kLon + 0.03, 1400, true));
    gf_queueClientEvent(first, kEngineAutoStart, 0);
    gf_queueRemoval(second);
    gf_setNavLights(first, 1);
    publishPositions({makePosition(first, kLat + 0.1, kLon, 2000)});
    {
        // frame() has to succeed while this lock is held, which shows that the handler skips its
        // work instead of waiting. The block ends before the next frame so that one can take the
        // lock.
        std::lock_guard busy(g_simConnectMutex);
        ASSERT_TRUE(frame());
    }
    ASSERT_TRUE(frame());  // a later call would arrive after these
    // The removal is the last of the five calls, so once it has arrived the others have too.
    ASSERT_TRUE(waitForCalls("AIRemoveObject", 1));
    const std::vector<std::string> sent = calls();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], fmt::format("SetDataOnSimObject 402 {} 0 0 64", first));
    EXPECT_EQ(sent[1], transmit(first, kEngineAutoStart, 0));
    EXPECT_EQ(sent[2], transmit(first, kNavLightsSet, 1));
    // Searching from position 0 makes this a prefix test; the rest of the creation's arguments is
    // not compared.
    EXPECT_EQ(sent[3].rfind("AICreateNonATCAircraft \"Vantrell Demo B738 Swiss\" \"SWR3\"", 0), 0u) << sent[3];
    EXPECT_EQ(sent[4], fmt::format("AIRemoveObject {} 105", second));
}

// Each flaps event has its own release before and after it. Two events therefore give six calls,
// with two releases in a row in the middle that must not be merged.
TEST_F(FrameFlush, FlapsEventsAreWrappedInReleasesOfAiControl)
{
    gf_queueClientEvent(first, kFlapsSet, 3072);
    gf_queueClientEvent(first, kFlapsSet, 10240);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(waitForCalls("TransmitClientEvent", 2));
    EXPECT_EQ(calls(), (std::vector<std::string>{release(first), transmit(first, kFlapsSet, 3072), release(first),
                                                 release(first), transmit(first, kFlapsSet, 10240),
                                                 release(first)}));
    EXPECT_EQ(sim->object(first)->lastEvents.at("FLAPS_SET"), 10240u);
}

TEST_F(FrameFlush, LightSetGoesOutInItsFixedOrder)
{
    // Seven values give seven events, and the cabin lights of the other aircraft make the eighth.
    // A light that is off is sent as 0, not left out.
    gf_setLights(first, LightSet{1, 1, 0, 1, 0, 1, 1});
    gf_setCabinLights(second, 0);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(waitForCalls("TransmitClientEvent", 8));
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           transmit(first, kNavLightsSet, 1), transmit(first, kBeaconLightsSet, 1),
                           transmit(first, kLandingLightsSet, 0), transmit(first, kTaxiLightsSet, 1),
                           transmit(first, kStrobesSet, 0), transmit(first, kLogoLightsSet, 1),
                           transmit(first, kCabinLightsSet, 1), transmit(second, kCabinLightsSet, 0)}));
    const auto o = sim->object(first);
    // Looked up by event name, which would reveal an event id mapped to the wrong light even if
    // the ids in the calls agree.
    EXPECT_EQ(o->lastEvents.at("TAXI_LIGHTS_SET"), 1u);
    EXPECT_EQ(o->lastEvents.at("LANDING_LIGHTS_SET"), 0u);
}

TEST_F(FrameFlush, RemovalOfTheUserOrBelowIsLoggedAndNotSent)
{
    // The refused id is queued first to show that it does not hold up the valid removal behind it.
    gf_queueRemoval(2);
    gf_queueRemoval(first);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(waitForCalls("AIRemoveObject", 1));
    EXPECT_EQ(calls(), (std::vector<std::string>{fmt::format("AIRemoveObject {} 105", first)}));
    EXPECT_TRUE(log->contains("!Simconnect call to remove AI ac with objectId 2"));
    EXPECT_TRUE(waitFor([&] { return !sim->object(first).has_value(); }));
}

TEST_F(FrameFlush, AfterRepeatedErrorsOnlyRemovalsAreStillSent)
{
    g_simConnectFailed = true;
    gf_queueCreation(makeCreation("SWR3", kTitle, 4000003, kLat, kLon + 0.03, 1400, true));
    gf_queueClientEvent(first, kEngineAutoStart, 0);
    publishPositions({makePosition(first, kLat + 0.1, kLon, 2000)});
    gf_queueRemoval(second);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(waitForCalls("AIRemoveObject", 1));
    // With the flag cleared, a second frame would send whatever had been kept in the queues, and
    // the list below would then hold more than the removal.
    g_simConnectFailed = false;
    ASSERT_TRUE(frame());
    EXPECT_EQ(calls(), (std::vector<std::string>{fmt::format("AIRemoveObject {} 105", second)}))
        << "creations, events and positions were dropped, not kept";
}

TEST_F(FrameFlush, FrameRateIsSampledAtEveryThirtiethFrame)
{
    // Frames already ran during set-up, so the counter must restart at 0 for the thirtieth frame
    // to be the one after the loop.
    g_frameCount = 0;
    g_frameRate = 0.0f;
    for (int i = 0; i < 29; ++i) ASSERT_TRUE(frame(45.0f));
    EXPECT_EQ(g_frameRate.load(), 0.0f);
    ASSERT_TRUE(frame(45.0f));
    EXPECT_EQ(g_frameRate.load(), 45.0f);
    // The rate is a sample, not an average: 29 frames at 20 leave 45 in place, and the thirtieth
    // replaces it with exactly 20.
    for (int i = 0; i < 29; ++i) ASSERT_TRUE(frame(20.0f));
    EXPECT_EQ(g_frameRate.load(), 45.0f);
    ASSERT_TRUE(frame(20.0f));
    EXPECT_EQ(g_frameRate.load(), 20.0f);
}

} // namespace
