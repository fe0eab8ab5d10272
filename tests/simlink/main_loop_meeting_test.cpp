// The main loop and the link thread at the same time: the main loop queues
// positions, events and requests on every tick while the simulator sends its
// frames on its own clock. Run under ThreadSanitizer this shows that the two
// threads only meet under the mutex.
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "link_fixture.h"
#include "link_helpers.h"
#include "support/wait_for.h"

namespace {

using MainLoopMeeting = LinkTest;

TEST_F(MainLoopMeeting, TicksAndFramesInterleaveWithoutLosingTheLastPosition)
{
    ASSERT_TRUE(connect());
    const std::string title = "Vantrell Demo A320 Lufthansa";
    sim->addTitle(title, "A320");
    sim->moveUser(50.0, 8.0, 400, 0);
    gf_queueCreation(makeCreation("DLH1", title, 4000001, 50.01, 8.0, 400, true));
    gf_queueCreation(makeCreation("DLH2", title, 4000002, 50.02, 8.0, 400, true));
    ASSERT_TRUE(frame());
    ASSERT_TRUE(waitFor([&] { return sim->objectByTail("DLH1") && sim->objectByTail("DLH2"); }));
    const std::uint32_t a = sim->objectByTail("DLH1")->id;
    const std::uint32_t b = sim->objectByTail("DLH2")->id;
    sim->setAutoClock(true, 200);

    // Ticks go on until the simulator has taken about a hundred frames' worth
    // of positions (bounded, whatever the machine's speed).
    double lat = 50.0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int tick = 0;; ++tick) {
        if (tick % 100 == 0 && (sim->callCount("SetDataOnSimObject") >= 200 ||
                                std::chrono::steady_clock::now() > deadline))
            break;
        lat = 50.0 + tick * 1e-6;
        g_positionBack->push_back(makePosition(a, lat, 8.0, 400));
        g_positionBack->push_back(makePosition(b, lat, 8.1, 400));
        {
            // The publish step of the main loop: a busy lock at a low frame
            // rate drops this tick's positions, else it waits.
            std::unique_lock lock(g_simConnectMutex, std::try_to_lock);
            if (!lock.owns_lock() && g_frameRate.load() <= 50.0f) {
                g_positionBack->clear();
                continue;
            }
            if (!lock.owns_lock()) lock.lock();
            std::swap(g_positionBack, g_positionFront);
            g_positionBack->clear();
        }
        if (tick % 10 == 0) gf_setNavLights(a, tick % 20 == 0 ? 1 : 0);
        if (tick % 100 == 0) {
            requestAircraftInRange();
            g_userAircraft = gf_requestUserPosition();
        }
        takeSimEvents();
    }
    sim->setAutoClock(false);
    publishPositions({makePosition(a, 50.5, 8.0, 400), makePosition(b, 50.6, 8.1, 400)});
    ASSERT_TRUE(frame());
    EXPECT_TRUE(waitFor([&] {
        const auto oa = sim->object(a);
        const auto ob = sim->object(b);
        return oa && ob && std::abs(oa->lat - 50.5) < 1e-9 && std::abs(ob->lat - 50.6) < 1e-9;
    }));
    EXPECT_GE(sim->callCount("SetDataOnSimObject"), 200u);
    EXPECT_TRUE(exits->requests().empty());
    EXPECT_TRUE(waitFor([] { return gf_requestUserPosition().lat == 50.0; }));
}

} // namespace
