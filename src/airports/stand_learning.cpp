// Stand learning from live traffic (see stand_learning.h).
#include "airports/stand_learning.h"

#include <algorithm>

#include <fmt/format.h>

#include "airports/park_airports.h"
#include "airports/stand_choice.h"
#include "airports/world_airports.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "simlink/sim_link_state.h"
#include "records/traffic_filter.h"
#include "status/main_window.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

std::vector<SoftLearnSlot> g_softLearnSlots;
std::int32_t g_standUpdates = 0;
bool g_softLearningAllowed = false;

namespace {

constexpr int kLongestGap = 5;                   // half hours filled in between two sightings
constexpr double kSoftLearningRangeNm = 5.0;     // [nm] around the park airport
constexpr double kSoftLearningCeilingFt = 2500;  // [ft] above ground, for an aircraft seen airborne
constexpr double kStandingStillKnots = 2.0;

int lf_nextDay(int day) { return day >= 7 ? 1 : day + 1; }

// How many half hours lie between the last sighting and t (1..5), or 0 when
// the gap is longer or runs backwards. crossesMidnight: t is on the next day.
int lf_gap(WeekTime last, WeekTime t, bool& crossesMidnight)
{
    // Set on every path, so the caller never reads a value left from an earlier call.
    crossesMidnight = false;
    if (last.day == t.day) {
        // Slots 10 and 13 give 3. The same slot or an earlier one gives 0, so nothing is filled.
        const int n = t.slot - last.slot;
        return n >= 1 && n <= kLongestGap ? n : 0;
    }
    if (lf_nextDay(last.day) == t.day) {
        // Last seen on day 1 at slot 46 and now on day 2 at slot 1: 1 + 48 - 46 = 3. Day 7 is
        // followed by day 1.
        const int n = t.slot + kSlotsPerDay - last.slot;
        crossesMidnight = n >= 1 && n <= kLongestGap;
        return crossesMidnight ? n : 0;
    }
    return 0;
}

// The one learning step of both kinds. The aircraft's use of t's day on the
// stand is found or made; t's slot is set in it; a gap of up to five half
// hours since the aircraft was last learned there is filled into the same
// use (also across midnight, so a registration never has two uses of one day).
// The visit entry is made or refreshed, and removed on leaving.
bool lf_learn(int standNumber, LiveAircraft& ac, bool fillGap, WeekTime t, bool leaving, int real)
{
    Stand* stand = gf_standNumbered(standNumber);
    if (stand == nullptr) return false;
    // Real and soft visits are kept apart, and so are the uses: the search below also compares
    // real, so a guess never extends a real use.
    auto& visits = real == 1 ? stand->realIds : stand->softIds;
    auto option = std::find_if(stand->options.begin(), stand->options.end(), [&](const StandOption& o) {
        return o.seq != 0 && o.day == t.day && o.reg == ac.reg && o.real == real;
    });
    // The early returns need this too: an aircraft that leaves must not keep a visit, even when
    // its half hour was already recorded.
    const auto forget = [&] {
        if (leaving) visits.erase(ac.hexid);
    };
    int seq = 0;
    if (option == stand->options.end()) {
        // addOption appends to the same vector and so invalidates option; from here on the use is
        // known by seq only.
        seq = stand->addOption(static_cast<const AirlineModel&>(ac), real, t, ac.callsign, ac.reg);
    } else {
        if (option->hh.test(static_cast<std::size_t>(t.slot))) {
            // The stand data stays the same, but the visit moves on to t, so that a later gap is
            // measured from the latest sighting.
            if (!leaving && option->status == 0) visits[ac.hexid] = StandVisit{t, option->seq};
            forget();
            return false;
        }
        // A use with a status other than 0 is not extended, and no second use is made for that
        // registration and day.
        if (option->status != 0) {
            forget();
            return false;
        }
        option->hh.set(static_cast<std::size_t>(t.slot));
        seq = option->seq;
    }
    // Looked up before the entry is overwritten below, because the filling needs the time and the
    // use number of the previous sighting.
    const auto visit = visits.find(ac.hexid);
    if (fillGap && visit != visits.end() && !(visit->second.time == t)) {
        bool crossesMidnight = false;
        const int gap = lf_gap(visit->second.time, t, crossesMidnight);
        // Across midnight two uses are involved: the visit's seq belongs to the previous day, seq
        // to t's day.
        if (gap > 0 && crossesMidnight)
            lf_fillAcrossMidnight(t, ac, seq, gap, standNumber, visit->second.seq);
        else if (gap > 0)
            lf_fillSameDay(t, ac, gap, standNumber, seq);
    }
    if (leaving)
        visits.erase(ac.hexid);
    else
        visits[ac.hexid] = StandVisit{t, seq};
    // Counted once for the whole step, however many half hours were filled.
    gf_countStandUpdate();
    return true;
}

} // namespace

