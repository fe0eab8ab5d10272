// The main loop's heart beat: how closely the ticks keep their 10 ms cadence
// and how much processor time the loop thread uses, idle, with the demo
// traffic, and with a full sky of 300 live aircraft flying their paths and 200
// static parked ones. The demo recording's lines are read once by the real
// Traffic Reader; every repetition starts from a cleared traffic state with
// the same records queued (the loop takes two a tick), so that repetitions
// compare. Each run ticks for 3 seconds of real time; the figures are counters,
// "cpu_ratio_to_idle" the loop thread's processor time against the idle loop
// measured in the same run.
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "simlink/sim_link_state.h"
#include "frame/services.h"
#include "traffic/readers.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_step.h"
#include "foundation/geometry.h"
#include "traffic/placement.h"
#include "full_sky.h"
#include "traffic_feed.h"
#include "support/traffic_builders.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

double lf_threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct TickFigures {
    double meanDeviationMs = 0, p99DeviationMs = 0, maxDeviationMs = 0, cpuPercent = 0;
    int ticks = 0;
    long long records = 0;
};

// Runs the main loop for `ticks` ticks with the program's own traffic step.
TickFigures lf_runLoop(int ticks) {
    gf_resetFrameServices();
    auto& s = gf_frameServices();
    std::vector<std::chrono::steady_clock::time_point> stamps;
    stamps.reserve(static_cast<std::size_t>(ticks));
    long long records = 0;
    s.simRunning = [] { return true; };
    s.trafficTick = [&] {
        stamps.push_back(std::chrono::steady_clock::now());
        {
            std::lock_guard lock(g_trafficQueueMutex);
            records += static_cast<long long>(std::min<std::size_t>(2, g_trafficQueue.size()));
        }
        gf_trafficTick();
        if (static_cast<int>(stamps.size()) == ticks) g_exiting = true;
    };
    for (auto* call : {&s.handleParkAirport}) *call = [](bool) {};
    s.refreshReaderIndicators = [] {};
    s.sendUserPosition = [] {};
    s.requestUserPosition = [] { return LatLon{50.0379, 8.5622}; };
    // No simulator here: the link counts as failed, so no request is made.
    g_simConnectFailed = true;
    g_exiting = false;
    const double cpu0 = lf_threadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    mainLoop();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = lf_threadCpuSeconds() - cpu0;
    g_exiting = false;
    g_simConnectFailed = false;

    std::vector<double> deviations;
    for (std::size_t i = 1; i < stamps.size(); ++i)
        deviations.push_back(
            std::abs(std::chrono::duration<double, std::milli>(stamps[i] - stamps[i - 1]).count() - 10.0));
    std::sort(deviations.begin(), deviations.end());
    TickFigures f;
    f.ticks = static_cast<int>(stamps.size());
    f.records = records;
    if (!deviations.empty()) {
        double sum = 0;
        for (double d : deviations) sum += d;
        f.meanDeviationMs = sum / static_cast<double>(deviations.size());
        f.p99DeviationMs = deviations[deviations.size() * 99 / 100];
        f.maxDeviationMs = deviations.back();
    }
    f.cpuPercent = 100.0 * cpu / wall;
    gf_resetFrameServices();
    return f;
}

void lf_report(benchmark::State& state, const TickFigures& f) {
    state.counters["ticks"] = f.ticks;
    state.counters["mean_dev_ms"] = f.meanDeviationMs;
    state.counters["p99_dev_ms"] = f.p99DeviationMs;
    state.counters["max_dev_ms"] = f.maxDeviationMs;
    state.counters["cpu_percent"] = f.cpuPercent;
    state.counters["records"] = static_cast<double>(f.records);
}

// The demo recording's traffic lines as the Traffic Reader queues them (due
// ticks from tick 0).
const std::vector<TrafficRecord>& lf_demoRecords() {
    static const std::vector<TrafficRecord> records = [] {
        const std::filesystem::path source = VNTR_BENCH_SOURCE_DIR;
        g_tickCounter = 0;
        gf_setAcceptTraffic(true);
        ReaderFeed reader;
        reader.reader().setReferencePosition({50.0379, 8.5622});
        for (const feed::Entry& entry :
             feed::loadRecording((source / "demo" / "traffic" / "eddf_demo.rec").string()))
            if (entry.kind == 'T') reader.feed(entry.payload);
        return reader.taken();
    }();
    return records;
}

// A cleared traffic state with the demo's records queued.
void lf_queueDemoTraffic() {
    const std::vector<TrafficRecord>& records = lf_demoRecords();  // read before the queue is locked
    gf_resetTraffic();
    g_tickCounter = 0;
    std::lock_guard lock(g_trafficQueueMutex);
    for (const TrafficRecord& record : records) g_trafficQueue.push_back(TrafficRecord(record));
}

// 300 live aircraft in the simulator, each on a reported path of 100 points
// 8 s apart near Frankfurt, and 200 static parked ones.
void lf_fillTheSky() {
    gf_fillTheSky(
        300, 200,
        [](int i) {
            TrafficRecord r = gf_exampleRecord(static_cast<std::uint32_t>(30000 + i), 1000.0, 1);
            r.callsign = "SKY" + std::to_string(i);
            r.waypoint.lat = 50.0 + (i % 30) * 0.01;
            r.waypoint.lon = 8.5 + (i / 30) * 0.01;
            return r;
        },
        [](LiveAircraft& a) { gf_flyEastbound(a, 450.0, a.path.front().dueTick); });
}

double lf_idleCpuPercent() {
    static const double idle = [] {
        gf_resetTraffic();
        return lf_runLoop(300).cpuPercent;
    }();
    return idle;
}

void BM_MainLoopIdle(benchmark::State& state) {
    for (auto _ : state) lf_report(state, lf_runLoop(300));
}
BENCHMARK(BM_MainLoopIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainLoopWithDemoTraffic(benchmark::State& state) {
    const double idle = lf_idleCpuPercent();
    TickFigures f;
    for (auto _ : state) {
        state.PauseTiming();
        lf_queueDemoTraffic();
        state.ResumeTiming();
        f = lf_runLoop(300);
        lf_report(state, f);
    }
    state.counters["queued"] = static_cast<double>(lf_demoRecords().size());
    state.counters["cpu_ratio_to_idle"] = idle > 0 ? f.cpuPercent / idle : 0.0;
    gf_resetTraffic();
}
BENCHMARK(BM_MainLoopWithDemoTraffic)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainLoopFullSky(benchmark::State& state) {
    const double idle = lf_idleCpuPercent();
    TickFigures f;
    for (auto _ : state) {
        state.PauseTiming();
        lf_queueDemoTraffic();
        lf_fillTheSky();
        state.ResumeTiming();
        f = lf_runLoop(300);
        lf_report(state, f);
    }
    state.counters["live"] = static_cast<double>(g_liveAircraft.size());
    state.counters["parked"] = static_cast<double>(g_parkedAircraft.size());
    state.counters["cpu_ratio_to_idle"] = idle > 0 ? f.cpuPercent / idle : 0.0;
    gf_resetTraffic();
}
BENCHMARK(BM_MainLoopFullSky)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
