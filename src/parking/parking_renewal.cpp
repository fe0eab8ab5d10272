// The renewal of the static parked aircraft (see parking_renewal.h).
#include "parking/parking_renewal.h"

#include <algorithm>

#include <fmt/format.h>

#include "aircraft/dbase_queries.h"
#include "parking/park_activation.h"
#include "parking/static_parking.h"
#include "foundation/geometry.h"
#include "foundation/options.h"
#include "foundation/strings.h"
#include "traffic/collision_rules.h"  // gf_standOfNumber
#include "traffic/removal_rules.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "status/parking_controls.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

// Brings the static parked aircraft into line with the present half hour, in one pass driven by
// gf_parkingAdjustments. Live aircraft and statics still being created claim their stands first;
// then a search fills g_staticParkingQueue, possibly with positions on stands where a static
// aircraft already stands. lf_judgeStaticParked settles these conflicts aircraft by aircraft,
// through g_staticStayers, g_removeList and erasures from the queue. Stayers whose use ends become
// queue entries, the surplus is cut and the removals run last; the queue is left for
// gf_parkNextStatic. The steps are coupled through these shared lists, so their order matters.
std::vector<StaticStayer> g_staticStayers;
std::vector<RemoveEntry> g_removeList;

namespace {

// Both overloads narrow to the AirlineModel part, so a parked aircraft and a learned use compare
// by model alone, without callsign, stand or times.
const AirlineModel& lf_model(const ParkedAircraft& a) { return static_cast<const AirlineModel&>(a); }
const AirlineModel& lf_model(const StandOption& o) { return static_cast<const AirlineModel&>(o); }

void lf_stays(const ParkedAircraft& a)
{
    lf_addStaticStayer(a.callsign, a.cs, a.cs2, a.reg, lf_model(a), a.parkedAt, static_cast<std::int32_t>(a.standId),
                       false);
}

// Only notes the removal: the aircraft stays in g_parkedAircraft, which the caller is iterating
// over, until the end of gf_parkingAdjustments.
void lf_goes(const ParkedAircraft& a) { g_removeList.push_back({a.callsign, static_cast<std::int32_t>(a.standId)}); }

// The newer of the aircraft and a queued position wins the stand: the
// aircraft goes when it was parked before the position's use began, else it
// stays and the position is dropped.
void lf_newerWins(const ParkedAircraft& a, std::vector<StaticParking>::iterator position, WeekTime now)
{
    // fitSlots counts back from now to the start of the use. At slot 20 with fitSlots 4 the use
    // began at slot 16: an aircraft parked at slot 10 goes and the position stays queued, one
    // parked at slot 18 stays.
    if (gf_weekTimeEarlier(a.parkedAt, gf_weekTimeBefore(now, position->fitSlots))) {
        lf_goes(a);
        return;
    }
    lf_stays(a);
    // The erase invalidates iterators into the queue, so the callers return without touching
    // theirs again.
    g_staticParkingQueue.erase(position);
}

// The aircraft's learned use of its stand still fits: within the fit F
// reached by the search, today and, when the window reaches back past
// midnight, yesterday evening.
bool lf_useStillFits(const Stand& stand, const ParkedAircraft& a, WeekTime now)
{
    // The soft fit is -1 when no soft search followed the real one, so the maximum then yields the
    // real fit. The cap keeps the window shorter than one day, which lets it touch yesterday at
    // most.
    const int fit = std::min(std::max(g_realFitReached, g_softFitReached), kSlotsPerDay - 1);
    int previousDay = -1;
    for (const StandOption& u : stand.options) {
        if (u.day != now.day || lf_model(u) != lf_model(a)) continue;
        if (u.testRange(now.slot, fit, previousDay)) return true;
    }
    // The window of yesterday follows from now and the fit alone, whether or
    // not a use of today was tested.
    if (fit <= now.slot) return false;
    // What is left of the window before midnight: at slot 3 with fit 10 it is 7, tested backwards
    // from yesterday's last slot. A fit equal to the slot reaches just to slot 0 of today and has
    // returned above.
    previousDay = std::min(fit - now.slot, kSlotsPerDay - 2);
    // Days run from 1 to 7, so the day before 1 is 7.
    const int yesterday = now.day <= 1 ? 7 : now.day - 1;
    int ignored = -1;
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const StandOption& u) {
        return u.day == yesterday && lf_model(u) == lf_model(a) &&
               u.testRange(kSlotsPerDay - 1, previousDay, ignored);
    });
}

