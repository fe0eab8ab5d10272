#include "link_fixture.h"

#include "frame/program_state.h"
#include "simlink/sim_creations.h"
#include "simlink/sim_internal.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "support/wait_for.h"

namespace {
std::mutex g_exitMutex;
std::vector<ExitRequest> g_exitRequests;
} // namespace

ExitRecorder::ExitRecorder()
{
    std::lock_guard lock(g_exitMutex);
    g_exitRequests.clear();
    previousHandler = gf_setExitRequestHandler(&ExitRecorder::record);
}

ExitRecorder::~ExitRecorder()
{
    gf_setExitRequestHandler(previousHandler);
}

std::vector<ExitRequest> ExitRecorder::requests() const
{
    std::lock_guard lock(g_exitMutex);
    return g_exitRequests;
}

int ExitRecorder::record(int reason, int delaySeconds)
{
    std::lock_guard lock(g_exitMutex);
    g_exitRequests.push_back({reason, delaySeconds});
    // The size already counts this request: the first gives 1 and returns 0, a second gives 2 and
    // returns 1. Both stay in the list.
    return g_exitRequests.size() > 1 ? 1 : 0;
}

void LinkTest::SetUp()
{
    gf_resetProgramState();
    log = std::make_unique<LogCapture>();
    exits = std::make_unique<ExitRecorder>();
    options.autoClock = false;
    gf_initSimConnectQueues(5);
    g_unpairedCreationLimit = std::chrono::seconds(60);
}

void LinkTest::TearDown()
{
    disconnect();
    if (sim) sim->stop();
    sim.reset();
    gf_resetSimConnectState();
    exits.reset();
    log.reset();
}

bool LinkTest::connect()
{
    sim = std::make_unique<vsim::Simulator>(options);
    sim->start();
    sim->writeClientConfig(log->folder());
    gf_startSimClient();
    return sim->waitForOpenClient() && waitForCalls("SetNotificationGroupPriority", 1) &&
           waitFor([] { return g_simRunning.load(); });
}

void LinkTest::disconnect()
{
    gf_stopSimClient();
}

bool LinkTest::frame(float frameRate)
{
    // Read before sending; a frame handled quickly would otherwise be counted already, and the
    // wait would see no change.
    const int before = g_frameCount.load();
    sim->sendFrame(frameRate);
    return waitFor([&] { return g_frameCount.load() != before; });
}

bool LinkTest::waitForCalls(const std::string& kind, std::uint64_t count)
{
    return waitFor([&] { return sim->callCount(kind) >= count; });
}

std::vector<SimEvent> LinkTest::takeSimEvents()
{
    std::lock_guard lock(g_simEventMutex);
    std::vector<SimEvent> taken;
    taken.swap(g_simEvents);
    // The copy lets waitForSimEvent find events that an earlier take removed from the queue.
    // Matched events stay here too, so a second wait for the same type finds the old one again.
    pendingEvents.insert(pendingEvents.end(), taken.begin(), taken.end());
    return taken;
}

bool LinkTest::waitForSimEvent(std::int32_t type, SimEvent& out)
{
    return waitFor([&] {
        takeSimEvents();
        for (const SimEvent& e : pendingEvents) {
            if (e.type == type) {
                out = e;
                return true;
            }
        }
        return false;
    });
}

std::vector<std::string> LinkTest::callTexts() const
{
    std::vector<std::string> texts;
    for (const vsim::CallRecord& call : sim->calls()) texts.push_back(call.text);
    return texts;
}
