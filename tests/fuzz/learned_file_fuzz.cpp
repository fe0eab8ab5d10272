// libFuzzer target: the park airport's learned file with any content, read
// into the stands of its airport file, saved on leaving the airport and read
// again, as the program does from one stay to the next. A file that cannot be
// used is copied aside; the file the program saved itself is never refused,
// and it gives the same stands again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "airports/airport_file.h"
#include "airports/airport_state.h"
#include "airports/learned_file.h"
#include "airports/park_airport_file.h"
#include "parking/park_activation.h"
#include "airports/world_airports.h"
#include "fuzz_support.h"

namespace {

// The park airport as loaded from its airport file: two stands, no uses.
void lf_loadAirport(const std::filesystem::path& learned)
{
    gf_resetAirportState();
    g_parkAirport = {"TEST", "", 50.0, 8.5, 300.0};
    g_parkAirportFileInfo.airportName = "Test";
    g_parkAirportFileInfo.publisher = "stock";
    g_parkAirportFileInfo.altitude = 300;
    g_parkAirportFileInfo.learnedPath = learned;
    g_stands.emplace_back("A1", std::vector<StandOption>{}, StandPlace{50.0, 8.5, 0.0}, 30.0, false, false, false);
    g_stands.emplace_back("A2", std::vector<StandOption>{}, StandPlace{50.001, 8.5, 1.0}, 40.0, true, false, false);
}

std::vector<std::string> lf_standNames()
{
    std::vector<std::string> names;
    for (const Stand& stand : g_stands) names.push_back(stand.name);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programFolder();
    const std::filesystem::path learned = "airports/learned/stock/TEST.xml";
    const std::filesystem::path refused = lf_refusedCopyPath(learned);
    fuzz::writeFile(learned, fuzz::textOf(data, size));
    std::filesystem::remove(refused);
    lf_loadAirport(learned);
    lf_readLearned(learned, g_parkAirportFileInfo, g_stands, g_handmadeAirport);
    const std::vector<std::string> first = lf_standNames();
    const bool handmade = g_handmadeAirport;

    gf_saveParkAirportFile();
    std::filesystem::remove(refused);
    lf_loadAirport(learned);
    lf_readLearned(learned, g_parkAirportFileInfo, g_stands, g_handmadeAirport);
    if (std::filesystem::exists(refused)) fuzz::fail("the learned file the program saved was refused");
    if (g_handmadeAirport != handmade) fuzz::fail("the saved learned file changed whether the list is handmade");
    if (lf_standNames() != first) fuzz::fail("the saved learned file gave other stands");
    gf_resetAirportState();
    return 0;
}
