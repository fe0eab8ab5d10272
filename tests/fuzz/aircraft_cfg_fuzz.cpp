// libFuzzer target: an aircraft configuration file ("aircraft.cfg") with any
// content through both readers of the livery scan: the reader of an ordinary
// file and the reader of a file in the IVAO library. A reader hands over only
// liveries that have an airline, a title and a type.
#include <cstddef>
#include <cstdint>
#include <list>

#include "aircraft/cfg_reader.h"
#include "aircraft/dbase.h"
#include "aircraft/livery_data.h"
#include "aircraft/scan_reports.h"
#include "fuzz_support.h"

namespace {

void lf_checkTask(const std::list<LiveryData>& liveries)
{
    for (const LiveryData& livery : liveries)
        if (livery.empty() || livery.title.empty() || livery.type.empty())
            fuzz::fail("a livery without an airline, a title or a type");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool tables = [] {
        g_knownModels = {"A320", "B738", "B744", "A388"};
        g_icaoAirlines = {"DLH", "BAW", "UAL", "KLM"};
        return true;
    }();
    (void)tables;
    const auto& root = fuzz::scratchFolder();
    const auto bytes = fuzz::textOf(data, size);
    const auto plain = fuzz::writeFile(root / "SimObjects" / "A320" / "aircraft.cfg", bytes);
    const auto ivao = fuzz::writeFile(root / "IVAO_MTL" / "IVAO_A320" / "aircraft.cfg", bytes);

    try {
        lf_checkTask(lf_searchLiveriesinFile(1, plain));
    } catch (const std::exception&) {
        // logged by the task; the scan goes on with the next file
    }
    lf_clearScanReports();
    try {
        lf_checkTask(lf_searchIvaoLiveriesInFile(1, ivao));
    } catch (const std::exception&) {
    }
    lf_clearScanReports();
    return 0;
}
