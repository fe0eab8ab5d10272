// The frame flush of the simulator link with 500 live aircraft over the real
// connection to the simulator stand-in (in this process): each iteration is
// one simulator frame that carries the positions of every aircraft and the
// given number of client events, measured until the stand-in has received all
// of it. "frames_per_second" is what the link sustains; "link_cpu_us" is the
// CPU time of the link thread per frame (the stand-in's own work excluded);
// "link_allocs_per_position" counts the heap allocations the link thread
// makes per position update it sends.
//
// The idle cost: the link connected, with nothing to send, once without
// frames and once at 60 frames per second; "link_cpu_percent" is the link
// thread's CPU time in per cent of one core.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <time.h>

#include <benchmark/benchmark.h>

#include "foundation/run_state.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_internal.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "simulator.h"

// Allocations of one thread (the link thread), counted by the global operator new.
std::atomic<pthread_t> g_countedThread{};
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_allocations{0};

void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), g_countedThread.load()))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kAircraft = 500;

int lf_ignoreExit(int, int)
{
    return 1;
}

double lf_threadCpuSeconds(std::thread::native_handle_type thread)
{
    clockid_t clock{};
    if (pthread_getcpuclockid(thread, &clock) != 0) return 0.0;
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool lf_waitUntil(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// The simulator stand-in in this process, in a temporary folder of its own,
// and the link to it; both stop, and the folder goes, with the object.
class LinkSession {
public:
    explicit LinkSession(const char* folderName)
        : m_folder(std::filesystem::temp_directory_path() / folderName), m_previous(std::filesystem::current_path())
    {
        std::filesystem::create_directories(m_folder);
        std::filesystem::current_path(m_folder);
        vsim::Options options;
        options.callLogLimit = 0;
        sim = std::make_unique<vsim::Simulator>(options);
        sim->start();
        sim->writeClientConfig(m_folder);
    }

    ~LinkSession()
    {
        if (m_started) gf_stopSimClient();
        sim->stop();
        gf_resetSimConnectState();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // Starts the link; true once it has connected and set itself up.
    bool connect()
    {
        gf_setExitRequestHandler(&lf_ignoreExit);
        gf_resetSimConnectState();
        gf_initSimConnectQueues(5);
        gf_startSimClient();
        m_started = true;
        return sim->waitForOpenClient() &&
               lf_waitUntil([&] { return sim->callCount("SetNotificationGroupPriority") > 0; });
    }

    std::unique_ptr<vsim::Simulator> sim;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
    bool m_started = false;
};

void BM_FrameFlush500Aircraft(benchmark::State& state)
{
    const int eventsPerFrame = static_cast<int>(state.range(0));
    LinkSession session("vntr_simlink_bench");
    vsim::Simulator* sim = session.sim.get();
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < kAircraft; ++i)
        ids.push_back(sim->addAircraft("Bench Aircraft", "BEN" + std::to_string(i), 50.0 + i * 0.001, 8.0, 1000.0,
                                       90.0, false));
    if (!session.connect()) {
        state.SkipWithError("the link did not connect");
        return;
    }

    const auto linkThread = g_simClientThread.native_handle();
    g_countedThread = linkThread;
    const double cpuStart = lf_threadCpuSeconds(linkThread);
    std::uint64_t positions = sim->callCount("SetDataOnSimObject");
    std::uint64_t events = sim->callCount("TransmitClientEvent");
    double lat = 0.0;
    // The first frame sizes the link's buffers; the count starts after it.
    bool warm = false;
    std::uint64_t countedPositions = 0;
    for (auto _ : state) {
        if (warm && !g_counting) {
            g_allocations = 0;
            g_counting = true;
        }
        lat += 1e-6;
        {
            // The main loop's side: positions into the back buffer, events
            // queued, then the swap.
            std::lock_guard lock(g_simConnectMutex);
            for (int i = 0; i < kAircraft; ++i) {
                PositionUpdate u;
                u.position.lat = 50.0 + i * 0.001 + lat;
                u.position.lon = 8.0;
                u.position.altitude = 1000.0;
                u.objectId = ids[static_cast<std::size_t>(i)];
                g_positionBack->push_back(u);
            }
            for (int i = 0; i < eventsPerFrame; ++i)
                g_clientEventQueue.push_back(
                    ClientEvent{ids[static_cast<std::size_t>(i % kAircraft)], kTaxiLightsSet, static_cast<std::uint32_t>(i & 1)});
            std::swap(g_positionBack, g_positionFront);
            g_positionBack->clear();
        }
        positions += kAircraft;
        events += static_cast<std::uint64_t>(eventsPerFrame);
        sim->sendFrame(60.0f);
        if (!lf_waitUntil([&] {
                return sim->callCount("SetDataOnSimObject") >= positions &&
                       sim->callCount("TransmitClientEvent") >= events;
            })) {
            state.SkipWithError("the frame's output did not arrive");
            break;
        }
        if (g_counting) countedPositions += kAircraft;
        warm = true;
    }
    g_counting = false;
    const double cpu = lf_threadCpuSeconds(linkThread) - cpuStart;
    state.counters["link_allocs_per_position"] = benchmark::Counter(
        countedPositions > 0 ? static_cast<double>(g_allocations.load()) / static_cast<double>(countedPositions) : 0.0);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
    state.counters["link_cpu_us"] =
        benchmark::Counter(state.iterations() > 0 ? cpu * 1e6 / static_cast<double>(state.iterations()) : 0.0);
}

// The link connected and idle for one second per iteration: no frames
// (range 0) or 60 frames per second without anything to send (range 60).
void BM_LinkIdle(benchmark::State& state)
{
    const int framesPerSecond = static_cast<int>(state.range(0));
    LinkSession session("vntr_simlink_idle_bench");
    vsim::Simulator* sim = session.sim.get();
    if (!session.connect()) {
        state.SkipWithError("the link did not connect");
        return;
    }
    const auto linkThread = g_simClientThread.native_handle();
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double cpuStart = lf_threadCpuSeconds(linkThread);
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(1);
        if (framesPerSecond == 0) {
            std::this_thread::sleep_until(end);
        } else {
            const auto period = std::chrono::microseconds(1000000 / framesPerSecond);
            for (auto next = start; next < end; next += period) {
                std::this_thread::sleep_until(next);
                sim->sendFrame(static_cast<float>(framesPerSecond));
            }
            std::this_thread::sleep_until(end);
        }
        cpu += lf_threadCpuSeconds(linkThread) - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["link_cpu_percent"] = benchmark::Counter(wall > 0 ? 100.0 * cpu / wall : 0.0);
}

} // namespace

BENCHMARK(BM_LinkIdle)->Arg(0)->Arg(60)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameFlush500Aircraft)->Arg(0)->Arg(50)->Arg(500)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
