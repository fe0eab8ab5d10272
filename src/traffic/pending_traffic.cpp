// Stand-in answers of the motion and removal rules (see pending_traffic.h).
#include "traffic/pending_traffic.h"

namespace pending {

// ---- motion and removal rules: the aircraft stand still ------------------

void nextPosMain(LiveAircraft&) {}
void moveOneTick(LiveAircraft&) {}
void addReportedPosition(LiveAircraft& aircraft, const Waypoint& point) {
    if (aircraft.path.size() < 200) aircraft.path.push_back(point);
}
void touchDown(LiveAircraft& aircraft) { aircraft.onGround = true; }
bool wouldPassUser(const Waypoint&, double) { return false; }
bool removeFarthestLive(double) { return false; }
void removeGhostOf(const std::string&) {}
bool realTwinExists(const std::string&) { return false; }
void prepareRecreation(LiveAircraft& aircraft) { aircraft.simStatus = recreate; }
void enforceMaxPark(int) {}
bool standLiveConflicts(std::uint32_t) { return false; }
void clearStandForLive(std::uint32_t) {}
void markCargoStand(std::uint32_t) {}

}  // namespace pending
