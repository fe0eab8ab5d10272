#pragma once
// Stand-ins for the traffic units not written yet, called by the traffic code
// on the main-loop thread: the removal and collision rules and the rest of the
// live-aircraft life cycle. Each does the least that keeps a run going; no
// rule removes an aircraft yet. The units that replace them delete theirs here.
#include <cstdint>
#include <string>
#include <vector>

#include "traffic/aircraft_records.h"

namespace pending {

// ---- removal and collision rules ----
bool wouldPassUser(const Waypoint& front, double headingRad);
// Removes the live aircraft in the simulator farthest from the user when it
// is farther than distanceNm; false when there is none.
bool removeFarthestLive(double distanceNm);
// Removes the ghost (callsign + "_") of this callsign: no ghosts are placed yet.
void removeGhostOf(const std::string& callsign);
// A live aircraft with the ghost's callsign without its last character exists: none yet.
bool realTwinExists(const std::string& ghostCallsign);
void enforceMaxPark(int extra);
void clearStandForLive(std::uint32_t standNumber);
bool standLiveConflicts(std::uint32_t standNumber);
// A live aircraft claims a stand at the end of its taxi path: the live
// aircraft parked on it and those on adjacent stands it would touch go.
void claimStandForLive(std::uint32_t standNumber, const LiveAircraft& claimer);
// Drops a creation request not yet sent to the simulator: none are queued yet.
bool dropLiveCreationRequest(const std::string& callsign);
// Removes the aircraft parked at the reserved stand: the rule is not written yet.
void removeAircraftAtReservedStand();

// ---- the rules the static parking uses ----
// A live aircraft parked at the park airport that keeps its stand in a renewal.
struct LiveStayer {
    std::string callsign;
    std::int32_t standNumber = 0;
    std::int32_t minutes = 0;  // parked without reports
};
std::vector<LiveStayer>& liveStayers();
// Every live aircraft parked in the simulator becomes a stayer (no aging yet).
void collectLiveStayers();
// The n live aircraft parked longest leave the simulator.
void removeOldestLiveParked(std::int64_t n);
// Live aircraft parked in the simulator (no average yet).
int countParkedLive(bool updateAverage);
// Every static parked aircraft leaves the simulator; one still being created
// goes as soon as it is.
void removeAllParkedStatic();
// The removals a lower MAX_LIVE needs: none yet.
void applyMaxLive();

}  // namespace pending
