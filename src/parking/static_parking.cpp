// The static parking calculation and its tables (see static_parking.h).
#include "parking/static_parking.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "airports/airport_file.h"
#include "parking/park_activation.h"
#include "airports/park_airports.h"
#include "parking/parking_renewal.h"
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/random.h"
#include "foundation/strings.h"
#include "simlink/sim_link_state.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_step.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "status/parking_controls.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

// Chooses the stands that get static aircraft and queues a position for each.
// lf_calculateStaticParking clears the tables and marks, asks gf_wantedStaticCount for the target
// and lets lf_findStaticPositions search real uses first, then soft ones if still short, with a
// fit that widens step by step. The result is trimmed and sorted so that the back of
// g_staticParkingQueue is the next to be created. The renewal drives the same search with stands
// already claimed, and gf_connectStaticParking hands the queue's operations to the code that runs
// them.
std::vector<StaticParking> g_staticParkingQueue;
int g_realFitReached = 0;
// -1 says that no soft search has followed the last real one; lf_useStillFits takes the larger of
// the two fits, so it then has no effect.
int g_softFitReached = -1;
// gf_parkNextStatic raises it before use and goes from 9999 back to 1, so 0 is not given out as an
// id.
int g_staticIdCounter = 0;

namespace {

std::int64_t lf_takenStands()
{
    return std::count_if(g_stands.begin(), g_stands.end(), [](const Stand& s) { return s.staticTaken; });
}

// Gives the end of the half hour: slot 20 becomes 10.5 and a fit of 0 becomes 0.5 hours.
std::string lf_hoursText(int halfHours) { return gf_floatText(static_cast<float>(halfHours * 0.5 + 0.5)); }

void lf_appendToQueue(std::vector<StaticParking>& found)
{
    g_staticParkingQueue.insert(g_staticParkingQueue.end(), std::make_move_iterator(found.begin()),
                                std::make_move_iterator(found.end()));
    // The moved-from entries have to go, because the caller passes the same vector to the next,
    // wider search.
    found.clear();
}

// The entries beyond wanted go from the queue's back; those of the pass's
// last fit first.
void lf_trimToWanted(std::vector<StaticParking>& found, std::int64_t wanted, int already)
{
    auto surplus = [&] { return static_cast<std::int64_t>(g_staticParkingQueue.size()) + already - wanted; };
    if (surplus() > 0 && !found.empty()) lf_shuffleAndTrim(surplus(), found);
    lf_appendToQueue(found);
    // The last fit's entries were appended last and so leave first: 15 queued, 2 already there and
    // 14 wanted drop 3.
    if (surplus() > 0) lf_dropLastStaticParkings(surplus());
}

void lf_setAverage(std::atomic<float>& average, float value)
{
    // exchange returns the former value, so the band is repainted only when the figure changes.
    if (average.exchange(value) != value) gf_repaint(kParkingBand);
}

// Ascending puts the longest fitSlots at the back, ready to be trimmed; descending puts the
// shortest there, ready to be created. Entries with equal fitSlots have no fixed order.
void lf_sortQueue(bool ascending)
{
    std::sort(g_staticParkingQueue.begin(), g_staticParkingQueue.end(),
              [ascending](const StaticParking& a, const StaticParking& b) {
                  return ascending ? a.fitSlots < b.fitSlots : a.fitSlots > b.fitSlots;
              });
}

} // namespace

// Also publishes the result to the main window, so a call updates the display as well as returning
// the count.
std::int64_t gf_wantedStaticCount()
{
    // A negative custom percentage means that none is set, and the normal setting applies.
    const std::int64_t p =
        CUSTOM_PARKING_PERCENTAGE.value >= 0 ? CUSTOM_PARKING_PERCENTAGE.value : parking_percentage.value;
    const std::int64_t n = static_cast<std::int64_t>(g_stands.size());
    std::int64_t wanted = 0;
    if (p <= 0)
        wanted = 0;  // 0 % parks none, also at the smallest airports
    else if (n <= 1 || (n <= 3 && p < 50))
        wanted = 1;
    else
        wanted = std::llround(static_cast<double>(p * n) / 100.0);
    std::int64_t percent = p;
    if (CUSTOM_MAX_PARK.value != CUSTOM_MAX_PARK.defaultValue) {
        // The custom maximum can only lower the count. The percentage shown is then worked out
        // again: 12 wanted of 40 stands, capped at 10, shows 25 %.
        wanted = std::min<std::int64_t>(wanted, CUSTOM_MAX_PARK.value);
        percent = n == 0 ? 0 : std::llround(static_cast<double>(wanted) * 100.0 / static_cast<double>(n));
    }
    g_mainWindow.maxParkPercent = static_cast<std::int32_t>(percent);
    g_mainWindow.maxPark = static_cast<std::int32_t>(wanted);
    gf_repaint(kParkingBand);
    return wanted;
}

