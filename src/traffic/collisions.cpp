// Collision avoidance with the user aircraft and between live and static
// parked aircraft (see collision_rules.h). Main-loop thread.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "airports/airport_file.h"
#include "foundation/geometry.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "simlink/sim_link_state.h"
#include "traffic/collision_rules.h"
#include "traffic/motion_internal.h"

double g_lastUserCheckLat = 0.0;
double g_lastUserCheckLon = 0.0;

namespace {

using motion::kFeetPerNm;

constexpr double kStaticMargin = 1.1;        // × the sum of half spans
constexpr double kUserGroundMargin = 1.15;   // × the sum of half spans
constexpr double kAirRangeNm = 4.0;
constexpr double kAirHeightFt = 1000.0;
constexpr double kAirLineFt = 700.0;
constexpr double kLowUserFt = 500.0;
constexpr double kLowRangeNm = 1.0;
constexpr double kLowLineFt = 50.0;
constexpr double kPassRangeNm = 6.0;
constexpr double kPassHeightFt = 3000.0;
constexpr double kPassLineFt = 4000.0;
// A great circle is at least as long as its latitude difference (a little
// under 60 nm a degree, kept safely below): a cheap first test before the
// distance.
constexpr double kNmPerDegreeBelow = 59.99;

LatLon lf_user() { return {g_userAircraft.lat, g_userAircraft.lon}; }
LatLon lf_at(const SimPosition& p) { return {p.lat, p.lon}; }

bool lf_beyondByLatitude(const LatLon& a, const LatLon& b, double nm) {
    return std::fabs(a.lat - b.lat) * kNmPerDegreeBelow > nm;
}

// The distance (feet) from a heading line through one point of another point
// d nm away on bearing b (either way along the line).
double lf_offLineFt(double d, double heading, double bearing) {
    return d * std::fabs(std::sin(heading - bearing)) * kFeetPerNm;
}

// The static parked aircraft by stand latitude: the live aircraft of one round
// look up those within their reach instead of every one.
class ParkedByLatitude {
public:
    void build() {
        byLat.clear();
        maxHalfSpan = 0.0;
        for (std::uint32_t i = 0; i < g_parkedAircraft.size(); ++i) {
            const ParkedAircraft& p = g_parkedAircraft[i];
            if (!std::isfinite(p.standLat)) continue;  // it can touch nothing
            byLat.emplace_back(p.standLat, i);
            if (p.halfSpan > maxHalfSpan) maxHalfSpan = p.halfSpan;
        }
        std::sort(byLat.begin(), byLat.end());
        built = true;
    }
    // The indices of the static aircraft that may lie within reachNm of lat,
    // in vector order.
    void near(double lat, double reachNm, std::vector<std::uint32_t>& out) const {
        out.clear();
        const double span = reachNm / kNmPerDegreeBelow;
        auto it = std::lower_bound(byLat.begin(), byLat.end(), std::pair{lat - span, 0u});
        for (; it != byLat.end() && !(it->first > lat + span); ++it) out.push_back(it->second);
        std::sort(out.begin(), out.end());
    }

    bool built = false;
    double maxHalfSpan = 0.0;

private:
    std::vector<std::pair<double, std::uint32_t>> byLat;
};

bool lf_checksParked(const LiveAircraft& a) {
    return a.onGround && (a.state == taxi || a.state == parking) && a.simStatus == inSim && !a.takeOffStarted &&
           !a.touchedDown;
}

}  // namespace

bool LiveAircraft::removeCollidingParked(ParkedAircraft& p) {
    if (p.simStatus != inSim) return false;
    const double reach = kStaticMargin * (halfSpan + p.halfSpan);
    if (!(gf_distanceNm(lf_at(position), {p.standLat, p.standLon}) <= reach)) return false;
    if (LOG.value)
        gf_log(fmt::format("{:8}: {:8} removed for collision avoidance with live {}",
                           gf_standNameText(static_cast<int>(p.standId)), p.callsign, callsign));
    p.removeAircraft();
    return true;
}

