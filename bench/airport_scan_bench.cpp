// The add-on airport scan over 2,000 written BGL files (a tenth with airports
// of 50 to 500 stands, the rest without an airport section), warm: the walk
// with its decoding tasks on the scans' pool and the generated files written
// whole (as the scan does, with their folder forced once at the end), against
// merely reading the same files on one thread; the pre-test per file, and the
// most tasks running at once against the worker limit.
//
// BM_ScanAgainstReading times both in each repetition, one after the other in
// one run, and gives read_ms / scan_ms as `ratio` (higher is better: 1.0 would
// be a scan as fast as reading its files once). Before the pool and the one
// folder flush the ratio was 0.16-0.21 on an idle machine (0.02 on a loaded
// one, where every flush of the disk waits); the figures of the landing are in
// its note.
#include "airports/airport_scan.h"
#include "airports/bgl_decoder.h"
#include "airports/scan_airport_files.h"
#include "airports/scan_report.h"
#include "foundation/workers.h"
#include "support/bgl_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 2000;

struct SceneryTree {
    SceneryTree() : root(fs::temp_directory_path() / ("vntr_scan_bench_" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(root / "program");
        std::mt19937 random(7);
        for (int i = 0; i < kFiles; ++i) {
            const fs::path file = root / "scenery" / ("folder" + std::to_string(i / 100)) / ("f" + std::to_string(i) + ".bgl");
            bglw::File bgl;
            if (i % 10 == 0) {
                bglw::Airport a;
                a.icao = "K" + std::string(1, static_cast<char>('A' + i / 260 % 26)) +
                         std::string(1, static_cast<char>('A' + i / 10 % 26)) + "A";
                std::vector<bglw::ParkingItem> items;
                const int stands = std::uniform_int_distribution<int>(50, 500)(random);
                for (int s = 1; s <= stands; ++s) items.push_back({10, 8, s, 20.0f, 90.0f, 40.0 + s * 1e-4, -80.0, 0});
                a.subrecords.push_back(bglw::parkingSubrecord(items, false));
                bgl = bglw::airportsFile({a});
            } else {
                bgl = bglw::airportsFile({});
                bgl.sections[0].type = 0x65;
                bgl.trailingBytes = 16384;
            }
            bglw::write(file, bgl);
            files.push_back(file);
        }
    }
    ~SceneryTree()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    std::vector<fs::path> files;
};

SceneryTree& tree()
{
    static SceneryTree t;
    return t;
}

std::size_t lf_readAllFiles()
{
    std::string bytes;
    std::size_t total = 0;
    for (const fs::path& file : tree().files) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        total += bytes.size();
    }
    return total;
}

void BM_ReadFilesOnly(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(lf_readAllFiles());
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReadFilesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanAgainstReading(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const fs::path previous = fs::current_path();
    fs::current_path(tree().root / "program");
    g_workerLimit = gf_hardwareThreads();
    std::atomic<bool> watching{true};
    std::atomic<int> mostRunning{0};
    std::thread watcher([&] {
        while (watching) {
            const int now = g_runningWorkers;
            if (now > mostRunning) mostRunning = now;
            std::this_thread::yield();
        }
    });
    double readSeconds = 0;
    double scanSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(lf_readAllFiles());
        const auto read = Clock::now();
        gf_resetGeneratedCodes();
        {
            const GeneratedFilesBatch batch;
            lf_scanFolder(tree().root / "scenery");
        }
        const auto scanned = Clock::now();
        readSeconds += std::chrono::duration<double>(read - start).count();
        scanSeconds += std::chrono::duration<double>(scanned - read).count();
        state.SetIterationTime(std::chrono::duration<double>(scanned - read).count());
        const std::lock_guard<std::mutex> lock(g_scanReportMutex);
        g_scanReportLines.clear();
    }
    watching = false;
    watcher.join();
    fs::current_path(previous);
    const auto n = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.counters["read_ms"] = 1000.0 * readSeconds / n;
    state.counters["scan_ms"] = 1000.0 * scanSeconds / n;
    state.counters["ratio"] = readSeconds / scanSeconds;
    state.counters["worker_limit"] = g_workerLimit;
    state.counters["most_running"] = mostRunning.load();
}
BENCHMARK(BM_ScanAgainstReading)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_PreTest(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lf_hasAirportSection(tree().files[i]));
        i = (i + 1) % tree().files.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreTest)->Unit(benchmark::kMicrosecond);

} // namespace
