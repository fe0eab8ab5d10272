// Ghosts giving way to their real twins, static parked aircraft that are the
// same aircraft as a live one, the reserved stand and the removal of every
// static parked aircraft (see removal_rules.h). Main-loop thread, and the exit
// thread after the main loop ended.
#include "traffic/removal_rules.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "airports/airport_file.h"
#include "airports/park_airports.h"
#include "airports/stand_choice.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "traffic/placement.h"
#include "traffic/removal_internal.h"
#include "traffic/traffic_step.h"

namespace {

// On its way out already (or never to be made).
bool lf_leaving(const LiveAircraft& a) { return a.simStatus == removing || a.eraseNow; }

std::string lf_standText(std::uint32_t standId) { return gf_standNameText(static_cast<int>(standId)); }

// The static copy's callsign without its "*", or nothing.
std::string_view lf_staticCopyOf(const ParkedAircraft& p) {
    const std::string_view c = p.callsign;
    if (c.size() < 2 || c.back() != '*') return {};
    return c.substr(0, c.size() - 1);
}

bool lf_isDuplicateOf(const LiveAircraft& live, const ParkedAircraft& p) {
    if (p.simStatus != inSim) return false;
    if (!live.callsign.empty() && lf_staticCopyOf(p) == live.callsign) return true;
    return !live.reg.empty() && p.reg == live.reg;
}

bool lf_duplicateCandidate(const LiveAircraft& live) { return live.onGround && live.simStatus == inSim; }

}  // namespace

std::vector<LiveStayer> g_liveStayers;

std::string lf_stem(const std::string& callsign) {
    return callsign.empty() ? std::string() : callsign.substr(0, callsign.size() - 1);
}

bool lf_isGhostCallsign(const std::string& callsign) { return !callsign.empty() && callsign.back() == '_'; }

// ---- ghosts -----------------------------------------------------------------

void gf_removeGhostOf(const std::string& callsign) {
    if (callsign.empty()) return;
    const std::string ghost = callsign + "_";
    auto it = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                           [&](const LiveAircraft& a) { return a.callsign == ghost && !lf_leaving(a); });
    if (it == g_liveAircraft.end()) return;
    if (LOG.value) {
        if (it->state == parked)
            gf_log(fmt::format("{:8}: {:8} is a ghost and will be removed, continue with {}", lf_standText(it->standId),
                               ghost, callsign));
        else
            gf_log(fmt::format("          {:8} is a ghost and will be removed, continue with {}", ghost, callsign));
    }
    if (std::find(g_ghostCallsigns.begin(), g_ghostCallsigns.end(), ghost) == g_ghostCallsigns.end())
        g_ghostCallsigns.push_back(ghost);
    // A ghost whose creation still waits is never made; the record goes with
    // the next erase pass of the traffic step, so no walk loses its place.
    if (!lf_withdrawOwnCreation(*it)) it->removeAircraft();
}

bool gf_realTwinExists(const std::string& ghostCallsign) {
    const std::string twin = lf_stem(ghostCallsign);
    if (twin.empty()) return false;
    return std::any_of(g_liveAircraft.begin(), g_liveAircraft.end(),
                       [&](const LiveAircraft& a) { return a.callsign == twin && !lf_leaving(a); });
}

void gf_emptyGhostCallsigns() { g_ghostCallsigns.clear(); }

// ---- static parked aircraft against live ones ------------------------------

bool gf_parkedMatchesNewLive(const LiveAircraft& live, const std::string& stem, bool onGround,
                             const ParkedAircraft& p) {
    if (p.simStatus != inSim) return false;
    const char* where = onGround ? "on ground" : "airborne";
    if (!live.reg.empty() && live.reg == p.reg) {
        if (LOG.value)
            gf_log(fmt::format("{:8}: {:8} {} removed, new {} {} has same regcode {}", lf_standText(p.standId),
                               p.callsign, p.reg, where, live.callsign, live.reg));
        return true;
    }
    // Empty texts couple nothing.
    const auto coupled = [&](const std::string& c) { return !c.empty() && (c == p.cs || c == p.cs2); };
    const bool match = coupled(live.callsign) || coupled(live.cs2) ||
                       (lf_isGhostCallsign(live.callsign) && coupled(stem));
    if (!match) return false;
    if (LOG.value)
        gf_log(fmt::format("{:8}: {:8} \"{} {}\" removed, new {} {} \"{} {}\" has {} callsign", lf_standText(p.standId),
                           p.callsign, p.cs, p.cs2, where, live.callsign, live.cs, live.cs2,
                           live.callsign == p.cs ? "same" : "coupled"));
    return true;
}

