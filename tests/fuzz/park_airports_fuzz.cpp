// libFuzzer target: the user's park airport list ("my_park_airports.txt")
// with any content: read, its front entry written back as the program does
// when it changes, and read again. The list read again holds the same
// entries (airport and reserved stand).
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "airports/airport_paths.h"
#include "airports/park_airports.h"
#include "airports/world_airports.h"
#include "fuzz_support.h"

namespace {

std::set<std::pair<std::string, std::string>> lf_entries()
{
    const std::lock_guard lock(g_parkAirportsMutex);
    std::set<std::pair<std::string, std::string>> entries;
    for (const ParkAirport& airport : g_parkAirports) entries.emplace(airport.icao, airport.reservedStand);
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programFolder();
    static const bool world = [] {
        g_airports = {{"EDDF", "FRA", 50.03, 8.57, 364.0}, {"EGLL", "LHR", 51.47, -0.46, 83.0},
                      {"KJFK", "JFK", 40.64, -73.78, 13.0}, {"LFPG", "CDG", 49.01, 2.55, 392.0}};
        g_airportsLoaded = true;
        return true;
    }();
    (void)world;
    fuzz::writeFile(g_myParkAirportsPath, fuzz::textOf(data, size));
    lf_readMyParkAirports();
    const auto first = lf_entries();
    if (first.empty()) return 0;
    gf_updateMyParkAirportsFile();
    lf_readMyParkAirports();
    if (lf_entries() != first) fuzz::fail("the park airport list written back gave other entries");
    return 0;
}
