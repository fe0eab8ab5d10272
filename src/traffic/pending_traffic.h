#pragma once
// Stand-ins for the traffic units not written yet: the removal and collision
// rules. Until they exist no rule removes an aircraft.
// Main-loop thread only.
#include <cstdint>
#include <string>

#include "traffic/aircraft_records.h"

namespace pending {

// ---- removal and collision rules ----
bool wouldPassUser(const Waypoint& front, double headingRad);
// Removes the live aircraft in the simulator farthest from the user when it
// is farther than distanceNm; false when there is none.
bool removeFarthestLive(double distanceNm);
void removeGhostOf(const std::string& callsign);
bool realTwinExists(const std::string& ghostCallsign);
void enforceMaxPark(int extra);
void clearStandForLive(std::uint32_t standNumber);
bool standLiveConflicts(std::uint32_t standNumber);
// A live aircraft claims a stand at the end of its taxi path: the live
// aircraft parked on it and those on adjacent stands it would touch go.
void claimStandForLive(std::uint32_t standNumber, const LiveAircraft& claimer);

}  // namespace pending