// The callers keep this one reading for the whole calculation, so that a half hour ending
// meanwhile does not split it between two slots.
WeekTime lf_logWeekTimeNow()
{
    const WeekTime now = gf_weekTime();
    gf_log(fmt::format("\n{} (utc) It is day {} ({}), {} hours", gf_weekTimeHms(), now.day, gf_dayName(now.day),
                       lf_hoursText(now.slot)));
    return now;
}

void lf_markReservedStands()
{
    if (!g_activeReservedStand.empty())
        if (const auto stand = gf_findStandByName(g_activeReservedStand); stand != g_stands.end())
            stand->reserved = true;
    const UserAircraftData user = gf_lastUserAircraftSim();
    const std::string userStand = gf_nearestStandName({user.lat, user.lon});
    // The user's own stand is reserved as well, unless it is the one already marked above. A name
    // that matches no stand reserves nothing.
    if (!userStand.empty() && userStand != g_activeReservedStand)
        if (const auto stand = gf_findStandByName(userStand); stand != g_stands.end()) stand->reserved = true;
}

// Has to run before each new calculation: marks left from the last one would keep stands and uses
// out of the search. It clears reserved too, so reservations are set after it.
void lf_clearStaticMarks()
{
    for (Stand& stand : g_stands) {
        stand.staticTaken = false;
        stand.reserved = false;
        stand.blockedByNeighbour = false;
        for (StandOption& o : stand.options) o.skippedByStaticSearch = false;
    }
}

bool lf_searchStaticPositions(WeekTime now, bool real, std::int64_t wanted, std::vector<StaticParking>& found)
{
    // Stands taken earlier, by claimed aircraft or by the real pass, are subtracted later so that
    // k counts this pass alone.
    const std::int64_t before = lf_takenStands();
    std::int64_t taken = before;
    bool ok = false;
    int fit = 0;
    // Starts with the tightest fit and widens it by one half hour at a time, so close matches
    // claim their stands first.
    for (;; ++fit) {
        lf_searchStands(now, real ? 1 : 0, fit, found);
        taken = lf_takenStands();
        // On success the last fit's entries stay in found for lf_trimToWanted; on failure they
        // have all been moved to the queue and found is empty.
        if (taken >= wanted) {
            ok = true;
            break;
        }
        lf_appendToQueue(found);
        // Leaving here, before the increment, keeps fit at the last value searched, which is
        // recorded below.
        if (fit >= MAX_FIT.value) break;
    }
    if (real) {
        g_realFitReached = fit;
        // A soft fit from an earlier run would otherwise widen the window in lf_useStillFits.
        g_softFitReached = -1;
    } else {
        g_softFitReached = fit;
    }
    const std::int64_t k = taken - before;
    if (k > 0)
        gf_log(fmt::format("{} {} position{} found, Max fit={} hours{}{}", k, real ? "real" : "soft",
                           k > 1 ? "s" : "", lf_hoursText(MAX_FIT.value),
                           WEEK.value ? std::string(", week") : fmt::format(", day {}", now.day),
                           fmt::format(", hh:{} or {} hrs", now.slot, lf_hoursText(now.slot)) +
                               fmt::format(" fit: {} hour", lf_hoursText(fit))));
    g_mainWindow.staticsPlaced = !real && k > 0;
    gf_repaint(kParkingBand);
    return ok;
}

void lf_findStaticPositions(WeekTime now, std::int64_t wanted, int already)
{
    std::vector<StaticParking> found;
    if (lf_searchStaticPositions(now, true, wanted, found)) lf_trimToWanted(found, wanted, already);
    // Soft positions only fill what the real pass left open. When that pass reached the wanted
    // number, this test fails and the recorded soft fit stays -1.
    if (static_cast<std::int64_t>(g_staticParkingQueue.size()) + already < wanted &&
        (PARK_SOFT.value || PARK_FAKE.value))
        if (lf_searchStaticPositions(now, false, wanted, found)) lf_trimToWanted(found, wanted, already);
}

