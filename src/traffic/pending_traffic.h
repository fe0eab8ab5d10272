#pragma once
// Stand-ins for the parts of the live-aircraft life cycle that are not written
// yet, called by the traffic code on the main-loop thread. Each does the least
// that keeps a run going; the life-cycle unit replaces them (the callers then
// call gf_removeGhostOf, gf_realTwinExists, LiveAircraft::prepareRecreation and
// gf_dropLiveCreationRequest) and this file goes.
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

} // namespace pending
