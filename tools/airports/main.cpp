// vntr-airport: loads the airport file of one airport the way the program
// loads its park airport, in a program folder, and prints what it found as
// JSON: the source of the file, the stands with their overlapping neighbours
// and learned uses, the quality factors, the settings a learned file brought,
// and the airport a position belongs to.
//
// Usage: vntr-airport --folder DIR --airport ICAO [--near LAT,LON]
// The folder is made current (the program's airports and input folders are
// relative to it); downloads go to the update server the program would use.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "airports/airport_file.h"
#include "airports/airport_lookup.h"
#include "airports/park_airport_file.h"
#include "airports/world_airports.h"
#include "foundation/exceptions.h"
#include "foundation/options.h"

namespace {

int lf_usage()
{
    std::cerr << "usage: vntr-airport --folder DIR --airport ICAO [--near LAT,LON]\n";
    return 2;
}

nlohmann::json lf_stands()
{
    nlohmann::json stands = nlohmann::json::array();
    for (const Stand& s : g_stands) {
        int real = 0;
        int soft = 0;
        for (const StandOption& o : s.options) (o.real == 1 ? real : soft) += o.seq != 0 ? 1 : 0;
        stands.push_back({{"name", s.name},
                          {"number", s.number},
                          {"lat", s.lat},
                          {"lon", s.lon},
                          {"radius_m", s.radius * kMetersPerNauticalMile},
                          {"cargo", s.cargo},
                          {"ramp", s.ramp},
                          {"heli", s.heli},
                          {"manual", s.manual},
                          {"adjacent", s.adjacent},
                          {"real_uses", real},
                          {"soft_uses", soft}});
    }
    return stands;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder;
    std::string code;
    std::string near;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--folder")
            folder = argv[i + 1];
        else if (key == "--airport")
            code = argv[i + 1];
        else if (key == "--near")
            near = argv[i + 1];
        else
            return lf_usage();
    }
    if (folder.empty() || code.empty()) return lf_usage();
    nlohmann::json out;
    try {
        std::filesystem::current_path(folder);
        gf_readWorldAirports();
        out["world_airports"] = g_airports.size();
        const std::optional<Airport> airport = gf_findAirport(code);
        if (!airport) {
            out["error"] = "airport " + code + " is not in the world airport list";
            std::cout << out.dump(2) << "\n";
            return 1;
        }
        out["airport"] = airport->displayName();
        if (!near.empty()) {
            double lat = 0.0;
            double lon = 0.0;
            if (std::sscanf(near.c_str(), "%lf,%lf", &lat, &lon) == 2) {
                const std::optional<Airport> closest = gf_closestAirport({lat, lon});
                out["closest_airport"] = closest ? closest->displayName() : "";
            }
        }
        g_parkAirport = *airport;
        const std::string source = gf_findAirportFile(code);
        out["source"] = source;
        if (source.empty()) {
            out["error"] = "no airport file found for " + code;
            std::cout << out.dump(2) << "\n";
            return 1;
        }
        AirportFileInfo info;
        QualityFactors qf;
        const std::string result = gf_readApf(source, info, qf);
        out["result"] = result;
        out["airport_name"] = info.airportName;
        out["publisher"] = info.publisher;
        out["altitude_ft"] = info.altitude;
        out["learned_file"] = info.learnedPath.string();
        out["learned_file_present"] = std::filesystem::exists(info.learnedPath);
        out["handmade"] = g_handmadeAirport;
        out["quality"] = {{"real", qf.real}, {"soft", qf.soft}, {"text", gf_qualityText(qf)}};
        out["settings"] = {{"MAX_LIVE", MAX_LIVE.value},
                           {"LATERAL_RANGE", LATERAL_RANGE.value},
                           {"parking_percentage", parking_percentage.value},
                           {"MAX_FIT", MAX_FIT.value}};
        out["stands"] = lf_stands();
    } catch (const std::exception& e) {
        out["error"] = e.what();
        std::cout << out.dump(2) << "\n";
        return 1;
    }
    std::cout << out.dump(2) << "\n";
    return 0;
}