void lf_shuffleAndTrim(std::int64_t count, std::vector<StaticParking>& found)
{
    if (RANDOM.value) std::shuffle(found.begin(), found.end(), gf_randomEngine());
    // Stops at whichever runs out first, the count or the entries. Without RANDOM the entries
    // found last are the ones to go.
    for (; count > 0 && !found.empty(); --count) found.pop_back();
}

void lf_dropLastStaticParkings(std::int64_t count)
{
    for (; count > 0 && !g_staticParkingQueue.empty(); --count) g_staticParkingQueue.pop_back();
}

void lf_calculateStaticParking()
{
    const WeekTime now = lf_logWeekTimeNow();
    g_staticParkingQueue.clear();
    g_staticStayers.clear();
    g_liveStayers.clear();
    lf_setAverage(g_mainWindow.averageParkedLive, -1.0f);
    lf_setAverage(g_mainWindow.averageFitStatic, -1.0f);
    g_mainWindow.staticsPlaced = false;
    gf_repaint(kParkingBand);
    lf_takeHeardCallsigns();
    lf_clearStaticMarks();
    lf_markReservedStands();

    const int already = static_cast<int>(g_staticParkingQueue.size());
    const std::int64_t wanted = gf_wantedStaticCount();
    if (wanted > already) lf_findStaticPositions(now, wanted, already);
    // Longest fitSlots at the back, so the loop below drops the positions whose use began longest
    // ago.
    lf_sortQueue(true);
    while (static_cast<std::int64_t>(g_staticParkingQueue.size()) > wanted) g_staticParkingQueue.pop_back();

    const std::size_t n = g_staticParkingQueue.size();
    const std::int64_t percent =
        g_stands.empty() ? 0 : std::llround(static_cast<double>(n) * 100.0 / static_cast<double>(g_stands.size()));
    if (n == 0) {
        gf_log("no parking positions found");
        // With nothing queued no creation follows, so the controls are released here.
        gf_enableParkingControls();
        return;
    }
    gf_log(fmt::format("{} positions ({}% vs wanted {}%, with Max fit={} hours)\n", n, percent,
                       parking_percentage.value, lf_hoursText(MAX_FIT.value)));
    // Reverses the order after trimming, since creation takes from the back and should begin with
    // the shortest fitSlots.
    lf_sortQueue(false);
    gf_disableParkingControls();
    // After the greying out, which clears the message line.
    gf_showMessage("Making changes to airport parking parameters is disabled while static parking takes place ...",
                   false);
}

void gf_dropStaticParkingForStand(std::uint32_t standNumber)
{
    std::erase_if(g_staticParkingQueue,
                  [&](const StaticParking& p) { return p.standNumber == static_cast<std::int32_t>(standNumber); });
}

void gf_reserveParkingTables()
{
    // Room for the usual load, so that filling the tables does not reallocate; a larger airport
    // still makes them grow.
    g_staticStayers.reserve(kReservedStaticStayers);
    g_staticParkingQueue.reserve(kReservedStaticParkings);
    g_removeList.reserve(kReservedRemoveEntries);
}

void gf_resetParkingTables()
{
    g_staticParkingQueue.clear();
    g_removeList.clear();
    g_heardCallsigns.clear();
    g_newParkAirport = false;
    g_softLearningAllowed = false;
    // exchange clears the flag and tells whether it was set, so an idle reset causes no repaint.
    if (g_staticRenewalBusy.exchange(false)) gf_repaint(kOptionsBand);
}

void gf_connectStaticParking()
{
    StaticParkingSteps steps;
    steps.parkNext = [] {
        // gf_parkNextStatic takes the queue's back without testing for an empty queue, so the test
        // has to be made here.
        if (!g_staticParkingQueue.empty()) gf_parkNextStatic();
    };
    steps.dropForStand = &gf_dropStaticParkingForStand;
    steps.reserveTables = &gf_reserveParkingTables;
    steps.resetTables = &gf_resetParkingTables;
    gf_setStaticParkingSteps(steps);
}