// Removes the first live aircraft on the stand (a live stayer dropped for the surplus).
void lf_removeLiveOnStand(std::int32_t standNumber)
{
    for (LiveAircraft& a : g_liveAircraft)
        if (a.standId == static_cast<std::uint32_t>(standNumber)) {
            a.removeAircraft();
            return;
        }
}

void lf_takeStand(std::int32_t standNumber)
{
    // The stand has to be marked before lf_findStaticPositions runs, since the search measures its
    // progress by the stands taken. An unknown number changes nothing.
    for (Stand& s : g_stands)
        if (s.number == standNumber) {
            s.takeForStatic();
            return;
        }
}

} // namespace

void lf_addStaticStayer(const std::string& callsign, const std::string& cs, const std::string& cs2,
                        const std::string& reg, const AirlineModel& model, WeekTime parkedAt,
                        std::int32_t standNumber, bool renew)
{
    g_staticStayers.push_back(StaticStayer{callsign, cs, cs2, reg, model, parkedAt, standNumber, renew});
}

// Each aircraft in the simulator ends up as either a stayer or a removal, by the first rule that
// applies: callsign heard live, position queued for its own stand, stand gone, overlapping
// position next door, and last whether its learned use still fits.
void lf_judgeStaticParked(const ParkedAircraft& a, WeekTime now)
{
    // Aircraft still being created were counted and given their stands earlier, and those being
    // removed need no verdict.
    if (a.simStatus != inSim) return;
    // Empty callsigns are left out of the lookup because they identify no flight.
    if ((!a.cs.empty() && g_heardCallsigns.contains(a.cs)) || (!a.cs2.empty() && g_heardCallsigns.contains(a.cs2))) {
        lf_goes(a);  // it flies live now
        return;
    }
    const std::int32_t standNumber = static_cast<std::int32_t>(a.standId);
    const auto onStand = std::find_if(g_staticParkingQueue.begin(), g_staticParkingQueue.end(),
                                      [&](const StaticParking& p) { return p.standNumber == standNumber; });
    if (onStand != g_staticParkingQueue.end()) {
        // The parked callsign carries the static mark '*', which the queued cs and cs2 may lack,
        // so a plain comparison would miss the match.
        if (onStand->model == lf_model(a) &&
            (gf_equalsWithStar(onStand->cs, a.callsign) || gf_equalsWithStar(onStand->cs2, a.callsign))) {
            lf_stays(a);  // the position found is the aircraft itself
            // Left in the queue, the position would be created a second time on the occupied stand
            // and would count twice towards the wanted number.
            g_staticParkingQueue.erase(onStand);
        } else {
            lf_newerWins(a, onStand, now);
        }
        return;
    }
    const Stand* stand = gf_standOfNumber(standNumber);
    if (stand == nullptr) {
        lf_goes(a);
        return;
    }
    // The first adjacent stand with an overlapping position decides; lf_judgeAdjacentNewPosition
    // has then already recorded the verdict, so nothing may be added after it.
    const double h = gf_halfWingspanNm(a.type);
    for (const std::int32_t m : stand->adjacent)
        if (lf_judgeAdjacentNewPosition(m, a, h, now)) return;
    if (lf_useStillFits(*stand, a, now))
        lf_stays(a);
    else
        lf_goes(a);
}

bool lf_judgeAdjacentNewPosition(std::int32_t m, const ParkedAircraft& a, double h, WeekTime now)
{
    // Two aircraft overlap when their half spans add up to more than the distance between the
    // stands: 0.010 and 0.012 NM overlap at 0.020 NM, but not at 0.022 NM, where they just touch.
    const auto q = std::find_if(g_staticParkingQueue.begin(), g_staticParkingQueue.end(), [&](const StaticParking& p) {
        if (p.standNumber != m) return false;
        const Stand* neighbour = gf_standOfNumber(m);
        return neighbour != nullptr && gf_halfWingspanNm(p.model.type) + h >
                                           gf_distanceNm({a.standLat, a.standLon}, {neighbour->lat, neighbour->lon});
    });
    if (q == g_staticParkingQueue.end()) return false;
    lf_newerWins(a, q, now);
    return true;
}

