#pragma once
// Loading the park airport's airport file into g_stands: the file found for
// the airport (downloaded first when it is archived), its parameters, its
// learned file, the stand numbers and overlapping neighbours, the quality
// factors and the parking band of the status window. And the light reader
// that finds the stand of another airport's file nearest a position (used to
// choose between two neighbouring airports).
//
// Threads: main loop, which owns g_stands and the file information; the
// Traffic Reader reads only the atomics and the park elevation set here.
// Downloads block the main loop.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "airports/quality.h"
#include "airports/world_airports.h"
#include "foundation/geometry.h"

// What the park airport's file says about itself.
struct AirportFileInfo {
    std::string airportName;  // parameter airport_name
    std::string publisher;    // parameter publisher
    std::int32_t altitude = 0;  // parameter altitude [ft]
    // The learned file that belongs to the loaded file; the save writes there,
    // so what is saved is found again.
    std::filesystem::path learnedPath;
};
extern AirportFileInfo g_parkAirportFileInfo;
// RT_traffic_week of the loaded file, 0 when absent.
extern std::int32_t g_rtTrafficWeek;

// Loads the park airport file named by source (a local path or an archive
// path) for g_parkAirport into g_stands, which must be empty. "" on success,
// "no stands found", or what went wrong. A missing altitude throws
// vtl::UserErrorException 65, a repeated stand id 94; what was done before stays.
std::string gf_readApf(const std::string& source, AirportFileInfo& info, QualityFactors& qf);
// Stand.adjacent of every stand: the stands whose circles overlap it
// (r1 + r2 > 1.1 x distance).
void lf_linkNeighbourStands();
// "  " without factors; "{:2}/{:2}" while real is below 45; else "{:2}" of real.
std::string gf_qualityText(const QualityFactors& qf);
// The traffic reader takes the park airport's elevation as the ground/air
// threshold of the feed's lines; the traffic hands this call down at start-up
// (gf_connectTraffic). Unset, the elevation reaches the traffic filter only.
using ParkElevationSink = void (*)(std::optional<double> elevationFt);
void gf_setParkElevationSink(ParkElevationSink sink);

inline constexpr double kNoStandDistanceNm = 100.0;  // [nm] the answer when an airport has no stand
inline constexpr const char* kDestinationCopyName = "airport.xml";

// Distance [nm] from the position to the nearest stand in the airport's file
// (downloaded to "airport.xml" when it is archived) and that stand's id;
// 100 when the airport has no file, the file no stand list, or it cannot be read.
double gf_readDestApfForClosestStand(const Airport& airport, const LatLon& position, std::string& standName);