void gf_countStandUpdate()
{
    ++g_standUpdates;
    if (g_mainWindow.standUpdatesShown != g_standUpdates) {
        g_mainWindow.standUpdatesShown = g_standUpdates;
        gf_repaint(kParkingBand);
    }
}

// Keeps one entry per hexid, which the single lookup in lf_softLearningDue and the single removal
// in gf_learnSoftOption rely on.
void gf_storeSoftLearnSlot(std::uint32_t hexid, int slot)
{
    const auto it = std::find_if(g_softLearnSlots.begin(), g_softLearnSlots.end(),
                                 [&](const SoftLearnSlot& s) { return s.hexid == hexid; });
    if (it != g_softLearnSlots.end())
        it->slot = slot;
    else
        g_softLearnSlots.push_back({hexid, slot});
}

void lf_fillSameDay(WeekTime t, const AircraftIdentity& ac, int span, int standNumber, int seq)
{
    Stand* stand = gf_standNumbered(standNumber);
    if (stand == nullptr) return;
    // Oldest first: a span of 3 at slot 13 writes 11 and 12, then 13. A span of 1 skips the loop.
    // The caller's gap ends at a slot of the same day, so the slot does not go below 0.
    for (int back = span - 1; back >= 1; --back)
        if (!stand->updateOption({t.day, t.slot - back}, seq, ac.callsign)) return;
    stand->updateOption(t, seq, ac.callsign);
}

void lf_fillAcrossMidnight(WeekTime t, const AircraftIdentity& ac, int newSeq, int span, int standNumber, int oldSeq)
{
    Stand* stand = gf_standNumbered(standNumber);
    if (stand == nullptr) return;
    for (int back = span - 1; back >= 1; --back) {
        const int slot = t.slot - back;
        const bool previousDay = slot < 0;
        // With t on day 2 at slot 1 and a span of 3, back 2 gives slot -1, which becomes day 1
        // slot 47 in oldSeq, and back 1 gives slot 0 of day 2 in newSeq.
        const WeekTime h = previousDay ? WeekTime{t.day <= 1 ? 7 : t.day - 1, slot + kSlotsPerDay} : WeekTime{t.day, slot};
        const bool filled = previousDay ? stand->updateOption(h, oldSeq, "") : stand->updateOption(h, newSeq, ac.callsign);
        if (!filled) return;
    }
}

bool gf_addRealOption(int standNumber, LiveAircraft& ac, bool fillGap, WeekTime t, bool leaving)
{
    try {
        // Real learning needs both the registration and the callsign; the soft kind below asks for
        // neither.
        if (g_stands.empty() || ac.reg.empty() || ac.callsign.empty()) return false;
        return lf_learn(standNumber, ac, fillGap, t, leaving, 1);
    } catch (const std::exception& e) {
        gf_logError(fmt::format("Add real option exception, hh_now: {}, {}", t.slot, e.what()));
        return false;
    }
}

bool lf_addSoftOption(int standNumber, LiveAircraft& ac, bool fillGap, WeekTime t)
{
    try {
        if (g_stands.empty()) return false;
        return lf_learn(standNumber, ac, fillGap, t, false, 0);
    } catch (const std::exception& e) {
        gf_logError(fmt::format("Add soft option exception, hh_now: {}, {}", t.slot, e.what()));
        return false;
    }
}

