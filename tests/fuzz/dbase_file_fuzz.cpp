// libFuzzer target: the aircraft and airline data base ("temp2.xml", as the
// download unpacks it) with any content. A data base that cannot be used
// fails with one of the reader's exceptions; the tables are emptied again
// for the next input.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "aircraft/dbase.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programFolder();
    const auto file = fuzz::writeFile(g_dbaseTempPath, fuzz::textOf(data, size));
    try {
        gf_readDbaseFile(file);
        if (!(g_maxHalfWingspan >= 0.0)) fuzz::fail("the data base gave a negative or undefined wing span");
    } catch (const std::exception&) {
        // reported at start-up; the data base is downloaded afresh next time
    }
    gf_clearDbase();
    return 0;
}
