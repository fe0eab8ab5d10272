// The limits on parked and live aircraft: the parked live count with its
// average, the renewal's live stayers with the aging of parked live aircraft,
// the window's maxPark, the longest parked live aircraft, and MAX_LIVE with the
// farthest live aircraft (see removal_rules.h). Main-loop thread.
#include <algorithm>
#include <numeric>

#include <fmt/format.h>
#include <gsl/narrow>

#include "airports/airport_file.h"
#include "foundation/geometry.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/week_time.h"
#include "platform/window_shell.h"
#include "simlink/sim_link_state.h"
#include "traffic/motion_internal.h"
#include "traffic/removal_rules.h"
#include "status/main_window.h"
#include "status/window_layout.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // parkedSince counts 100 ns steps
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kAgingMinutes = 90;
constexpr std::int64_t kHeavyAgingMinutes = 180;
constexpr std::uint32_t kHeavy = 3;
constexpr double kFartherNm = 0.1;

bool lf_parkedInSim(const LiveAircraft& a) { return a.state == parked && a.simStatus == inSim; }

int lf_countParkedInSim() {
    return gsl::narrow<int>(std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(), lf_parkedInSim));
}

std::string lf_standText(std::uint32_t standId) { return gf_standNameText(static_cast<int>(standId)); }

// Whole seconds parked.
std::int64_t lf_parkedSeconds(const LiveAircraft& a, std::int64_t now) { return (now - a.parkedSince) / kTicksPerSecond; }

}  // namespace

// With updateAverage it also stores half the mean week-time distance since parking, plus 0.5:
// distances of 10 and 20 give 30 / 4 + 0.5 = 8. A count of zero stores 0 instead of dividing by
// it.
int gf_countParkedLive(bool updateAverage) {
    int n = 0;
    std::int64_t slots = 0;
    const WeekTime now = updateAverage ? gf_weekTime() : WeekTime{};
    for (const LiveAircraft& a : g_liveAircraft) {
        if (!lf_parkedInSim(a)) continue;
        ++n;
        if (updateAverage) slots += gf_weekTimeDistance(a.parkedAt, now);
    }
    if (updateAverage) {
        const float average = n == 0 ? 0.0f : static_cast<float>(static_cast<double>(slots) / (2.0 * n) + 0.5);
        // exchange() stores the average and returns the old one, so the band is redrawn only on a
        // change and once the window exists.
        if (g_mainWindow.averageParkedLive.exchange(average) != average && g_mainWindow.hwnd)
            shell::gf_shell().invalidate(kParkingBand);
    }
    return n;
}

// Appends to g_liveStayers without clearing it, then sorts the whole list by minutes, with
// aircraft that arrived at their stand counted as 0. removeAircraft() is called inside the loop,
// so it must not erase from g_liveAircraft.
void gf_collectLiveStayers() {
    const std::int64_t now = motion::steadyNow100ns();
    for (LiveAircraft& a : g_liveAircraft) {
        if (!lf_parkedInSim(a)) continue;
        if (a.arrivedAtStand) {
            g_liveStayers.push_back({a.callsign, static_cast<std::int32_t>(a.standId), 0});
            continue;
        }
        const std::int64_t minutes = (now - a.parkedSince) / kTicksPerMinute;
        const std::int64_t limit = a.category == kHeavy ? kHeavyAgingMinutes : kAgingMinutes;
        // Whole minutes are compared: at a limit of 90, 90 minutes 59 seconds still stays and 91
        // minutes goes. INITIAL_LOAD_ONLY turns the limit off.
        if (INITIAL_LOAD_ONLY.value || minutes <= limit)
            g_liveStayers.push_back({a.callsign, static_cast<std::int32_t>(a.standId),
                                     static_cast<std::int32_t>(std::clamp<std::int64_t>(minutes, 0, INT32_MAX))});
        else
            a.removeAircraft();  // parked too long without reports
    }
    std::stable_sort(g_liveStayers.begin(), g_liveStayers.end(),
                     [](const LiveStayer& x, const LiveStayer& y) { return x.minutes < y.minutes; });
}