bool lf_softLearningDue(WeekTime t, std::uint32_t hexid)
{
    const auto it = std::find_if(g_softLearnSlots.begin(), g_softLearnSlots.end(),
                                 [&](const SoftLearnSlot& s) { return s.hexid == hexid; });
    // The modulo carries the count over midnight: from slot 47 to slot 1 is 2, not yet due, and to
    // slot 2 is 3, due. Only slots are compared, not days.
    if (it != g_softLearnSlots.end() && (t.slot - it->slot + kSlotsPerDay) % kSlotsPerDay <= 2) return false;
    // Stored before the attempt, so an attempt that finds no stand also starts the waiting time.
    gf_storeSoftLearnSlot(hexid, t.slot);
    return true;
}

void gf_learnSoftOption(LiveAircraft& ac, bool onGround)
{
    try {
        if (!LEARN_SOFT.value || !g_softLearningAllowed || g_parkAirport.code.empty()) return;
        if (gf_distanceNm({ac.position.lat, ac.position.lon}, g_parkAirport.position()) > kSoftLearningRangeNm) return;
        if (!onGround && ac.agl >= kSoftLearningCeilingFt) return;
        if (ac.standId != 0) return;
        const WeekTime t = gf_weekTime();
        // An aircraft already guessed onto a stand stays with it, without the waiting time and
        // without a new choice. After more than five half hours t is still learned there, only the
        // gap stays open.
        const auto known = std::find_if(g_stands.begin(), g_stands.end(),
                                        [&](const Stand& s) { return s.softIds.contains(ac.hexid); });
        if (known != g_stands.end() && !(known->softIds.at(ac.hexid).time == t) &&
            lf_addSoftOption(known->number, ac, true, t)) {
            gf_storeSoftLearnSlot(ac.hexid, t.slot);
            return;
        }
        if (!lf_softLearningDue(t, ac.hexid)) return;
        // A real use of this registration around now, on any stand, is better knowledge than a
        // guess, so none is made.
        const bool realUseNearNow = std::any_of(g_stands.begin(), g_stands.end(), [&](Stand& s) {
            return s.findRealUseNear(t, ac.reg) != s.options.end();
        });
        if (realUseNearNow) return;
        const auto chosen = gf_chooseStand(t, ac, true);
        if (chosen == g_stands.end()) return;
        if (!lf_addSoftOption(chosen->number, ac, false, t)) {
            // The attempt changed nothing, so its slot is taken back and the aircraft may be tried
            // again at once. The last entry fills the hole, which is fine as the order of the list
            // has no meaning.
            const auto it = std::find_if(g_softLearnSlots.begin(), g_softLearnSlots.end(),
                                         [&](const SoftLearnSlot& s) { return s.hexid == ac.hexid; });
            if (it != g_softLearnSlots.end()) {
                *it = g_softLearnSlots.back();
                g_softLearnSlots.pop_back();
            }
        }
    } catch (const std::exception& e) {
        gf_logError(fmt::format("Add soft option exception, hh_now: {}, {}", gf_halfHourSlot(), e.what()));
    }
}

void gf_updateReservedStand()
{
    if (!g_userOnGroundKnown) return;
    const UserAircraftData user = gf_lastUserAircraftSim();
    if (user.groundSpeed > kStandingStillKnots) return;
    // Empty when the user aircraft is not on the ground or no stand is within reach; the reserved
    // stand then stays as it is.
    const std::string name = gf_nearestStandName({user.lat, user.lon});
    if (name.empty()) return;
    gf_reserveStandAtFirstParkAirport(gf_parkAirportFilter().code, name);
}

void gf_connectAirports()
{
    LinkStandCalls calls;
    calls.nearestStandName = &gf_nearestStandName;
    calls.updateReservedStand = &gf_updateReservedStand;
    gf_setLinkStandCalls(calls);
}
