// libFuzzer target: the registration codes of liveries. The input holds two
// files, split at a form feed: "AIG-regcodes.xml" (as the download unpacks it)
// and one of the user's text files in input/my_regcodes. Every entry read has
// a title; the user's registrations are never empty nor longer than 12 bytes.
#include <cstddef>
#include <cstdint>
#include <list>

#include "aircraft/aircraft_paths.h"
#include "aircraft/regcodes.h"
#include "fuzz_support.h"

namespace {

void lf_check(const std::list<RegcodeEntry>& entries, bool users)
{
    for (const RegcodeEntry& entry : entries) {
        if (entry.title.empty()) fuzz::fail("a registration entry without a title");
        if (!users) continue;
        for (const std::string& reg : entry.regcodes)
            if (reg.empty() || reg.size() > 12) fuzz::fail("a registration of the user's of a wrong length");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programFolder();
    const auto pieces = fuzz::piecesOf(fuzz::textOf(data, size), 2);
    fuzz::writeFile(g_aigRegcodesPath, pieces[0]);
    fuzz::writeFile(g_myRegcodesFolder / "MINE.TXT", pieces[1]);
    std::list<RegcodeEntry> aig;
    gf_readAigRegcodes(g_aigRegcodesPath, aig);
    lf_check(aig, false);
    std::list<RegcodeEntry> mine;
    gf_readRegcodeFiles(g_myRegcodesFolder, mine);
    lf_check(mine, true);
    return 0;
}
