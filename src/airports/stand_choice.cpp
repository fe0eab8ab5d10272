// Stands for live aircraft (see stand_choice.h).
#include "airports/stand_choice.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "airports/stand_learning.h"
#include "airports/world_airports.h"
#include "foundation/options.h"
#include "foundation/random.h"
#include "simlink/sim_link_state.h"

namespace {

constexpr std::uint32_t kCategoryLight = 0;
constexpr std::uint32_t kCategoryBizJet = 1;
constexpr std::uint32_t kCategoryRotorcraft = 5;
// Start value of the nearest searches below. A distance must be under it to be taken, so it has to
// stay larger than the search radii in use.
constexpr double kNoDistanceNm = 900.0;
// Slightly less than the nautical miles of one degree of latitude on any
// meridian, so the bound never excludes a stand that is in reach.
constexpr double kNmPerDegreeLatitude = 59.9;
constexpr double kGrownStandMarginNm = 1.0 / kMetersPerNauticalMile;  // a grown stand: half span less this
constexpr double kSmallAircraftHalfSpanNm = static_cast<double>(17.8f) / kMetersPerNauticalMile;
constexpr double kSmallSizeStepNm = 14.0 / kMetersPerNauticalMile;
constexpr double kLargeSizeStepNm = 21.0 / kMetersPerNauticalMile;

// What gf_nearestStandName may read on any thread.
struct StandPoint {
    std::string name;
    LatLon position;
};
struct NearestStandCache {
    LatLon position{0.0, 0.0};
    std::string name;
};
// One mutex covers both, so the cached name cannot come from an older snapshot than the one beside
// it.
std::mutex g_standSnapshotMutex;
std::vector<StandPoint> g_standSnapshot;  // guarded by g_standSnapshotMutex
NearestStandCache g_nearestStandCache;    // guarded by g_standSnapshotMutex

// A stand 1.5 m smaller than the half span still fits, one 2 m smaller does not.
bool lf_fits(const Stand& stand, const AircraftData& ac) { return ac.halfSpan - stand.radius <= kStandFitToleranceNm; }

double lf_sizeStep(const AircraftData& ac)
{
    return ac.halfSpan <= kSmallAircraftHalfSpanNm ? kSmallSizeStepNm : kLargeSizeStepNm;
}

// Size steps the stand is larger than the aircraft (the fitting passes).
int lf_stepDifference(const Stand& stand, const AircraftData& ac)
{
    // For a fitting stand this is never negative: at the full 1.8 m shortfall, -1.8 / 14 = -0.13
    // rounds to 0. A half span of 17 m on a radius of 30 m gives 13 / 14 = 0.93, so 1.
    return static_cast<int>(std::lround((stand.radius - ac.halfSpan) / lf_sizeStep(ac)));
}

// Size steps between stand and aircraft, either way (the fallback passes).
int lf_absoluteStepDifference(const Stand& stand, const AircraftData& ac)
{
    // With a half span of 30 m and a radius of 19 m, 11 / 21 = 0.52 gives 1; a stand 11 m too
    // large ranks the same.
    return static_cast<int>(std::lround(std::fabs(ac.halfSpan - stand.radius) / lf_sizeStep(ac)));
}

// An empty callsign scores 0 even where airline and type match, because hasRealUse refuses it
// first.
int lf_score(const Stand& stand, const AircraftData& ac)
{
    return stand.hasRealUse(ac.callsign, static_cast<const AirlineModel&>(ac)) ? 1 : 0;
}

// One pass over the stands: every stand taken by the condition, free at t
// when asked, is appended with its difference and score.
template <typename Take, typename Difference>
void lf_collectPass(WeekTime t, const AircraftData& ac, bool freeTest, std::vector<StandCandidate>& out, Take take,
                    Difference difference)
{
    for (const Stand& stand : g_stands) {
        if (!take(stand)) continue;
        // Free here means without a learned use at t. The occupied flag, which gf_findFreeStand
        // tests, is not looked at.
        if (freeTest && !stand.isFreeAt(t)) continue;
        out.push_back(StandCandidate{stand.name, difference(stand, ac), lf_score(stand, ac)});
    }
}

bool lf_breaksHelipadRule(const Stand& stand, const AircraftData& ac)
{
    return stand.heli != (ac.category == kCategoryRotorcraft);
}

} // namespace

WeekTime gf_nextHalfHour(WeekTime t)
{
    if (t.slot < kSlotsPerDay - 1) return {t.day, t.slot + 1};
    return {t.day >= 7 ? 1 : t.day + 1, 0};
}

