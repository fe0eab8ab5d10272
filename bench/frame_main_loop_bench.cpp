// The main loop's heart beat: how closely the ticks keep their 10 ms cadence
// and how much processor time the loop thread uses, idle and with the demo
// traffic replayed into the real Traffic Reader (the loop takes its records). Each run ticks for 3 seconds
// of real time; the figures are reported as counters.
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "simlink/sim_link_state.h"
#include "frame/services.h"
#include "traffic/readers.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_step.h"
#include "traffic_feed.h"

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

void BM_MainLoopIdle(benchmark::State& state) {
    for (auto _ : state) lf_report(state, lf_runLoop(300));
}
BENCHMARK(BM_MainLoopIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo recording, fifty times as fast, into the real Traffic Reader on its port.
void BM_MainLoopWithDemoTraffic(benchmark::State& state) {
    const std::filesystem::path source = VNTR_BENCH_SOURCE_DIR;
    g_trafficReader.setReferencePosition({50.0379, 8.5622});
    std::jthread reader([] { gf_runTrafficReader(kTrafficPort); });
    feed::Options o;
    o.useServer = false;
    o.speed = 50;
    o.loop = true;
    feed::TrafficFeed player(o);
    player.startPlayback(feed::loadRecording((source / "demo" / "traffic" / "eddf_demo.rec").string()));
    for (auto _ : state) lf_report(state, lf_runLoop(300));
    state.counters["datagrams"] = g_trafficReader.datagramCount.load();
    state.counters["bad"] = g_trafficReader.badInputCount.load();
    player.stop();
    gf_stopReaders();
}
BENCHMARK(BM_MainLoopWithDemoTraffic)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
