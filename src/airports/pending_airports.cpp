// Stand-in answers of the static parking (see pending_airports.h).
#include "airports/pending_airports.h"

namespace pending {

// ---- static parking: an airport without stands ----------------------------

bool parkAirportHasStands() { return false; }
bool staticParkingQueued() { return false; }
void parkNextStatic() {}
void dropStaticParkingForStand(std::uint32_t) {}

void reserveParkingTables() {}
void resetParkingTables() {}

}  // namespace pending
