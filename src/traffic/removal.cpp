// The single entry through which every removal rule takes an aircraft out of
// the simulator, the withdrawal of creation requests that have not gone out
// yet, and the removals of many aircraft at once.
#include <algorithm>

#include <fmt/format.h>

#include "airports/airport_file.h"
#include "foundation/log.h"
#include "records/aircraft_records.h"
#include "traffic/live_index.h"
#include "traffic/removal_internal.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_step.h"

namespace {

void lf_freeStand(std::uint32_t standId) {
    if (standId != 0) gf_setStandOccupied(standId, false);
}

// Erases the live aircraft with this id, the last record moving into its place.
void lf_eraseLive(std::uint32_t hexid) {
    auto it = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                           [&](const LiveAircraft& a) { return a.hexid == hexid; });
    if (it == g_liveAircraft.end()) return;
    // The record leaves without a removal of its own: its stand is free again.
    lf_freeStand(it->standId);
    if (&*it != &g_liveAircraft.back()) *it = std::move(g_liveAircraft.back());
    g_liveAircraft.pop_back();
    gf_liveAircraftChanged();
}

// Takes the waiting requests that `matches` picks out of the creation queue
// and the placed ids whose request is not made yet; each aircraft found is
// handed to `found` (by id). True when one was found.
template <typename Matches, typename Found>
bool lf_withdrawCreations(Matches&& matches, Found&& found) {
    bool any = false;
    for (auto it = g_liveCreationQueue.begin(); it != g_liveCreationQueue.end();) {
        if (!matches(it->hexid, it->callsign)) {
            ++it;
            continue;
        }
        const std::uint32_t hexid = it->hexid;
        it = g_liveCreationQueue.erase(it);
        any = true;
        found(hexid);
    }
    for (auto it = g_newLiveIds.begin(); it != g_newLiveIds.end();) {
        const std::uint32_t hexid = *it;
        auto aircraft = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                     [&](const LiveAircraft& a) { return a.hexid == hexid; });
        if (aircraft == g_liveAircraft.end() || aircraft->simStatus != createRequested ||
            !matches(hexid, aircraft->callsign)) {
            ++it;
            continue;
        }
        it = g_newLiveIds.erase(it);
        any = true;
        found(hexid);
    }
    return any;
}

}  // namespace

void ParkedAircraft::removeAircraft() {
    if (simStatus == notCreated) {
        // No object exists: the record only leaves its vector.
        eraseNow = true;
        return;
    }
    if (simStatus == removing) return;  // already on its way out
    if (simStatus == recreate) {
        // Its object is queued for removal already; it is not made again.
        lf_freeStand(standId);
        simStatus = removing;
        return;
    }
    if (objectId == 0) {
        // The creation is still pending: remove the object as soon as it has
        // been confirmed, instead of losing the removal.
        gf_logError(fmt::format("removing act {} with objectId=0 ?", description()));
        removeWhenCreated = true;
        return;
    }
    // The stand is free at once (a removal whose creation is still pending
    // frees it when it comes here again after the creation).
    lf_freeStand(standId);
    simStatus = removing;
    g_removalQueue.push_back(objectId);
}

bool gf_dropLiveCreationRequest(const std::string& callsign) {
    return lf_withdrawCreations([&](std::uint32_t, const std::string& c) { return c == callsign; },
                                [](std::uint32_t hexid) { lf_eraseLive(hexid); });
}

bool lf_withdrawOwnCreation(LiveAircraft& aircraft) {
    if (aircraft.simStatus != createRequested) return false;
    const std::uint32_t hexid = aircraft.hexid;
    if (!lf_withdrawCreations([&](std::uint32_t id, const std::string&) { return id == hexid; },
                              [](std::uint32_t) {}))
        return false;
    lf_freeStand(aircraft.standId);
    aircraft.standId = 0;
    aircraft.eraseNow = true;
    return true;
}

void gf_removeProgramAircraft() {
    // A dropped request erases its record while the vector is swept.
    gf_sweepRecords(g_liveAircraft, [](LiveAircraft& aircraft) {
        // An object that is paired and still counting down goes the same way.
        if (aircraft.simStatus == inSim || (aircraft.simStatus == createRequested && aircraft.objectId != 0))
            aircraft.removeAircraft();
        else if (aircraft.simStatus == createRequested && !gf_dropLiveCreationRequest(aircraft.callsign))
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
