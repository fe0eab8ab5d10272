// The single entry through which every removal rule takes an aircraft out of
// the simulator, and the removals of many aircraft at once.
#include "traffic/removal_rules.h"

#include <fmt/format.h>

#include "airports/airport_file.h"
#include "foundation/log.h"
#include "traffic/aircraft_records.h"
#include "traffic/pending_traffic.h"

void ParkedAircraft::removeAircraft() {
    if (simStatus == notCreated) {
        // No object exists: the record only leaves its vector.
        eraseNow = true;
        return;
    }
    if (simStatus == removing) return;  // already on its way out
    if (objectId == 0) {
        // The creation is still pending: remove the object as soon as it has
        // been confirmed, instead of losing the removal.
        gf_logError(fmt::format("removing act {} with objectId=0 ?", description()));
        removeWhenCreated = true;
        return;
    }
    // The stand is free at once (a removal whose creation is still pending
    // frees it when it comes here again after the creation).
    gf_setStandOccupied(standId, false);
    simStatus = removing;
    g_removalQueue.push_back(objectId);
}

void gf_removeProgramAircraft() {
    // A removal may take records out of the vector while it is swept.
    gf_sweepRecords(g_liveAircraft, [](LiveAircraft& aircraft) {
        if (aircraft.simStatus == inSim)
            aircraft.removeAircraft();
        else if (aircraft.simStatus == createRequested && !pending::dropLiveCreationRequest(aircraft.callsign))
            aircraft.removeWhenCreated = true;
    });
}

void gf_removeBlockedCallsign(const std::string& callsign) {
    for (LiveAircraft& aircraft : g_liveAircraft) {
        if (aircraft.simStatus == inSim && aircraft.callsign == callsign) {
            aircraft.removeAircraft();
            return;
        }
    }
}
