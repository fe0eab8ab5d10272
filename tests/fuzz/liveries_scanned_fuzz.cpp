// libFuzzer target: "LiveriesScanned.xml" with any content, read as the
// livery tables read it at start-up. A file that cannot be used fails with a
// user error and leaves no liveries; one that is read is written again as the
// scan writes it and read back to the same liveries.
#include <cstddef>
#include <cstdint>
#include <list>

#include "aircraft/liveries_file.h"
#include "aircraft/livery_data.h"
#include "foundation/exceptions.h"
#include "foundation/program_folders.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programFolder();
    fuzz::writeFile(g_liveriesScannedPath, fuzz::textOf(data, size));
    try {
        lf_readLiveriesScanned();
    } catch (const vtl::UserErrorException&) {
        if (!g_liveries.empty()) fuzz::fail("a refused livery file left liveries");
        return 0;
    }
    const auto first = g_liveries;
    if (!first.empty()) {
        if (!lf_writeLiveriesScanned()) fuzz::fail("the liveries read could not be written again");
        try {
            lf_readLiveriesScanned();
        } catch (const vtl::UserErrorException&) {
            fuzz::fail("the livery file the program wrote was refused");
        }
        if (g_liveries != first) fuzz::fail("the livery file the program wrote gave other liveries");
    }
    g_liveries.clear();
    return 0;
}
