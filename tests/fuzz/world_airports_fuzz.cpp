// libFuzzer target: the world airport list ("input/airports_p3d.xml") with any
// content, read as at start-up. A list that cannot be read fails with a user
// error and stays empty; a list read is sorted by code and its lookups find
// what it holds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "airports/world_airports.h"
#include "foundation/exceptions.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programFolder();
    fuzz::writeFile(gf_worldAirportsPath(), fuzz::textOf(data, size));
    g_airports.clear();
    g_airportsLoaded = false;
    try {
        gf_readWorldAirports();
    } catch (const vtl::UserErrorException&) {
        if (!g_airports.empty()) fuzz::fail("a refused world airport list left airports");
        return 0;
    }
    if (!std::is_sorted(g_airports.begin(), g_airports.end(),
                        [](const Airport& a, const Airport& b) { return a.code < b.code; }))
        fuzz::fail("the world airport list is not sorted by code");
    for (const Airport& airport : g_airports) {
        if (!std::isfinite(airport.lat) || !std::isfinite(airport.lon)) fuzz::fail("an airport without a position");
        const auto found = gf_findAirport(airport.code);
        if (!found || found->code != airport.code) fuzz::fail("an airport of the list is not found by its code");
    }
    return 0;
}
