#pragma once
// Helpers shared by the motion units of the live aircraft (reported path,
// motion along it, ground and airborne phases). Main-loop thread only.
#include <chrono>
#include <cmath>
#include <cstdint>

#include "foundation/geometry.h"
#include "records/aircraft_records.h"

namespace motion {

inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kFeetPerNm = 6076.11549;
inline constexpr double kTicksPerHour = 360000.0;
inline constexpr uint32_t kRotorcraft = 5;
inline constexpr int32_t kLeastSegmentTicks = 25;

inline LatLon at(const Waypoint& w) { return {w.lat, w.lon}; }
inline LatLon at(const SimPosition& p) { return {p.lat, p.lon}; }
inline bool samePosition(const Waypoint& a, const Waypoint& b) { return a.lat == b.lat && a.lon == b.lon; }

// a - r folded into (-pi, pi].
inline double signedDifference(double a, double r) {
    double d = std::remainder(a - r, kTwoPi);  // [-pi, pi]
    if (d <= -kPi) d += kTwoPi;
    return d;
}
// An angle folded into [0, 2 pi].
inline double foldHeading(double h) {
    if (h > kTwoPi) h -= kTwoPi;
    if (h < 0.0) h += kTwoPi;
    if (h > kTwoPi || h < 0.0) h = std::fmod(std::fmod(h, kTwoPi) + kTwoPi, kTwoPi);
    return h;
}
inline double degrees(double rad) { return rad * kRadToDeg; }
inline double radians(double deg) { return deg * kDegToRad; }

// Both margins after a report arrived again.
inline void resetMargins(LiveAircraft& a) {
    a.holdCounter = 0;
    a.earlyMargin = 3000;
    a.lateMargin = a.takeOffStarted ? 5000 : 3000;
}
inline void setMargins(LiveAircraft& a) {
    a.earlyMargin = 3000;
    a.lateMargin = a.takeOffStarted ? 5000 : 3000;
}
// Each margin above 1000 ticks lowered by 100, not below 1000.
inline void decayMargins(LiveAircraft& a) {
    if (a.earlyMargin > 1000) a.earlyMargin = std::max(1000, a.earlyMargin - 100);
    if (a.lateMargin > 1000) a.lateMargin = std::max(1000, a.lateMargin - 100);
}
inline void clearHoldWatch(LiveAircraft& a) {
    if (a.holdWatch) {
        a.holdWatch = false;
        a.holdStartTick = 0;
    }
}
inline void clearStand(LiveAircraft& a) {
    a.standLat = 0.0;
    a.standLon = 0.0;
    a.standHeading = 0.0;
    a.standId = 0;
    a.cargoStand = false;
}

inline int64_t steadyNow100ns() {
    using namespace std::chrono;
    return duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(steady_clock::now().time_since_epoch()).count();
}

// Ticks for a distance at a speed, rounded; at least 25.
inline int32_t segmentTicks(double distanceNm, double knots) {
    const double t = std::round(distanceNm * kTicksPerHour / knots);
    if (!std::isfinite(t) || t > 1e9) return 1000000000;
    return std::max<int32_t>(kLeastSegmentTicks, static_cast<int32_t>(t));
}

// The per-category values of the airborne phases.
struct CategoryFlight {
    double takeOffSpeed;   // knots
    double bankLimit;      // radians
    double bankRate;       // radians per tick
    double pitchRateLimit; // radians per tick
};
// Throws std::out_of_range for a category outside 0..5.
const CategoryFlight& categoryFlight(uint32_t category);

// Categories 0, 4 and 5 may be switched off by their options.
bool categoryOn(uint32_t category);

}  // namespace motion
