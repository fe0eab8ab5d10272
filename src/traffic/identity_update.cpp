// The refresh of an existing live aircraft's identity by a newer report.
#include <fmt/format.h>

#include "foundation/log.h"
#include "foundation/options.h"
#include "records/aircraft_records.h"
#include "traffic/removal_rules.h"

bool LiveAircraft::updateIdentity(const AircraftIdentity& newer) {
    // Nothing changes during the take-off run or the approach.
    if (takeOffStarted || approachConfig) return true;

    if (simStatus == notCreated) {
        mergeRoute(newer);
        if (reg.empty() && !newer.reg.empty()) reg = newer.reg;
        if (callsign.empty() && !newer.callsign.empty()) callsign = newer.callsign;
        return true;
    }
    if (simStatus != inSim || state <= engineStart) return true;

    const bool unchanged = updateRoute(newer);
    if (!newer.callsign.empty() && newer.callsign != callsign && newer.callsign != reg) {
        callsign = newer.callsign;
        cs = callsign;
        cs2.clear();
        if (callsign.back() != '_') {
            gf_removeGhostOf(callsign);
        } else if (gf_realTwinExists(callsign)) {
            return false;  // this aircraft is now the ghost of that one
        }
    } else if (unchanged) {
        return true;
    }

    // The identity changed: the object is created again under the new one.
    if (!GUID_CHANGES.value) return true;
    if (LOG.value) gf_logIndented(description());
    prepareRecreation();
    initialHeading = position.heading;
    g_removalQueue.push_back(objectId);
    return false;
}
