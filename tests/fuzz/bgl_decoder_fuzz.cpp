// libFuzzer target: random bytes through the BGL pre-test's arithmetic and the
// whole decoder walk. A decoder failure must be an std::exception (the scan task
// reports it); anything else (a crash, a sanitizer report, an unbounded
// allocation) is a fault.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "airports/bgl_decoder.h"
#include "airports/scan_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const BglWords words(std::string_view(reinterpret_cast<const char*>(data), size));
    std::size_t stands = 0;
    try {
        lf_decodeBglAirports(words, "fuzz.bgl", [&](AirportFile& a) { stands += a.stands.size(); });
    } catch (const std::out_of_range&) {
        // a size or offset pointing past its container: reported by the scan task
    }
    const std::lock_guard<std::mutex> lock(g_scanReportMutex);
    g_scanReportLines.clear();
    return 0;
}
