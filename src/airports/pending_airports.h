#pragma once
// Stand-ins for airport units that are not written yet, called from other
// folders. Each answers as an airport without stands (or a scan with nothing to
// report) would; the unit replaces them (the callers then call gf_nearestStandName,
// gf_updateReservedStand and g_offlineLearningCount) and this file goes.
#include <string>

#include "foundation/geometry.h"

namespace pending {

// Name of the stand nearest the position within 55 m: none without stands.
std::string nearestStandName(const LatLon& position);
// Stores the user aircraft's stand as the park airport's reserved stand: nothing to store.
void updateReservedStand();
// The number of airports the add-on airport scan put in "TBLO" for offline
// learning (none until the scan exists).
int offlineLearningCount();

} // namespace pending
