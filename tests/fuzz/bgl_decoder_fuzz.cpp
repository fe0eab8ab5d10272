// libFuzzer target: random bytes as a BGL file through the whole decoder walk
// and on, as the scan does, to the hand-over and the generated airport file,
// which must then be a well-formed airport file the readers take with the
// stands handed over. A decoder failure must be an std::out_of_range (the scan
// task reports it); anything else (a crash, a sanitizer report, an unbounded
// allocation, a time-out) is a fault. The generated files of one input are
// removed before the next; only the first airports of an input are handed over,
// the others decoded only, so that an input of thousands of airports costs
// decoding rather than thousands of file writes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "airports/airport_paths.h"
#include "airports/bgl_decoder.h"
#include "airports/scan_airport_files.h"
#include "airports/scan_report.h"
#include "airports/scan_written_files.h"
#include "foundation/xml.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kHandedOverPerInput = 4;

// The program folder of the target: the scratch folder, made current once.
void lf_enterProgramFolder()
{
    static const bool entered = [] {
        fs::current_path(fuzz::scratchFolder());
        fs::create_directories(g_thirdPartyFolder);
        fs::create_directories(g_simaddonFolder);
        fs::create_directories(g_scanWrittenListPath.parent_path());
        gf_setArchiveIndex({});
        gf_loadScanWrittenList();
        return true;
    }();
    (void)entered;
}

// The generated file of the airport as the park airport's loader reads it.
void lf_checkGenerated(const AirportFile& airport)
{
    const fs::path file = g_thirdPartyFolder / gf_xmlFileName(airport.code);
    if (airport.stands.empty()) return;
    if (!fs::exists(file)) fuzz::fail("an airport with stands was not generated");
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) fuzz::fail("the generated airport file is no well-formed XML");
    if (!gf_checkMeta(doc)) fuzz::fail("the generated airport file has no meta block");
    std::vector<Stand> stands;
    lf_readParkPositions(doc, stands);  // a repeated id throws: the target ends with it
    if (stands.size() != airport.stands.size()) fuzz::fail("the generated airport file lost stands");
    if (lf_readIntParameter(doc, "num_parkpos") != static_cast<int>(stands.size())) {
        fuzz::fail("num_parkpos differs from the stands written");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lf_enterProgramFolder();
    const BglWords words(fuzz::textOf(data, size));
    const fs::path bgl = "scenery/Other/fuzz.bgl";
    int handed = 0;
    try {
        const GeneratedFilesBatch batch;
        lf_decodeBglAirports(words, bgl, [&](AirportFile& airport) {
            if (handed++ >= kHandedOverPerInput) return;
            gf_resetGeneratedCodes();  // each airport written, also one of a code met before
            gf_handOverScannedAirport(airport, bgl);
            lf_checkGenerated(airport);
        });
    } catch (const std::out_of_range&) {
        // a size or offset pointing past its container: reported by the scan task
    }
    gf_removeScanWrittenFiles(g_thirdPartyFolder);
    gf_saveScanWrittenList();
    gf_resetGeneratedCodes();
    const std::lock_guard<std::mutex> lock(g_scanReportMutex);
    g_scanReportLines.clear();
    return 0;
}
