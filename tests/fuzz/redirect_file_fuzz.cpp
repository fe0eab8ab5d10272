// libFuzzer target: a redirect file ("ICAO.txt" in airports/my_thirdparty)
// with any content, read as the airport file lookup does, then written again
// the way the add-on airport scan writes one and read back. A target that
// could lead out of the program's folders is never taken; the file the
// program wrote itself is never refused and names the same target.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "airports/airport_lookup.h"
#include "airports/airport_paths.h"
#include "foundation/text_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programFolder();
    const std::filesystem::path file = g_thirdPartyFolder / gf_txtFileName("TEST");
    fuzz::writeFile(file, fuzz::textOf(data, size));
    std::string target;
    if (!lf_readRedirectFile(file, target)) return 0;
    if (!gf_isSafeRelativePath(target)) fuzz::fail("a redirect file led out of the program's folders");
    if (gf_findAirportFile("TEST") != target) fuzz::fail("the lookup did not follow the redirect file");

    if (!gf_writeTextFile(target, file, true)) fuzz::fail("the redirect file could not be written again");
    std::string again;
    if (!lf_readRedirectFile(file, again)) fuzz::fail("the redirect file the program wrote was refused");
    if (again != target) fuzz::fail("the redirect file the program wrote names another target");
    return 0;
}