bool lf_rotateStayer(StaticStayer& stayer, const StandOption& u, const Stand& stand, WeekTime now)
{
    // Works on a copy, because the stayer's own callsign must keep its '*' for the removal entry.
    std::string c = stayer.callsign;
    if (!c.empty() && c.back() == '*') c.pop_back();
    if (u.seq <= 0 || u.day != now.day || u.cs != c || lf_model(u) != stayer.model) return false;
    // Within the day the use ends when the next half hour is not set in hh: at slot 20, bit 21
    // decides.
    if (now.slot + 1 < kSlotsPerDay) {
        stayer.renew = !u.hh.test(static_cast<std::size_t>(now.slot + 1));
        return true;
    }
    const int nextDay = now.day == 7 ? 1 : now.day + 1;
    // In the day's last slot the next half hour belongs to another day's use. The stayer is
    // renewed unless some use of the same model on this stand covers slot 0 of the next day.
    stayer.renew = std::none_of(stand.options.begin(), stand.options.end(), [&](const StandOption& o) {
        return o.seq >= 1 && o.day == nextDay && lf_model(o) == stayer.model && o.hh.test(0);
    });
    return true;
}

void lf_rotateStayers(WeekTime now)
{
    for (StaticStayer& x : g_staticStayers) {
        // Without a cs2 there is no departure to change to, and a callsign that does not contain
        // cs is no longer the arrival's. The search is for a substring because of the appended
        // '*'.
        if (x.cs2.empty() || x.callsign.find(x.cs) == std::string::npos) continue;
        const Stand* stand = gf_standOfNumber(x.standNumber);
        if (stand == nullptr) continue;
        for (const StandOption& u : stand->options)
            if (lf_rotateStayer(x, u, *stand, now)) break;
    }
}

void lf_sortStayersNewestFirst()
{
    // Read once, so that every comparison measures from the same moment; a clock moving on during
    // the sort could make the order inconsistent. Ages run round the week: at day 1, slot 2, an
    // aircraft parked on day 7 at slot 46 is 4 half hours old.
    const WeekTime now = gf_weekTime();
    std::sort(g_staticStayers.begin(), g_staticStayers.end(), [&](const StaticStayer& a, const StaticStayer& b) {
        return gf_weekTimeAge(a.parkedAt, now) < gf_weekTimeAge(b.parkedAt, now);
    });
}

