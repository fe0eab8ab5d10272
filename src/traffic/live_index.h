#pragma once
// The live aircraft by hexid: a map of positions in g_liveAircraft for the
// traffic step's look-up of every feed record. Main-loop thread only.
//
// Every unit that adds live aircraft or takes them out of g_liveAircraft
// calls gf_liveAircraftChanged(); the map is built again at the next look-up.
// A position found is checked against the table, and a table whose size or
// storage differs from the map's is mapped anew, so a map that missed a change
// is never trusted.
#include <cstdint>

#include "records/aircraft_records.h"

// The live aircraft with this hexid, or null.
LiveAircraft* gf_liveByHexid(std::uint32_t hexid);
// g_liveAircraft gained or lost aircraft, or they moved in it.
void gf_liveAircraftChanged();
