// Loading and saving "parameters.xml", reading large UTF-16 and 8-bit text
// files, and parsing long version texts.
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/text_file.h"
#include "foundation/version.h"

#include <benchmark/benchmark.h>

#include <random>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A scratch folder, removed when the benchmark ends.
struct BenchFolder {
    // The random suffix gives each run a folder of its own.
    BenchFolder() : path(fs::temp_directory_path() / ("vntr_foundation_bench_" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(path);
    }
    ~BenchFolder()
    {
        // With an error_code a failed removal is ignored instead of throwing from a destructor at
        // program end.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

fs::path benchFolder()
{
    // One folder for all benchmarks, created at the first call. Callers get a copy of the path.
    static const BenchFolder folder;
    return folder.path;
}

void BM_LoadParameters(benchmark::State& state)
{
    gf_setDataFolder(benchFolder());
    gf_loadParameters();  // creates the file
    for (auto _ : state) {
        gf_loadParameters();
    }
}
BENCHMARK(BM_LoadParameters);

void BM_SaveOneOption(benchmark::State& state)
{
    gf_setDataFolder(benchFolder());
    gf_loadParameters();
    int i = 0;
    for (auto _ : state) {
        // The value differs in each pass, so no save repeats the one before it.
        LAST_EPOCH_TIME.value = ++i;
        LAST_EPOCH_TIME.save();
    }
}
BENCHMARK(BM_SaveOneOption);

void BM_ReadUtf16File(benchmark::State& state)
{
    const fs::path file = benchFolder() / "big_utf16.cfg";
    const int lineCount = static_cast<int>(state.range(0));
    {
        std::ofstream out(file, std::ios::binary);
        out.write("\xFF\xFE", 2);
        const std::u16string line = u"title=Boeing 737-800 Airline \u00c4\u00d6\u00dc livery number 0123456789\r\n";
        for (int i = 0; i < lineCount; ++i) {
            for (char16_t c : line) {
                const char bytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
                out.write(bytes, 2);
            }
        }
    }
    for (auto _ : state) {
        // A new vector in each pass, so lines don't pile up and the cost of growing it is
        // included.
        std::vector<std::string> lines;
        benchmark::DoNotOptimize(gf_readExtTextFileToStringVector(file, lines));
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
    // kIsRate divides the total number of lines by the elapsed time.
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * lineCount), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadUtf16File)->Arg(100000);

// An 8-bit (Windows-1252) file of the same size, converted to UTF-8 lines.
void BM_ReadWindows1252File(benchmark::State& state)
{
    const fs::path file = benchFolder() / "big_1252.cfg";
    const int lineCount = static_cast<int>(state.range(0));
    {
        std::ofstream out(file, std::ios::binary);
        // C4 D6 DC are the same three letters as in the UTF-16 line, but as single bytes. They
        // aren't valid UTF-8, since D6 can't follow C4 there.
        for (int i = 0; i < lineCount; ++i) out << "title=Boeing 737-800 Airline \xC4\xD6\xDC livery number 0123456789\r\n";
    }
    for (auto _ : state) {
        std::vector<std::string> lines;
        benchmark::DoNotOptimize(gf_readExtTextFileToStringVector(file, lines));
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(BM_ReadWindows1252File)->Arg(100000);

// A version text of thousands of digits (with an "x" that fails it at its end,
// and without) is parsed in time linear in its length.
void BM_ParseVersionOfDigits(benchmark::State& state)
{
    const std::string digits(static_cast<std::size_t>(state.range(0)), '9');
    // The "x" comes last, so the failing text shares all its digits with the valid one.
    const std::string failing = digits + "x";
    for (auto _ : state) {
        benchmark::DoNotOptimize(gf_parseVersion(failing));
        benchmark::DoNotOptimize(gf_parseVersion(digits));
    }
    // Gives the digit count to the library, which fits the times of all sizes against the linear
    // growth asked for at registration.
    state.SetComplexityN(state.range(0));
    // Two texts are parsed in each pass, hence the factor 2. The one extra byte of the "x" isn't
    // counted.
    state.SetBytesProcessed(state.iterations() * 2 * state.range(0));
}
// The sizes are both ends of the range and the powers of 4 between them: 1000, 1024, 4096, 16384,
// 65536 and 256000.
BENCHMARK(BM_ParseVersionOfDigits)->RangeMultiplier(4)->Range(1000, 256000)->Complexity(benchmark::oN);

}  // namespace
