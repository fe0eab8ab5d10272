// The injection radius (see injection_range.h).
#include "traffic/injection_range.h"

#include <cmath>

#include "airports/pending_airports.h"
#include "foundation/geometry.h"
#include "foundation/options.h"
#include "simlink/sim_link_state.h"
#include "traffic/traffic_filter.h"

namespace {

// Chooses the injection radius from the user's height and distance to the park airport, then
// applies it as the active range and, clamped, as the stored option.
constexpr int kGroundRangeNm = 10;
constexpr int kCruiseRangeNm = 100;
constexpr int kClimbRangeNm = 40;
constexpr double kNoParkAirportNm = 10000.0;

int lf_chooseRangeNm() {
    if (g_userOnGround) return kGroundRangeNm;
    const double altitude = g_userAircraft.altitude;
    if (altitude > AUTO_RANGE_ABOVE_HEIGHT.load()) return kCruiseRangeNm;
    if (altitude > AIRPORT_HEIGHT.load()) return kClimbRangeNm;
    const auto park = pending::parkAirportListFront();
    const double d = park ? gf_distanceNm({g_userAircraft.lat, g_userAircraft.lon}, *park) : kNoParkAirportNm;
    if (d <= 7.0) return kGroundRangeNm;
    // Rounding plus 3 joins the fixed ranges without a jump: just above 7 nm gives 10, 20.4 gives
    // 23 and just below 37 gives 40. Without a park airport the distance of 10000 leads to 40.
    if (d < 37.0) return static_cast<int>(std::lround(d)) + 3;
    return kClimbRangeNm;
}

}  // namespace

void gf_autoRange() {
    const int remembered = LATERAL_RANGE.load();
    const int n = lf_chooseRangeNm();
    LATERAL_RANGE.store(LATERAL_RANGE.clamp(n));
    gf_setRange(n);
    if (LATERAL_RANGE.load() != remembered) LATERAL_RANGE.showValue();
    // Read after gf_setRange, so that the flag reflects the range now in force.
    g_autoRange10Nm = AUTO_RANGE.load() && g_rangeNm.load() == kGroundRangeNm;
}

void gf_setLateralRange(int nm) {
    gf_setRange(nm);
    LATERAL_RANGE.store(LATERAL_RANGE.clamp(nm));
}
