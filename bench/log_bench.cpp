// Cost of one log line (formatted, locked, flushed).
#include "foundation/log.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>

// Works in a scratch folder under the temp directory, so that files written with relative paths go
// with it, and restores the working directory before deleting that folder.
static void BM_LogLine(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "vntr-bench-log";
    std::filesystem::create_directories(dir);
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    lf_openLog();
    int n = 0;
    for (auto _ : state) gf_log(fmt::format("{:8}: {:8} parks", "EHAM", ++n));
    gf_closeLog();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogLine);
