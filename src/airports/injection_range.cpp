// The injection radius (see injection_range.h).
#include "airports/injection_range.h"

#include <cmath>

#include "airports/park_airports.h"
#include "foundation/geometry.h"
#include "foundation/options.h"
#include "simlink/sim_link_state.h"
#include "records/traffic_filter.h"

namespace {

// Picks the radius from ground state, altitude and distance to the front park airport, in that
// order, and hands it to both gf_setRange and the LATERAL_RANGE option. The option receives a
// clamped value, while gf_setRange gets the chosen one.
constexpr int kGroundRangeNm = 10;
constexpr int kCruiseRangeNm = 100;
constexpr int kClimbRangeNm = 40;
constexpr double kNoParkAirportNm = 10000.0;

// From the user to the front entry of the park airport list (the nearest, or
// the destination); far away when the list is empty.
double lf_frontParkAirportDistanceNm() {
    LatLon front;
    {
        // The lock covers only the copy of the coordinates; the distance is worked out after its
        // release.
        const std::lock_guard lock(g_parkAirportsMutex);
        if (g_parkAirports.empty()) return kNoParkAirportNm;
        front = {g_parkAirports.front().lat, g_parkAirports.front().lon};
    }
    return gf_distanceNm({g_userAircraft.lat, g_userAircraft.lon}, front);
}

int lf_chooseRangeNm() {
    if (g_userOnGround) return kGroundRangeNm;
    const double altitude = g_userAircraft.altitude;
    if (altitude > AUTO_RANGE_ABOVE_HEIGHT.load()) return kCruiseRangeNm;
    if (altitude > AIRPORT_HEIGHT.load()) return kClimbRangeNm;
    const double d = lf_frontParkAirportDistanceNm();
    if (d <= 7.0) return kGroundRangeNm;
    // The margin of 3 joins the neighbouring steps: 7.1 gives 7 + 3 = 10, the ground range, and
    // 36.9 gives 37 + 3 = 40, the climb range.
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
    g_autoRange10Nm = AUTO_RANGE.load() && g_rangeNm.load() == kGroundRangeNm;
}

void gf_setLateralRange(int nm) {
    gf_setRange(nm);
    LATERAL_RANGE.store(LATERAL_RANGE.clamp(nm));
}
