// Stand-in answers of the removal rules and the life cycle (see pending_traffic.h).
#include "traffic/pending_traffic.h"

namespace pending {

// ---- removal and collision rules: nothing is removed --------------------

bool wouldPassUser(const Waypoint&, double) { return false; }
bool removeFarthestLive(double) { return false; }
void removeGhostOf(const std::string&) {}
bool realTwinExists(const std::string&) { return false; }
void enforceMaxPark(int) {}
bool standLiveConflicts(std::uint32_t) { return false; }
void clearStandForLive(std::uint32_t) {}
void claimStandForLive(std::uint32_t, const LiveAircraft&) {}
bool dropLiveCreationRequest(const std::string&) { return false; }
void removeAircraftAtReservedStand() {}

}  // namespace pending