WeekTime gf_previousHalfHour(WeekTime t)
{
    if (t.slot > 0) return {t.day, t.slot - 1};
    return {t.day <= 1 ? 7 : t.day - 1, kSlotsPerDay - 1};
}

std::vector<Stand>::iterator gf_findStandByName(const std::string& name)
{
    return std::find_if(g_stands.begin(), g_stands.end(), [&](const Stand& s) { return s.name == name; });
}

void gf_publishStandSnapshot()
{
    std::vector<StandPoint> points;
    points.reserve(g_stands.size());
    for (const Stand& stand : g_stands) points.push_back({stand.name, {stand.lat, stand.lon}});
    // The list is built before the lock is taken, so a reader on another thread waits only for the
    // exchange.
    const std::lock_guard lock(g_standSnapshotMutex);
    g_standSnapshot = std::move(points);
    // The cache is keyed by position alone; for an aircraft that has not moved it would go on
    // giving a name from the former list.
    g_nearestStandCache = {};
}

void gf_clearStands()
{
    g_stands.clear();
    // Without this, gf_nearestStandName would still name stands that are gone.
    gf_publishStandSnapshot();
}

std::string gf_nearestStandName(const LatLon& position)
{
    const std::lock_guard lock(g_standSnapshotMutex);
    if (g_standSnapshot.empty() || !g_userOnGround) return {};
    // An exact comparison suits an aircraft standing still; a changed position only costs a new
    // search. An empty name is cached too, so a place without a stand is not searched twice in a
    // row.
    if (position.lat == g_nearestStandCache.position.lat && position.lon == g_nearestStandCache.position.lon)
        return g_nearestStandCache.name;
    double best = kNoDistanceNm;
    std::string name;
    for (const StandPoint& stand : g_standSnapshot) {
        const double d = gf_distanceNm(position, stand.position);
        if (d <= kNearestStandNm && d < best) {
            best = d;
            name = stand.name;
        }
    }
    g_nearestStandCache = {position, name};
    return name;
}

std::vector<Stand>::iterator gf_findFreeStand(const LatLon& position, const AircraftData& ac, double maxNm,
                                              bool allowLearnedStand)
{
    auto best = g_stands.end();
    // Equals best while best is a too small stand, and is end otherwise; this decides after the
    // loop whether the stand is grown.
    auto small = g_stands.end();
    auto learned = g_stands.end();
    double bestDistance = kNoDistanceNm;
    double learnedDistance = kNoDistanceNm;
    bool allow = allowLearnedStand;
    // A stand farther north or south than both search radii is out of reach
    // whatever its longitude: no great-circle distance is needed for it.
    const double reachNm = std::max(maxNm, kLearnedStandNm);
    for (auto it = g_stands.begin(); it != g_stands.end(); ++it) {
        if (it->occupied) continue;
        if (std::fabs(it->lat - position.lat) * kNmPerDegreeLatitude > reachNm) continue;
        const double d = gf_distanceNm(position, {it->lat, it->lon});
        if (d <= maxNm && d < bestDistance) {
            // Distance decides between a fitting stand and a near small one: too small at 15 m
            // beats fitting at 30 m, in either list order. A too small stand beyond 20 m is passed
            // over without touching bestDistance, so a farther fitting one can still win.
            if (lf_fits(*it, ac)) {
                best = it;
                small = g_stands.end();
            } else if (d <= kSmallStandNm) {
                best = it;
                small = it;
            } else {
                continue;
            }
            bestDistance = d;
            allow = false;
        } else if (allow && d <= kLearnedStandNm && d < learnedDistance && lf_fits(*it, ac) && !ac.callsign.empty() &&
                   std::any_of(it->options.begin(), it->options.end(), [&](const StandOption& o) {
                       return o.isRealUseOf(ac.callsign, static_cast<const AirlineModel&>(ac));
                   })) {
            learned = it;
            learnedDistance = d;
        }
    }
    // A learned stand counts only when no stand was taken by position, even if it was found
    // earlier in the loop.
    auto result = best != g_stands.end() ? best : learned;
    // Tested on the winner alone, with no second search for the next nearest stand. It comes
    // before the growth, so a refused stand keeps its radius.
    if (result != g_stands.end() && lf_breaksHelipadRule(*result, ac)) return g_stands.end();
    if (result != g_stands.end() && result == small) {
        // A half span of 20 m on a radius of 15 m grows the stand to 19 m. The missing 1 m is
        // within the fit tolerance, so the next aircraft of that size fits without growing it
        // again.
        result->radiusChanged = true;
        result->radius = ac.halfSpan - kGrownStandMarginNm;
        gf_countStandUpdate();
    }
    return result;
}

