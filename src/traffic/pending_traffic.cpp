// Stand-in answers of the removal rules and the life cycle (see pending_traffic.h).
#include "traffic/pending_traffic.h"

#include <algorithm>

#include "ui/status_counts.h"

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

// The list is built at the first call and shared by all callers; it keeps its entries until a
// caller clears it.
std::vector<LiveStayer>& liveStayers() {
    static std::vector<LiveStayer> stayers;
    return stayers;
}

// Appends without clearing the list, so a second call would add the same aircraft again.
void collectLiveStayers() {
    for (const LiveAircraft& a : g_liveAircraft)
        if (a.state == parked && a.simStatus == inSim)
            liveStayers().push_back({a.callsign, static_cast<std::int32_t>(a.standId), 0});
}

// The smallest parkedSince is the longest parked. Equal times keep table order; n of zero or below
// removes none, and n above the count removes all parked live aircraft.
void removeOldestLiveParked(std::int64_t n) {
    std::vector<LiveAircraft*> parkedLive;
    for (LiveAircraft& a : g_liveAircraft)
        if (a.state == parked && a.simStatus == inSim) parkedLive.push_back(&a);
    std::stable_sort(parkedLive.begin(), parkedLive.end(),
                     [](const LiveAircraft* a, const LiveAircraft* b) { return a->parkedSince < b->parkedSince; });
    for (std::int64_t i = 0; i < n && i < static_cast<std::int64_t>(parkedLive.size()); ++i)
        parkedLive[static_cast<std::size_t>(i)]->removeAircraft();
}

int countParkedLive(bool) { return gf_countParkedLivePlain(g_liveAircraft); }

// An aircraft still being created cannot leave yet, so it is only marked; those in other states
// are left alone. Removal happens inside the loop, so it must not erase from g_parkedAircraft.
void removeAllParkedStatic() {
    for (ParkedAircraft& aircraft : g_parkedAircraft) {
        if (aircraft.simStatus == inSim)
            aircraft.removeAircraft();
        else if (aircraft.simStatus == createRequested)
            aircraft.removeWhenCreated = true;
    }
}

void applyMaxLive() {}

}  // namespace pending