void gf_compareNewLiveWithStatics(WeekTime now) {
    if (g_newLiveToCompare.empty()) return;
    const std::uint32_t hexid = g_newLiveToCompare.front();
    // The id leaves the list whether or not its aircraft is still there.
    g_newLiveToCompare.pop_front();
    auto it = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                           [&](const LiveAircraft& a) { return a.hexid == hexid; });
    if (it == g_liveAircraft.end()) return;
    LiveAircraft& live = *it;
    if (!live.coupledSearched) {
        lf_searchForCoupledCsAroundThisTime(now, live);
        live.coupledSearched = true;
    }
    if (live.callsign.empty()) return;
    const std::string stem = lf_stem(live.callsign);
    for (ParkedAircraft& p : g_parkedAircraft) {
        if (gf_parkedMatchesNewLive(live, stem, live.onGround, p)) {
            p.removeAircraft();
            return;
        }
    }
}

void gf_removeParkedDuplicate(const LiveAircraft& live) {
    if (!lf_duplicateCandidate(live)) return;
    for (ParkedAircraft& p : g_parkedAircraft) {
        if (lf_isDuplicateOf(live, p)) {
            p.removeAircraft();
            return;
        }
    }
}

void gf_removeParkedDuplicates() {
    if (g_parkedAircraft.empty()) return;
    // The static aircraft by copied callsign and by registration: each key
    // leads to its first aircraft, and each aircraft to the next with the same
    // key, in vector order. A live aircraft walks its two lists instead of
    // every static one. Removals change no position in the vector.
    constexpr std::uint32_t kEnd = UINT32_MAX;
    using Heads = std::unordered_map<std::string_view, std::uint32_t>;
    const auto n = static_cast<std::uint32_t>(g_parkedAircraft.size());
    Heads copyHeads;
    Heads regHeads;
    copyHeads.reserve(n);
    regHeads.reserve(n);
    std::vector<std::uint32_t> nextCopy(n, kEnd);
    std::vector<std::uint32_t> nextReg(n, kEnd);
    for (std::uint32_t i = n; i-- > 0;) {
        const ParkedAircraft& p = g_parkedAircraft[i];
        const auto link = [&](Heads& heads, std::vector<std::uint32_t>& next, std::string_view key) {
            auto [it, added] = heads.try_emplace(key, i);
            if (!added) {
                next[i] = it->second;
                it->second = i;
            }
        };
        if (const std::string_view copy = lf_staticCopyOf(p); !copy.empty()) link(copyHeads, nextCopy, copy);
        if (!p.reg.empty()) link(regHeads, nextReg, p.reg);
    }
    const auto head = [&](const Heads& heads, std::string_view key) {
        if (key.empty()) return kEnd;
        const auto it = heads.find(key);
        return it == heads.end() ? kEnd : it->second;
    };
    for (const LiveAircraft& live : g_liveAircraft) {
        if (!lf_duplicateCandidate(live)) continue;
        // The first match in vector order over both lists.
        std::uint32_t a = head(copyHeads, live.callsign);
        std::uint32_t b = head(regHeads, live.reg);
        while (a != kEnd || b != kEnd) {
            const std::uint32_t k = std::min(a, b);
            if (a == k) a = nextCopy[k];
            if (b == k) b = nextReg[k];
            if (lf_isDuplicateOf(live, g_parkedAircraft[k])) {
                g_parkedAircraft[k].removeAircraft();
                break;
            }
        }
    }
}

void gf_removeAircraftAtReservedStand() {
    const std::string reserved = g_activeReservedStand;
    if (reserved.empty()) return;
    const auto stand = gf_findStandByName(reserved);
    if (stand == g_stands.end() || stand->number <= 0) return;
    const auto number = static_cast<std::uint32_t>(stand->number);
    for (ParkedAircraft& p : g_parkedAircraft) {
        if (p.standId == number && p.simStatus == inSim) {
            p.removeAircraft();
            return;
        }
    }
    for (LiveAircraft& a : g_liveAircraft) {
        if (a.standId == number && a.state == parked && a.simStatus == inSim) {
            a.removeAircraft();
            return;
        }
    }
}

void gf_removeAllParkedStatic() {
    // A dropped request erases its record while the vector is swept.
    gf_sweepRecords(g_parkedAircraft, [](ParkedAircraft& p) {
        if (p.simStatus == inSim)
            p.removeAircraft();
        else if (p.simStatus == createRequested && !gf_dropStaticCreationRequest(p.callsign))
            p.removeWhenCreated = true;
    });
}
