#pragma once
// Stand-ins for the stand code of the airports unit, called by the simulator
// link on its thread. Each answers as an airport without stands would; the
// stand unit replaces them (the callers then call gf_nearestStandName and
// gf_updateReservedStand) and this file goes.
#include <string>

#include "foundation/geometry.h"

namespace pending {

// Name of the stand nearest the position within 55 m: none without stands.
std::string nearestStandName(const LatLon& position);
// Stores the user aircraft's stand as the park airport's reserved stand: nothing to store.
void updateReservedStand();

} // namespace pending
