// The stand search for static parked aircraft and the count of those parked
// (see static_parking.h).
#include <algorithm>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>
#include <gsl/narrow>

#include "aircraft/dbase_queries.h"
#include "airports/airport_file.h"
#include "parking/park_activation.h"
#include "parking/static_parking.h"
#include "foundation/geometry.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/random.h"
#include "foundation/strings.h"
#include "traffic/collision_rules.h"  // gf_standOfNumber
#include "traffic/removal_rules.h"
#include "status/main_window.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

namespace {

std::size_t lf_slot(int slot)
{
    if (slot < 0 || slot >= kSlotsPerDay) throw std::out_of_range("invalid bitset position");
    return static_cast<std::size_t>(slot);
}

// A static aircraft that stands (or is about to stand) on a neighbour of the
// stand is too close for a use of this type.
bool lf_neighbourClash(const Stand& stand, const std::string& type)
{
    for (const std::int32_t number : stand.adjacent) {
        const auto parked = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const ParkedAircraft& a) {
            return a.standId == static_cast<std::uint32_t>(number) &&
                   (a.simStatus == inSim || a.simStatus == createRequested);
        });
        if (parked == g_parkedAircraft.end()) continue;
        if (gf_distanceNm({parked->standLat, parked->standLon}, {stand.lat, stand.lon}) <
            gf_halfWingspanNm(parked->type) + gf_halfWingspanNm(type))
            return true;
    }
    return false;
}

// The seq of a use of the stand that a static aircraft on it already stands as.
std::optional<std::int32_t> lf_seqOfParkedUse(const Stand& stand)
{
    for (const ParkedAircraft& a : g_parkedAircraft) {
        if (a.standId != static_cast<std::uint32_t>(stand.number)) continue;
        for (const StandOption& o : stand.options)
            if ((gf_equalsWithStar(o.cs, a.callsign) || gf_equalsWithStar(o.cs2, a.callsign)) &&
                static_cast<const AirlineModel&>(a) == static_cast<const AirlineModel&>(o))
                return o.seq;
    }
    return std::nullopt;
}

bool lf_heard(const std::string& callsign)
{
    return !callsign.empty() && (g_heardCallsigns.contains(callsign) || g_heardCallsigns.contains(callsign + "_"));
}

// Only texts that say something compare: two empty registrations are no
// evidence of one aircraft.
bool lf_same(const std::string& a, const std::string& b) { return !a.empty() && a == b; }

// The same aircraft is queued already (in this calculation's queue or among
// the positions this pass found so far), flies live or stays parked live.
bool lf_usedElsewhere(const StandOption& o, const std::vector<StaticParking>& found)
{
    if (lf_heard(o.cs) || lf_heard(o.cs2)) return true;
    const auto taken = [&](const StaticParking& p) {
        return lf_same(p.reg, o.reg) || lf_same(p.cs, o.cs) || lf_same(p.cs, o.cs2);
    };
    if (std::any_of(g_staticParkingQueue.begin(), g_staticParkingQueue.end(), taken)) return true;
    if (std::any_of(found.begin(), found.end(), taken)) return true;
    return std::any_of(g_liveStayers.begin(), g_liveStayers.end(), [&](const auto& stayer) {
        return lf_same(stayer.callsign, o.cs) || lf_same(stayer.callsign, o.cs2);
    });
}

// Whether the aircraft of use o goes on using the stand in the half hour after now.
bool lf_continuesAfterNow(const Stand& stand, const StandOption& o, WeekTime now)
{
    if (now.slot + 1 < kSlotsPerDay) return o.hh.test(lf_slot(now.slot + 1));
    const int nextDay = now.day == 7 ? 1 : now.day + 1;
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const StandOption& u) {
        return !u.skippedByStaticSearch && u.day == nextDay &&
               static_cast<const AirlineModel&>(u) == static_cast<const AirlineModel&>(o) && u.hh.test(0);
    });
}