bool LiveAircraft::wouldPassUser() const {
    if (path.empty()) return false;
    const Waypoint& front = path.front();
    const LatLon user = lf_user();
    const LatLon first{front.lat, front.lon};
    if (lf_beyondByLatitude(user, first, kPassRangeNm)) return false;
    const double d = gf_distanceNm(user, first);
    if (!(d <= kPassRangeNm) || !(std::fabs(front.altitude - g_userAircraft.altitude) < kPassHeightFt)) return false;
    // An aircraft never placed has no heading of its own yet: its reported track serves.
    const double heading = state == unplaced ? front.track * kDegToRad : targetHeading;
    return lf_offLineFt(d, heading, gf_bearingRad(user, first)) <= kPassLineFt;
}

bool gf_avoidCollisionUserAir(LiveAircraft& live) {
    if (live.simStatus != inSim) return false;
    const LatLon user = lf_user();
    const LatLon at = lf_at(live.position);
    if (!live.onGround) {
        if (lf_beyondByLatitude(user, at, kAirRangeNm)) return false;
        const double d = gf_distanceNm(user, at);
        if (!(d <= kAirRangeNm) || !(std::fabs(live.position.altitude - g_userAircraft.altitude) < kAirHeightFt))
            return false;
        if (!(lf_offLineFt(d, live.position.heading, gf_bearingRad(user, at)) <= kAirLineFt)) return false;
    } else {
        if (!(g_userAircraft.altitudeAboveGround < kLowUserFt) || lf_beyondByLatitude(user, at, kLowRangeNm))
            return false;
        const double d = gf_distanceNm(user, at);
        if (!(d <= kLowRangeNm)) return false;
        if (!(lf_offLineFt(d, g_userAircraft.heading, gf_bearingRad(user, at)) <= kLowLineFt)) return false;
    }
    live.removeAircraft();
    return true;
}

void gf_avoidUserAirCollisions() {
    for (LiveAircraft& live : g_liveAircraft)
        if (gf_avoidCollisionUserAir(live)) return;
}

void gf_avoidCollisionUserGnd() {
    const LatLon user = lf_user();
    const double userSpan = gf_userHalfSpan();
    for (LiveAircraft& live : g_liveAircraft) {
        if (!live.onGround || live.simStatus != inSim) continue;
        const double reach = kUserGroundMargin * (userSpan + live.halfSpan);
        const LatLon at = lf_at(live.position);
        if (lf_beyondByLatitude(user, at, reach) || !(gf_distanceNm(user, at) <= reach)) continue;
        live.removeAircraft();
        return;
    }
    // The static aircraft stand still: only a user that moved can touch one.
    if (user.lat == g_lastUserCheckLat && user.lon == g_lastUserCheckLon) return;
    g_lastUserCheckLat = user.lat;
    g_lastUserCheckLon = user.lon;
    for (ParkedAircraft& p : g_parkedAircraft) {
        if (p.simStatus != inSim) continue;
        const double reach = kStaticMargin * (userSpan + p.halfSpan);
        const LatLon at{p.standLat, p.standLon};
        if (lf_beyondByLatitude(user, at, reach) || !(gf_distanceNm(user, at) <= reach)) continue;
        p.removeAircraft();
        return;
    }
}

void gf_avoidLiveParkedCollisions() {
    if (g_parkedAircraft.empty()) return;
    ParkedByLatitude index;
    std::vector<std::uint32_t> near;
    for (LiveAircraft& live : g_liveAircraft) {
        if (!lf_checksParked(live)) continue;
        if (live.position.lat == live.lastCheckLat && live.position.lon == live.lastCheckLon) continue;
        live.lastCheckLat = live.position.lat;
        live.lastCheckLon = live.position.lon;
        if (!index.built) index.build();
        // No removal changes a place in the vector: the indices stay good.
        index.near(live.position.lat, kStaticMargin * (live.halfSpan + index.maxHalfSpan), near);
        for (std::uint32_t i : near)
            if (live.removeCollidingParked(g_parkedAircraft[i])) break;
    }
}
