#pragma once
// Stand-ins for the traffic units not written yet: the motion along the
// reported path and the removal and collision rules. Until they exist the
// aircraft stand still at their first placement and no rule removes one.
// Main-loop thread only.
#include <cstdint>
#include <string>

#include "traffic/aircraft_records.h"

namespace pending {

// ---- motion along the path and removal rules ----
void nextPosMain(LiveAircraft& aircraft);
void moveOneTick(LiveAircraft& aircraft);
void addReportedPosition(LiveAircraft& aircraft, const Waypoint& point);
void touchDown(LiveAircraft& aircraft);
bool wouldPassUser(const Waypoint& front, double headingRad);
// Removes the live aircraft in the simulator farthest from the user when it
// is farther than distanceNm; false when there is none.
bool removeFarthestLive(double distanceNm);
void removeGhostOf(const std::string& callsign);
bool realTwinExists(const std::string& ghostCallsign);
void prepareRecreation(LiveAircraft& aircraft);
void enforceMaxPark(int extra);
void markCargoStand(std::uint32_t standNumber);
void clearStandForLive(std::uint32_t standNumber);
bool standLiveConflicts(std::uint32_t standNumber);

}  // namespace pending
