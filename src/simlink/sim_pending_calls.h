#pragma once
// Calls of the simulator link into the stand code of the airports unit, made
// on the link thread. The airports unit completes them (stand choice and
// stand learning) and serialises them with the main loop; until then
// sim_pending_calls.cpp answers as an airport without stands would.
#include <string>

#include "foundation/geometry.h"

// Name of the stand nearest the position within 55 m, or "".
std::string gf_nearestStandName(const LatLon& position);
// Stores the user aircraft's stand as the reserved stand of the park airport.
void gf_updateReservedStand();
