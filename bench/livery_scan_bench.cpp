// The livery scan over 10,000 written aircraft configuration files (three
// sections each, a third of them UTF-16), warm: the walk with its file tasks
// on the scan pool, the corrections, the sort and the livery file, against
// walking the same tree and reading each aircraft.cfg once on one thread.
// BM_ScanAgainstWalkAndRead times both in each run and reports
// walk_read_ms / scan_ms as "ratio": the goal is a ratio of at least 1.0 and a
// scan under 0.5 s.
//
// Measured with a RelWithDebInfo build without sanitizers (build/rel), on the
// 15-thread development machine at a load average below 2:
//   bench/bench_livery_scan --benchmark_filter=AgainstWalk --benchmark_repetitions=3
// Medians of the three, both builds in turn within a minute: one task per
// file, walked on the start-up thread: scan 540 ms against 367 ms, ratio
// 0.67 (the walk alone took most of it). The first folders listed by the
// walk and each folder below them walked whole by one task: scan 167 ms
// against 433 ms, ratio 2.5; with the walk's listing of a file's folder
// handed to its reader: scan 153 ms against 410 ms, ratio 2.7.
#include "aircraft/livery_data.h"
#include "aircraft/livery_scan.h"
#include "aircraft/scan_reports.h"
#include "foundation/options.h"
#include "foundation/text_file.h"
#include "foundation/workers.h"
#include "foundation/worker_pool.h"
#include "support/dbase_builder.h"
#include "support/livery_tree.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 10000;

struct LiveryTree {
    fs::path root = fs::temp_directory_path() / ("vntr_livery_bench_" + std::to_string(std::random_device{}()));
    fs::path previous = fs::current_path();
    std::vector<fs::path> files;

    LiveryTree()
    {
        // No download reaches a server; the scan goes on without the AIG titles.
        ::setenv("VNTR_DOWNLOAD_BASE", "http://127.0.0.1:9/downloads/", 1);
        fs::create_directories(root / "program" / "output" / "info");
        fs::create_directories(root / "program" / "input");
        fs::current_path(root / "program");
        gf_loadStandardDbaseForTest();
        const char* const airlines[] = {"DLH", "BAW", "AFR", "KLM", "UAE", "RYR"};
        const char* const types[] = {"A320", "A321", "B738", "B744", "B77W", "CRJ9"};
        for (int i = 0; i < kFiles; ++i) {
            const fs::path file = root / "liveries" / ("pack" + std::to_string(i / 200)) / ("ac" + std::to_string(i)) /
                                  "aircraft.cfg";
            std::vector<std::vector<std::string>> sections;
            for (int s = 0; s < 3; ++s)
                sections.push_back({"Livery " + std::to_string(i) + "-" + std::to_string(s),
                                    std::string("atc_parking_codes=") + airlines[(i + s) % 6],
                                    "atc_id=D-A" + std::to_string(1000 + (i * 3 + s) % 9000),
                                    "ui_manufacturer=Bench", "description=a livery of the benchmark"});
            gf_writeAircraft(file, types[i % 6], sections, i % 3 == 0 ? CfgEncoding::utf16le : CfgEncoding::ansi);
            files.push_back(file);
        }
        SCAN_LIVERIES.value = true;
        LIG_AUTOMATIC.value = false;
        g_workerLimit = gf_hardwareThreads();
    }
    ~LiveryTree()
    {
        fs::current_path(previous);
        fs::remove_all(root);
    }
};

LiveryTree& lf_tree()
{
    static LiveryTree tree;
    return tree;
}

bool lf_isConfigurationFile(const fs::directory_entry& entry)
{
    return entry.is_regular_file() && entry.path().filename() == "aircraft.cfg";
}

// The baseline: the same tree walked and each aircraft.cfg read once, on one thread.
std::size_t lf_walkAndRead(const fs::path& root)
{
    std::size_t lines = 0;
    std::vector<std::string> text;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!lf_isConfigurationFile(entry)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        text.clear();
        gf_textLinesFromBytes(bytes, text);
        lines += text.size();
    }
    return lines;
}

double lf_seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ScanLiveries(benchmark::State& state)
{
    LiveryTree& tree = lf_tree();
    const std::vector<std::string> folders = {(tree.root / "liveries").string()};
    for (auto _ : state) benchmark::DoNotOptimize(lf_scanLiveryFolders(folders));
    state.counters["files/s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScanLiveries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WalkAndReadOnOneThread(benchmark::State& state)
{
    LiveryTree& tree = lf_tree();
    for (auto _ : state) benchmark::DoNotOptimize(lf_walkAndRead(tree.root / "liveries"));
    state.counters["files/s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WalkAndReadOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in one run, one after the other in every iteration.
void BM_ScanAgainstWalkAndRead(benchmark::State& state)
{
    LiveryTree& tree = lf_tree();
    const std::vector<std::string> folders = {(tree.root / "liveries").string()};
    gf_scanPool();  // the pool's threads start once, before the first scan
    double walkRead = 0, scan = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lf_walkAndRead(tree.root / "liveries"));
        walkRead += lf_seconds(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lf_scanLiveryFolders(folders));
        scan += lf_seconds(t0);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["walk_read_ms"] = 1000 * walkRead / n;
    state.counters["scan_ms"] = 1000 * scan / n;
    state.counters["ratio"] = walkRead / scan;
    state.counters["threads"] = g_workerLimit;
}
BENCHMARK(BM_ScanAgainstWalkAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
