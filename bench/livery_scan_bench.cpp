// The livery scan over 10,000 written aircraft configuration files (three
// sections each, a third of them UTF-16), warm: the walk with its file tasks,
// the corrections, the sort and the livery file, against merely reading the
// same files with as many threads. Goal: <= 2 s on 8 cores and at least half
// the speed of the reading.
#include "aircraft/livery_data.h"
#include "aircraft/livery_scan.h"
#include "aircraft/scan_reports.h"
#include "foundation/options.h"
#include "foundation/text_file.h"
#include "foundation/workers.h"
#include "support/dbase_builder.h"
#include "support/livery_tree.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>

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

void BM_ScanLiveries(benchmark::State& state)
{
    LiveryTree& tree = lf_tree();
    const std::vector<std::string> folders = {(tree.root / "liveries").string()};
    for (auto _ : state) {
        g_runningWorkers = 0;
        benchmark::DoNotOptimize(lf_scanLiveryFolders(folders));
    }
    state.counters["files/s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScanLiveries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadTheSameFiles(benchmark::State& state)
{
    LiveryTree& tree = lf_tree();
    const int threads = std::max(1, gf_hardwareThreads());
    for (auto _ : state) {
        std::atomic<std::size_t> next{0}, lines{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < threads; ++t)
            readers.emplace_back([&] {
                std::vector<std::string> text;
                for (std::size_t i = next++; i < tree.files.size(); i = next++) {
                    text.clear();
                    gf_readExtTextFileToStringVector(tree.files[i], text);
                    lines += text.size();
                }
            });
        for (std::thread& reader : readers) reader.join();
        benchmark::DoNotOptimize(lines.load());
    }
    state.counters["files/s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadTheSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
