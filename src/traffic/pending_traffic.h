#pragma once
// Stand-ins for the parts of the traffic unit that are not written yet: the
// live-aircraft life cycle, called by the traffic code on the main-loop
// thread, and the injection radius and parked-aircraft removal the airport
// code calls. Each does the least that keeps a run going; the units that
// build them replace them (the callers then call gf_removeGhostOf,
// gf_realTwinExists, LiveAircraft::prepareRecreation,
// gf_dropLiveCreationRequest, gf_autoRange, gf_setLateralRange and
// gf_removeAircraftAtReservedStand) and this file goes.
#include <string>

struct LiveAircraft;

namespace pending {

// Removes the ghost (callsign + "_") of this callsign: no ghosts are placed yet.
void removeGhostOf(const std::string& callsign);
// A live aircraft with the ghost's callsign without its last character exists: none yet.
bool realTwinExists(const std::string& ghostCallsign);
// Resets the path so that the object can be created again under a new
// identity: the aircraft is only marked for re-creation.
void prepareRecreation(LiveAircraft& aircraft);
// Drops a creation request not yet sent to the simulator: none are queued yet.
bool dropLiveCreationRequest(const std::string& callsign);

// The automatic range is not computed; the range stays as it is.
void autoRange();
// The injection range becomes the given nautical miles, nothing more.
void setLateralRange(int nm);
// Removes the parked aircraft standing on the reserved stand; none are parked yet.
void removeAircraftAtReservedStand();

} // namespace pending
