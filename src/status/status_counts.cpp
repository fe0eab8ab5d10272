/*
 * Recounts the aircraft for the status window and asks for a band's repaint only when a number
 * shown there has changed. The parked counts come from function pointers set from outside; without
 * them the live count is 0 and the static count falls back to a plain scan.
 */
#include "status/status_counts.h"

#include <algorithm>
#include <atomic>

#include <gsl/narrow>

#include "records/aircraft_records.h"
#include "status/main_window.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

namespace {

std::atomic<ParkedCounter> s_parkedLiveCounter{nullptr};
std::atomic<ParkedCounter> s_parkedStaticCounter{nullptr};

template <typename Vector, typename Pred>
int lf_count(const Vector& v, Pred pred)
{
    // gsl::narrow throws if the count does not fit an int.
    return gsl::narrow<int>(std::count_if(v.begin(), v.end(), pred));
}

}  // namespace

void gf_setParkedCounters(ParkedCounter parkedLive, ParkedCounter parkedStatic)
{
    s_parkedLiveCounter = parkedLive;
    s_parkedStaticCounter = parkedStatic;
}

int gf_countLiveFlying(const std::vector<LiveAircraft>& live)
{
    return lf_count(live, [](const LiveAircraft& a) { return a.simStatus == inSim && a.state != parked; });
}

int gf_countParkedStaticPlain(const std::vector<ParkedAircraft>& parked)
{
    return lf_count(parked, [](const ParkedAircraft& a) { return a.simStatus == inSim || a.simStatus == removing; });
}

void gf_updateStatusCounts()
{
    MainWindow& w = g_mainWindow;
    // Each pointer is loaded once, so the null test and the call below use the same value.
    const ParkedCounter liveCounter = s_parkedLiveCounter;
    const ParkedCounter staticCounter = s_parkedStaticCounter;

    const int p = liveCounter ? liveCounter(true) : 0;
    const int n = gf_countLiveFlying(g_liveAircraft);
    if (n != w.liveCount) {
        w.liveCount = n;
        gf_repaint(kStatusBand);
    }
    const int s = staticCounter ? staticCounter(true) : gf_countParkedStaticPlain(g_parkedAircraft);
    if (s != w.parkedStaticCount || p != w.parkedLiveCount) {
        w.parkedStaticCount = s;
        w.parkedLiveCount = p;
        gf_repaint(kParkingBand);
    }
}
