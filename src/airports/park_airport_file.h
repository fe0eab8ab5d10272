#pragma once
// Loading airport files for the park airport: the light reader that finds the
// stand of another airport's file nearest a position (used to choose between
// two neighbouring airports).
//
// Threads: main loop; downloads block it.
#include <string>

#include "airports/world_airports.h"
#include "foundation/geometry.h"

inline constexpr double kNoStandDistanceNm = 100.0;  // [nm] the answer when an airport has no stand
inline constexpr const char* kDestinationCopyName = "airport.xml";

// Distance [nm] from the position to the nearest stand in the airport's file
// (downloaded to "airport.xml" when it is archived) and that stand's id;
// 100 when the airport has no file, the file no stand list, or it cannot be read.
double gf_readDestApfForClosestStand(const Airport& airport, const LatLon& position, std::string& standName);
