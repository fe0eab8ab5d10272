#pragma once
// Learned airport files: the park airport's own file of what was learned
// there. Reading one restores the parking and range settings stored with it
// (for the stay at that airport only, never saved to parameters.xml), merges
// the learned stand uses into the stands, adds the stands made by hand, or
// replaces the whole stand list with a handmade one.
//
// A learned file that cannot be used (it does not parse, its meta block is
// refused, or it fails while read) is copied aside as ICAO0.xml beside it, so
// the save on leaving the airport never overwrites the only copy.
//
// Threads: main loop (inside gf_readApf). The option values it sets are read
// by the window thread, each written as a whole.
#include <atomic>
#include <filesystem>
#include <vector>

#include <pugixml.hpp>

#include "airports/airport_file.h"
#include "foundation/geometry.h"

struct AirportFileInfo;

// LATERAL_RANGE held aside while AUTO_RANGE is on.
extern std::atomic<int> g_manualRange;

// Reads the learned file into the settings and the stand list.
void lf_readLearned(const std::filesystem::path& path, AirportFileInfo& info, std::vector<Stand>& stands,
                    bool& handmade);
// Merges a learned `parkpos` into the stand of the same name; false for another name.
bool lf_mergeLearnedStand(const pugi::xml_node& parkpos, Stand& stand);
// Same day, kind, registration, airline and type, and a half hour in common.
bool lf_sameStandUse(const StandOption& a, const StandOption& b);
// False at or next to the null position (0..0.0009 N, 0..0.05 E).
bool lf_positionIsSet(const LatLon& position);
// The name a refused learned file is copied to: "0" before the first '.' of
// the file name (EDDF.xml -> EDDF0.xml), never inside a folder name.
std::filesystem::path lf_refusedCopyPath(const std::filesystem::path& path);