void gf_parkingAdjustments()
{
    // 1. - 4. The time, the heard callsigns, the stands free of the last search.
    const WeekTime now = lf_logWeekTimeNow();
    lf_takeHeardCallsigns();
    gf_disableParkingControls();
    g_mainWindow.staticsPlaced = false;
    gf_repaint(kParkingBand);
    g_removeList.clear();
    g_staticStayers.clear();
    g_liveStayers.clear();
    g_staticParkingQueue.clear();
    // Has to come before lf_markReservedStands, since it also wipes the reserved flags.
    lf_clearStaticMarks();
    lf_markReservedStands();
    const std::int64_t wanted = gf_wantedStaticCount();

    // 5. - 7. Live parked aircraft keep their stands (the longest parked go
    // when there are more than wanted); so do statics still being created.
    auto& liveStayers = g_liveStayers;
    gf_collectLiveStayers();
    // With 12 live aircraft and 10 wanted, o is 2. A wanted count of 0 skips this step and leaves
    // live aircraft to the surplus loop below.
    if (wanted > 0 && static_cast<std::int64_t>(liveStayers.size()) > wanted) {
        const std::int64_t o = static_cast<std::int64_t>(liveStayers.size()) - wanted;
        gf_showMessage(fmt::format("Parking adjustments: {} more live ac than wanted", o), true);
        gf_removeOldestLiveParked(o);
        // The list still names the aircraft just sent away, so it is built anew before stands are
        // claimed from it.
        liveStayers.clear();
        gf_collectLiveStayers();
    }
    for (const auto& stayer : liveStayers) lf_takeStand(stayer.standNumber);
    // These aircraft are not in the simulator yet and will not be judged below, so they are
    // carried as a separate count in both sums against wanted.
    std::int64_t creating = 0;
    for (const ParkedAircraft& a : g_parkedAircraft)
        if (a.simStatus == createRequested && a.standId != 0) {
            lf_takeStand(static_cast<std::int32_t>(a.standId));
            ++creating;
        }
    const std::int64_t already = static_cast<std::int64_t>(liveStayers.size()) + creating;
    // Statics already in the simulator are neither counted nor given their stands here; the search
    // may propose their stands again, and the judging afterwards decides between old and new.
    if (wanted > already) lf_findStaticPositions(now, wanted, static_cast<int>(already));

    // 8. - 10. Each static aircraft stays or goes; arrivals that end now give
    // way to their departures.
    for (const ParkedAircraft& a : g_parkedAircraft) lf_judgeStaticParked(a, now);
    lf_sortStayersNewestFirst();
    lf_rotateStayers(now);
    // The departure is queued with the false flag that makes lf_staticCallsign use cs2 instead of
    // cs, while the arrival on the same stand is listed for removal.
    for (const StaticStayer& x : g_staticStayers) {
        if (!x.renew) continue;
        // The departure keeps the time its aircraft has stood on the stand.
        g_staticParkingQueue.push_back(
            {x.standNumber, gf_weekTimeDistance(x.parkedAt, now), x.model, x.cs, x.cs2, x.reg, false});
        g_removeList.push_back({x.callsign, x.standNumber});
    }
    // Their queue entries represent them from here on; kept as stayers too, they would be counted
    // twice.
    std::erase_if(g_staticStayers, [](const StaticStayer& x) { return x.renew; });

    // 11. - 13. No more than wanted: new positions first, then the oldest
    // static stayers, then the longest parked live aircraft.
    std::sort(g_staticParkingQueue.begin(), g_staticParkingQueue.end(),
              [](const StaticParking& a, const StaticParking& b) { return a.fitSlots < b.fitSlots; });
    // The sort above put the longest fitSlots at the back, where the cut begins. With 14 queued, 5
    // live, 8 stayers, 1 being created and 25 wanted, e is 3 and the last three queue entries go.
    std::int64_t e = static_cast<std::int64_t>(g_staticParkingQueue.size() + liveStayers.size() +
                                               g_staticStayers.size()) +
                     creating - wanted;
    while (e > 0) {
        if (!g_staticParkingQueue.empty()) {
            g_staticParkingQueue.pop_back();
        } else if (!g_staticStayers.empty()) {
            // The stayers are sorted newest first, so the back is the oldest.
            g_removeList.push_back({g_staticStayers.back().callsign, g_staticStayers.back().standNumber});
            g_staticStayers.pop_back();
        } else if (!INITIAL_LOAD_ONLY.value && !liveStayers.empty()) {
            lf_removeLiveOnStand(liveStayers.back().standNumber);
            liveStayers.pop_back();
        } else {
            // What remains may not be removed: aircraft still being created, or live ones while
            // INITIAL_LOAD_ONLY is set.
            break;
        }
        --e;
    }
    // Turned round because gf_parkNextStatic takes from the back: the positions with the smallest
    // fitSlots are created first.
    std::sort(g_staticParkingQueue.begin(), g_staticParkingQueue.end(),
              [](const StaticParking& a, const StaticParking& b) { return a.fitSlots > b.fitSlots; });

    // 14. - 16.
    gf_showMessage(fmt::format("Parking adjustments: {} to be removed, {} to be added\n", g_removeList.size(),
                               g_staticParkingQueue.size()),
                   true);
    while (!g_removeList.empty()) {
        const std::int32_t standNumber = g_removeList.back().standNumber;
        g_removeList.pop_back();
        // The stand alone identifies the aircraft. The status test passes over one that is only
        // requested for the same stand, and the loop ends at the first match.
        for (ParkedAircraft& a : g_parkedAircraft)
            if (a.standId == static_cast<std::uint32_t>(standNumber) &&
                (a.simStatus == inSim || a.simStatus == removing)) {
                a.removeAircraft();
                break;
            }
    }
    if (!g_staticParkingQueue.empty()) gf_disableParkingControls();
}
