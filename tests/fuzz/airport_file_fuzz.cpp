// libFuzzer target: an airport file ("ICAO.xml" in airports/my_thirdparty)
// with any content, loaded for the park airport as the activation does and
// read by the nearest-stand reader that chooses between two neighbouring
// airports. A file that cannot be used is refused with a message or one of
// the loader's user errors; the stands loaded are numbered in file order and
// their neighbours are stands of the list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "airports/airport_file.h"
#include "airports/airport_state.h"
#include "airports/park_airport_file.h"
#include "airports/quality.h"
#include "airports/world_airports.h"
#include "foundation/exceptions.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& root = fuzz::programFolder();
    fuzz::writeFile(root / "airports" / "my_thirdparty" / "TEST.xml", fuzz::textOf(data, size));
    gf_resetAirportState();
    const Airport airport{"TEST", "", 50.0, 8.5, 300.0};
    g_parkAirport = airport;

    AirportFileInfo info;
    QualityFactors qf;
    try {
        gf_readApf("airports/my_thirdparty/TEST.xml", info, qf);
    } catch (const vtl::UserErrorException&) {
        // a missing altitude or a repeated stand id: shown to the user
    }
    std::int32_t number = 1;
    for (const Stand& stand : g_stands) {
        if (stand.number != 0 && stand.number != number) fuzz::fail("the stands are not numbered in file order");
        for (const std::int32_t neighbour : stand.adjacent)
            if (neighbour < 1 || neighbour > static_cast<std::int32_t>(g_stands.size()))
                fuzz::fail("a neighbour that is no stand of the list");
        ++number;
    }

    std::string standName;
    const double distance = gf_readDestApfForClosestStand(airport, airport.position(), standName);
    if (!(distance >= 0.0) || distance > kNoStandDistanceNm) fuzz::fail("the nearest stand lies at no distance");
    gf_resetAirportState();
    return 0;
}
