// Stand-in answers of the airport units (see pending_airports.h).
#include "airports/pending_airports.h"

namespace pending {

std::string nearestStandName(const LatLon& /*position*/) { return {}; }

void updateReservedStand() {}

int offlineLearningCount() { return 0; }

} // namespace pending
