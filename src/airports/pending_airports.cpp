// Stand-in answers of the stands and the static parking (see
// pending_airports.h).
#include "airports/pending_airports.h"

namespace pending {

// ---- stands: an airport without stands -----------------------------------

std::optional<LatLon> parkAirportListFront() { return std::nullopt; }
std::optional<StandChoice> findFreeStand(const LatLon&, double, bool) { return std::nullopt; }
void setStandOccupied(std::uint32_t, bool) {}
bool addRealOption(std::uint32_t, const LiveAircraft&, bool, const WeekTime&, bool) { return false; }
void setSoftLearnSlot(std::uint32_t, const WeekTime&) {}
void learnSoftOption(const LiveAircraft&, bool) {}
std::optional<double> standRadius(std::uint32_t) { return std::nullopt; }
std::optional<int> markStandCargo(std::uint32_t) { return std::nullopt; }
std::string standNameText(std::uint32_t standNumber) { return standNumber == 0 ? "sid==0?" : "unknown"; }

}  // namespace pending