// Removes at most one live and one static aircraft per call. Both tests use the live count taken
// at the start: with maxPark 10, extra 1, live 10 and 3 statics, 11 > 10 takes the longest parked
// live aircraft and 14 > 10 a static one.
void gf_enforceMaxPark(int extra) {
    const int live = lf_countParkedInSim();
    const int maxPark = g_mainWindow.maxPark.load();
    // maxPark 0 (or below) sets no limit.
    if (maxPark <= 0) return;
    if (!INITIAL_LOAD_ONLY.value && extra + live > maxPark) {
        const std::int64_t now = motion::steadyNow100ns();
        LiveAircraft* longest = nullptr;
        for (LiveAircraft& a : g_liveAircraft)
            if (lf_parkedInSim(a) && (!longest || lf_parkedSeconds(a, now) > lf_parkedSeconds(*longest, now)))
                longest = &a;
        if (longest) {
            gf_log(fmt::format("{:}: {:8} max park exceeded, removed", lf_standText(longest->standId),
                               longest->callsign));
            longest->removeAircraft();
        }
    }
    // Statics already being removed still count; if the one sorted last is among them, no other is
    // taken in its place.
    const int statics = gsl::narrow<int>(std::count_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
        [](const ParkedAircraft& p) { return p.simStatus == inSim || p.simStatus == removing; }));
    if (statics > 0 && extra + live + statics > maxPark) {
        lf_sortParkedNewestFirst(g_parkedAircraft);
        ParkedAircraft& earliest = g_parkedAircraft.back();
        if (earliest.simStatus == inSim) earliest.removeAircraft();
    }
}

// Pointers are ranked, not the table itself, so g_liveAircraft keeps its order; they stay valid
// only while removals leave its storage alone. Equal whole seconds keep table order.
void gf_removeOldestLiveParked(std::int64_t n) {
    if (n <= 0) return;
    const std::int64_t now = motion::steadyNow100ns();
    std::vector<LiveAircraft*> ranked;
    for (LiveAircraft& a : g_liveAircraft)
        if (lf_parkedInSim(a)) ranked.push_back(&a);
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(ranked.size())));
    std::stable_sort(ranked.begin(), ranked.end(), [&](const LiveAircraft* x, const LiveAircraft* y) {
        return lf_parkedSeconds(*x, now) > lf_parkedSeconds(*y, now);
    });
    for (std::size_t i = 0; i < count; ++i) {
        LiveAircraft& a = *ranked[i];
        gf_log(fmt::format("live parked {} at {} removed", a.description(), lf_standText(a.standId)));
        a.removeAircraft();
    }
}

// Returns true when no aircraft qualified and false after a removal. A later aircraft must be over
// 0.1 nm farther to replace the candidate: of 5.0, 5.05 and 5.2 nm in turn, 5.05 is passed over
// and 5.2 is taken.
bool lf_removeFarthestLive(double minNm) {
    const LatLon user{g_userAircraft.lat, g_userAircraft.lon};
    double farthest = minNm;
    LiveAircraft* candidate = nullptr;
    for (LiveAircraft& a : g_liveAircraft) {
        if (a.simStatus != inSim) continue;
        const double d = gf_distanceNm(user, {a.position.lat, a.position.lon});
        if (d > farthest + kFartherNm) {
            candidate = &a;
            farthest = d;
        }
    }
    if (!candidate) return true;
    candidate->removeAircraft();
    return false;
}

void gf_applyMaxLive() {
    if (MAX_LIVE.value == MAX_LIVE.defaultValue) return;
    const auto inSimCount = std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                          [](const LiveAircraft& a) { return a.simStatus == inSim; });
    // With 30 in the simulator and a limit of 25, up to five passes run. The minimum of -1 lets
    // even an aircraft at distance 0 qualify; each pass needs the last removal to have changed
    // simStatus, or it picks the same aircraft.
    for (auto k = inSimCount - MAX_LIVE.value; k > 0; --k)
        if (lf_removeFarthestLive(-1.0)) break;  // none left in the simulator
}
