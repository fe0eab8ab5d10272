// Stand-in answers of the stand code (see pending_airports.h).
#include "airports/pending_airports.h"

namespace pending {

std::string nearestStandName(const LatLon& /*position*/) { return {}; }

void updateReservedStand() {}

} // namespace pending
