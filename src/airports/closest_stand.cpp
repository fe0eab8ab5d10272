// The nearest stand of another airport's file (see park_airport_file.h).
#include <filesystem>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/airport_lookup.h"
#include "airports/airport_paths.h"
#include "airports/park_airport_file.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"

namespace fs = std::filesystem;

// Finds the stand nearest to a position in another airport's file, read in place when local and
// otherwise downloaded to a fixed copy name first. A failed lookup, download or parse and a caught
// exception all return kNoStandDistanceNm. standName is written only when a stand beats the best
// so far, so test the distance before using the name.
double gf_readDestApfForClosestStand(const Airport& airport, const LatLon& position, std::string& standName)
{
    try {
        const std::string source = gf_findAirportFile(airport.code);
        if (source.empty()) return kNoStandDistanceNm;
        fs::path local = gf_sourcePath(source);
        if (!gf_isLocalSource(source)) {
            local = kDestinationCopyName;
            if (!lf_downloadAirportFile(source, local).empty()) return kNoStandDistanceNm;
        }
        pugi::xml_document doc;
        // A failed load yields a null node, so a parse error and a missing root element share the
        // exit below.
        const pugi::xml_node parkpositions =
            doc.load_file(local.c_str()) ? doc.child("parkpositions") : pugi::xml_node();
        if (!parkpositions) {
            gf_removeIfExists(kDestinationCopyName);
            return kNoStandDistanceNm;
        }
        double best = kNoStandDistanceNm;
        for (const pugi::xml_node parkpos : parkpositions.children("parkpos")) {
            const LatLon stand{parkpos.attribute("latitude").as_double(0.0),
                               parkpos.attribute("longitude").as_double(0.0)};
            const double d = gf_distanceNm(position, stand);
            // The comparison is strict: of equally near stands the first in the file wins.
            if (d < best) {
                best = d;
                standName = parkpos.attribute("id").value();
            }
        }
        return best;
    } catch (const std::exception& e) {
        gf_log(fmt::format("exception in gf_readDestApfForClosestStand: {}", e.what()));
        return kNoStandDistanceNm;
    }
}