void lf_collectStandCandidates(WeekTime t, bool nonRamp, const AircraftData& ac, std::vector<StandCandidate>& out)
{
    // With nonRamp true this takes stands off the ramp, with false those on it.
    const auto ordinary = [&](const Stand& s) { return !s.cargo && !s.heli && s.ramp != nonRamp; };
    lf_collectPass(t, ac, true, out, [&](const Stand& s) { return ordinary(s) && lf_fits(s, ac); },
                   lf_stepDifference);
    if (out.empty()) lf_collectPass(t, ac, true, out, ordinary, lf_absoluteStepDifference);
}

void lf_collectCargoCandidates(WeekTime t, const AircraftData& ac, std::vector<StandCandidate>& out)
{
    const auto cargo = [](const Stand& s) { return s.cargo && !s.heli; };
    const auto notHeli = [](const Stand& s) { return !s.heli; };
    lf_collectPass(t, ac, true, out, [&](const Stand& s) { return cargo(s) && lf_fits(s, ac); }, lf_stepDifference);
    // Cargo use outranks size: a free cargo stand of the wrong size is taken before a fitting
    // stand of another kind is considered.
    if (out.empty()) lf_collectPass(t, ac, true, out, cargo, lf_absoluteStepDifference);
    if (out.empty())
        lf_collectPass(t, ac, true, out, [&](const Stand& s) { return notHeli(s) && lf_fits(s, ac); },
                       lf_stepDifference);
    if (out.empty()) lf_collectPass(t, ac, true, out, notHeli, lf_absoluteStepDifference);
}

void lf_collectHeliCandidates(WeekTime t, const AircraftData& ac, std::vector<StandCandidate>& out)
{
    const auto helipad = [&](const Stand& s) { return s.heli && lf_fits(s, ac); };
    const auto ramp = [&](const Stand& s) { return s.ramp && lf_fits(s, ac); };
    lf_collectPass(t, ac, true, out, helipad, lf_stepDifference);
    if (out.empty()) lf_collectPass(t, ac, true, out, ramp, lf_stepDifference);
    // The last two passes give up the free test but not the size, so a helicopter can get a stand
    // that has a learned use at t.
    if (out.empty()) lf_collectPass(t, ac, false, out, helipad, lf_absoluteStepDifference);
    if (out.empty()) lf_collectPass(t, ac, false, out, ramp, lf_absoluteStepDifference);
}

std::vector<Stand>::iterator gf_chooseStand(WeekTime t, const AircraftData& ac, bool tryNextSlot)
{
    std::vector<StandCandidate> candidates;
    candidates.reserve(kReservedCandidates);
    // The order matters: a helicopter flagged as cargo is still sent to helipads, and a light
    // cargo aircraft to cargo stands.
    if (ac.category == kCategoryRotorcraft) {
        lf_collectHeliCandidates(t, ac, candidates);
    } else if (ac.cargo) {
        lf_collectCargoCandidates(t, ac, candidates);
    } else if (ac.category == kCategoryLight || ac.category == kCategoryBizJet || ac.airl == "PVT") {
        lf_collectStandCandidates(t, false, ac, candidates);
    } else {
        // Codes starting with K go off the ramp first, without drawing a number. Elsewhere a
        // remainder of 10 to 99 does so, about nine times in ten. The other kind is tried only
        // when the first gave nothing.
        const bool nonRamp =
            g_parkAirport.code.starts_with('K') ? true : gf_randomEngine()() % 100 >= 10;
        lf_collectStandCandidates(t, nonRamp, ac, candidates);
        if (candidates.empty()) lf_collectStandCandidates(t, !nonRamp, ac, candidates);
    }
    if (candidates.empty()) {
        // Passing false ends the recursion after one more try.
        if (tryNextSlot && g_stands.size() <= 10) return gf_chooseStand(gf_nextHalfHour(t), ac, false);
        return g_stands.end();
    }
    // Since the later of equals wins below, the shuffle makes that pick random. Without it, the
    // last equal stand in list order is chosen each time.
    if (candidates.size() >= 2 && RANDOM.value) std::shuffle(candidates.begin(), candidates.end(), gf_randomEngine());
    // The best by score, then by size; among equals the later one.
    const StandCandidate* best = &candidates.front();
    // A learned use outweighs any size: score 1 with difference 3 beats score 0 with difference 0.
    for (const StandCandidate& c : candidates)
        if (c.score > best->score || (c.score == best->score && c.sizeDifference <= best->sizeDifference)) best = &c;
    return gf_findStandByName(best->name);
}