// One stand of the pass: its use that fits, unless the aircraft is taken elsewhere.
void lf_searchStand(Stand& stand, WeekTime now, WeekTime s, int real, int fitSlots,
                    std::vector<StaticParking>& found)
{
    if (stand.heli && !HELICOPTERS.value) return;
    if (stand.blockedByNeighbour) return;
    std::vector<std::int32_t> ids;
    for (const StandOption& o : stand.options) {
        if (o.skippedByStaticSearch || o.real != real) continue;
        if (!WEEK.value && o.day != s.day) continue;
        if (!o.hh.test(lf_slot(s.slot))) continue;
        if (lf_neighbourClash(stand, o.type)) continue;
        ids.push_back(o.seq);
    }
    if (ids.empty()) return;
    if (ids.size() >= 2 && RANDOM.value) {
        if (const std::optional<std::int32_t> parked = lf_seqOfParkedUse(stand))
            ids.front() = *parked;
        else
            std::shuffle(ids.begin(), ids.end(), gf_randomEngine());
    }
    const auto o = std::find_if(stand.options.begin(), stand.options.end(),
                                [&](const StandOption& x) { return x.seq == ids.front(); });
    if (o == stand.options.end()) return;
    if (lf_usedElsewhere(*o, found)) {
        o->skippedByStaticSearch = true;
        return;
    }
    const bool useCs = o->cs2.empty() || lf_continuesAfterNow(stand, *o, now);
    found.push_back(StaticParking{stand.number, fitSlots, static_cast<const AirlineModel&>(*o), o->cs, o->cs2, o->reg,
                                  useCs});
    stand.takeForStatic();
}

} // namespace

void Stand::takeForStatic()
{
    staticTaken = true;
    for (const std::int32_t n : adjacent)
        if (Stand* neighbour = gf_standOfNumber(n)) neighbour->blockedByNeighbour = true;
}

WeekTime gf_weekTimeBefore(WeekTime t, int halfHours)
{
    t.slot -= halfHours;
    while (t.slot < 0) {
        t.slot += kSlotsPerDay;
        t.day = t.day <= 1 ? 7 : t.day - 1;
    }
    return t;
}

void lf_searchStands(WeekTime now, int real, int fitSlots, std::vector<StaticParking>& found)
{
    const WeekTime s = gf_weekTimeBefore(now, fitSlots);
    for (Stand& stand : g_stands) {
        if (stand.reserved || stand.staticTaken) continue;
        try {
            lf_searchStand(stand, now, s, real, fitSlots, found);
        } catch (const std::exception& e) {
            gf_logError(fmt::format("exception in lf_searchStands, day: {}, offset {}: {}", now.text(), fitSlots,
                                    e.what()));
            return;
        }
    }
}

bool lf_parkedStaticFit(const ParkedAircraft& aircraft, WeekTime now, int* fitSum)
{
    if (aircraft.simStatus != inSim && aircraft.simStatus != removing) return false;
    if (fitSum != nullptr) {
        const WeekTime& p = aircraft.parkedAt;
        if (!gf_weekTimeEarlier(now, p)) *fitSum += gf_weekTimeDistance(p, now);
    }
    return true;
}

int gf_countParkedStatic(bool updateAverageFit)
{
    const WeekTime now = gf_weekTime();
    int sum = 0;
    std::size_t count = 0;
    for (const ParkedAircraft& a : g_parkedAircraft)
        if (lf_parkedStaticFit(a, now, updateAverageFit ? &sum : nullptr)) ++count;
    const int n = gsl::narrow<int>(count);
    if (updateAverageFit && !WEEK.value) {
        const float average = n == 0 ? 0.0f : static_cast<float>(sum) / static_cast<float>(2 * n) + 0.5f;
        if (g_mainWindow.averageFitStatic.exchange(average) != average) gf_repaint(kParkingBand);
    }
    return n;
}
