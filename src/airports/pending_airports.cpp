// Stand-in answers of the stands and the static parking (see
// pending_airports.h).
#include "airports/pending_airports.h"

namespace pending {

// ---- stands: an airport without stands -----------------------------------

bool parkAirportHasStands() { return false; }
std::optional<LatLon> parkAirportListFront() { return std::nullopt; }
std::optional<StandChoice> findFreeStand(const LatLon&, double, bool) { return std::nullopt; }
std::string reservedStandName() { return {}; }
void setStandOccupied(std::uint32_t, bool) {}
void addRealOption(std::uint32_t, const LiveAircraft&) {}
std::string standNameText(std::uint32_t standNumber) { return standNumber == 0 ? "sid==0?" : "unknown"; }
bool staticParkingQueued() { return false; }
void parkNextStatic() {}
void dropStaticParkingForStand(std::uint32_t) {}

void reserveParkingTables() {}
void resetParkingTables() {}

}  // namespace pending
