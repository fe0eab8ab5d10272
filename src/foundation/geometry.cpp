/*
 * Great-circle calculations on a sphere. Positions enter and leave in degrees, while bearings and
 * angle differences are in radians; each function converts on its own and keeps no state.
 */
#include "foundation/geometry.h"

#include <cmath>

namespace {
constexpr double kTwoPi = 2.0 * kPi;
}

double gf_distanceNm(const LatLon& a, const LatLon& b)
{
    const double phiA = a.lat * kDegToRad;
    const double phiB = b.lat * kDegToRad;
    const double sinDPhi = std::sin((phiA - phiB) / 2.0);
    const double sinDLambda = std::sin((a.lon - b.lon) * kDegToRad / 2.0);
    // Haversine form, which stays accurate for short distances. The squared sine also handles the
    // date line: longitudes 179 and -179 count as 2 degrees apart.
    double h = sinDPhi * sinDPhi + std::cos(phiA) * std::cos(phiB) * sinDLambda * sinDLambda;
    if (h > 1.0) {
        h = 1.0;  // rounding near the antipode
    }
    return std::asin(std::sqrt(h)) * kEarthDiameterNm;
}

double gf_bearingRad(const LatLon& from, const LatLon& to)
{
    const double phiA = from.lat * kDegToRad;
    const double phiB = to.lat * kDegToRad;
    const double dLambda = (to.lon - from.lon) * kDegToRad;
    double theta = std::atan2(std::sin(dLambda) * std::cos(phiB),
                              std::cos(phiA) * std::sin(phiB) - std::sin(phiA) * std::cos(phiB) * std::cos(dLambda));
    if (theta < 0.0) {
        theta += kTwoPi;
    }
    // Adding a full turn to a tiny negative angle can round to exactly 2 pi, which would break the
    // range [0, 2 pi).
    if (theta >= kTwoPi) {
        theta = 0.0;
    }
    return theta;
}

LatLon gf_destinationPoint(const LatLon& start, double bearing, double distanceFeet)
{
    const double delta = distanceFeet * kRadiansPerFoot;
    const double phi1 = start.lat * kDegToRad;
    const double lambda1 = start.lon * kDegToRad;
    double s = std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(bearing);
    // Rounding can push the sine just past 1, where asin would return NaN.
    s = std::fmax(-1.0, std::fmin(1.0, s));
    const double phi2 = std::asin(s);
    double lambda2 = lambda1 + std::atan2(std::sin(bearing) * std::sin(delta) * std::cos(phi1),
                                          std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    if (std::isfinite(lambda2)) {
        lambda2 = std::remainder(lambda2, kTwoPi);  // [-pi, pi]
        // The date line gets a single value, +180 rather than -180 degrees.
        if (lambda2 <= -kPi) {
            lambda2 += kTwoPi;
        }
    }
    return LatLon{phi2 * kRadToDeg, lambda2 * kRadToDeg};
}

double gf_angleDifference(double a, double b)
{
    const double d = b - a;
    // Takes the short way round: from 0.1 to 6.2, d is 6.1 and the result about -0.18. Only one
    // turn is corrected, so both angles should lie within the same full turn.
    if (a < b && d > kPi) {
        return d - kTwoPi;
    }
    if (a > b && a - b > kPi) {
        return d + kTwoPi;
    }
    return d;
}
