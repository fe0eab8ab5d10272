// The conflicts on a stand and next to it when a live aircraft takes it: at
// its first placement, and at the end of a taxi path (see collision_rules.h).
// Main-loop thread.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "aircraft/dbase_queries.h"
#include "airports/airport_file.h"
#include "foundation/geometry.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "traffic/collision_rules.h"
#include "traffic/removal_internal.h"
#include "traffic/traffic_step.h"

namespace {

constexpr double kAdjacentMargin = 1.1;  // × the sum of the types' half spans

// The adjacent stands of S once each, without S itself and stands that do
// not exist.
std::vector<const Stand*> lf_adjacentStands(const Stand& stand) {
    std::vector<const Stand*> out;
    for (std::int32_t number : stand.adjacent) {
        if (number == stand.number) continue;
        const Stand* a = gf_standOfNumber(number);
        if (a && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    }
    return out;
}

// The two stands lie close enough for the two types to touch.
bool lf_touching(const Stand& a, const Stand& b, const std::string& typeA, const std::string& typeB) {
    return gf_distanceNm({a.lat, a.lon}, {b.lat, b.lon}) <=
           kAdjacentMargin * (gf_halfWingspanNm(typeA) + gf_halfWingspanNm(typeB));
}

bool lf_onStand(const ParkedAircraft& a, const Stand& s) {
    return s.number > 0 && a.standId == static_cast<std::uint32_t>(s.number);
}

}  // namespace

Stand* gf_standOfNumber(std::int64_t number) {
    if (number <= 0) return nullptr;
    const auto n = static_cast<std::size_t>(number);
    if (n <= g_stands.size() && g_stands[n - 1].number == number) return &g_stands[n - 1];
    for (Stand& s : g_stands)
        if (s.number == number) return &s;
    return nullptr;
}

void lf_liveParkedOnClaimedStand(const LiveAircraft& claimer, const Stand& stand) {
    for (LiveAircraft& x : g_liveAircraft) {
        if (&x == &claimer || !lf_onStand(x, stand) || x.state != parked || x.simStatus != inSim) continue;
        if (LOG.value)
            gf_log(fmt::format("{:8}: {:8} removed, {} wants to park there", stand.name, x.callsign, claimer.callsign));
        x.removeAircraft();
        return;
    }
}

void lf_adjacentLiveConflict(const LiveAircraft& claimer, const Stand& stand) {
    for (const Stand* a : lf_adjacentStands(stand)) {
        for (LiveAircraft& x : g_liveAircraft) {
            if (&x == &claimer || !lf_onStand(x, *a) || (x.state != parked && x.state != pushback) ||
                x.simStatus != inSim || !lf_touching(*a, stand, x.type, claimer.type))
                continue;
            if (LOG.value)
                gf_log(fmt::format("{:8}: {:8} removed by parking {} at adjacent and possibly colliding stand {}",
                                   a->name, x.callsign, claimer.callsign, stand.name));
            x.removeAircraft();
        }
    }
}

void gf_claimStandForLive(const LiveAircraft& claimer, const Stand& stand) {
    lf_liveParkedOnClaimedStand(claimer, stand);
    lf_adjacentLiveConflict(claimer, stand);
}

void gf_clearStandForLive(const LiveAircraft& claimer, const Stand& stand) {
    auto p = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                          [&](const ParkedAircraft& x) { return lf_onStand(x, stand); });
    if (p != g_parkedAircraft.end()) {
        const bool same = (!p->cs.empty() && p->cs == claimer.callsign) || (!p->reg.empty() && p->reg == claimer.reg);
        const std::string way = fmt::format("{:8}: {:8} {} makes way for{} {} {}", stand.name, p->callsign, p->reg,
                                            same ? " the same live version" : "", claimer.callsign, claimer.reg);
        if (p->simStatus == inSim) {
            if (LOG.value) gf_log(way);
            p->removeAircraft();
        } else if (p->simStatus == createRequested) {
            // Dropping the waiting request erases the record.
            const std::string callsign = p->callsign;
            if (gf_dropStaticCreationRequest(callsign)) {
                if (LOG.value) gf_log("queued " + way);
            } else {
                p->removeWhenCreated = true;
            }
        }
    }
    for (const Stand* a : lf_adjacentStands(stand)) {
        for (ParkedAircraft& x : g_parkedAircraft) {
            if (!lf_onStand(x, *a) || x.simStatus != inSim || !lf_touching(*a, stand, x.type, claimer.type)) continue;
            if (LOG.value)
                gf_log(fmt::format("{:8}: {:8} removed by {} parking at adjacent stand {}", a->name, x.callsign,
                                   claimer.callsign, stand.name));
            x.removeAircraft();
            break;
        }
    }
}

// A ghost is its aircraft's callsign with a final "_" and nothing else: a
// callsign one character longer than another (DLH12 beside DLH1) is another
// flight, so the twins are found by that suffix, not by cutting the last
// character of any callsign.
bool gf_standLiveConflicts(const LiveAircraft& newLive, const Stand& stand) {
    const std::string& n = newLive.callsign;
    auto occupant = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const LiveAircraft& x) {
        return &x != &newLive && lf_onStand(x, stand) &&
               (x.state == parked || x.state == pushback || x.state == engineStart) && x.simStatus == inSim;
    });
    if (occupant != g_liveAircraft.end()) {
        LiveAircraft& x = *occupant;
        const auto replaceGhost = [&] {
            if (LOG.value) gf_log(fmt::format("{:8}: {:8} ghost, replace by {}", stand.name, x.callsign, n));
            x.removeAircraft();
        };
        if (x.callsign == n) {
            if (LOG.value)
                gf_log(fmt::format("{:8}: {:8} ac with same callsign {} wants it, remove existing ... ", stand.name,
                                   x.callsign, n));
            x.removeAircraft();
        } else if (n == x.callsign + "_") {
            return false;  // the new one is the ghost of the one on the stand
        } else if (x.callsign == n + "_") {
            replaceGhost();
        } else if (lf_isGhostCallsign(x.callsign) && !lf_isGhostCallsign(n)) {
            replaceGhost();  // a real aircraft takes the place of a ghost
        } else if (!lf_isGhostCallsign(x.callsign) && lf_isGhostCallsign(n)) {
            return false;  // never a ghost instead of a real aircraft
        } else if (x.arrivedAtStand) {
            return false;  // its reports still arrive at the stand
        } else {
            if (LOG.value)
                gf_log(fmt::format("{:8}: {:8} removed because another live {} wants the stand ...", stand.name,
                                   x.callsign, n));
            x.removeAircraft();
        }
    }
    for (const Stand* a : lf_adjacentStands(stand)) {
        auto x = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const LiveAircraft& y) {
            return &y != &newLive && lf_onStand(y, *a) && (y.state == parked || y.state == pushback) &&
                   y.simStatus == inSim && y.callsign != n;
        });
        if (x != g_liveAircraft.end() && lf_touching(*a, stand, newLive.type, x->type)) return false;
    }
    return true;
}
