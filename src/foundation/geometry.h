#pragma once

// Great-circle helpers on a sphere on which one nautical mile is one minute
// of arc. Positions are latitude/longitude in degrees (north and east
// positive); bearings and angle differences are radians clockwise from true
// north.

struct LatLon {
    double lat = 0.0;
    double lon = 0.0;
};

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
inline constexpr double kEarthRadiusNm = 3437.7468;
inline constexpr double kEarthDiameterNm = 6875.493541569878;
inline constexpr double kRadiansPerFoot = 4.787404208238998e-8;

// Haversine distance in nautical miles.
double gf_distanceNm(const LatLon& a, const LatLon& b);

// Initial bearing from a to b, in [0, 2 pi).
double gf_bearingRad(const LatLon& from, const LatLon& to);

// The point reached from start along bearing (radians) over distanceFeet;
// the longitude is brought into (-180, 180].
LatLon gf_destinationPoint(const LatLon& start, double bearing, double distanceFeet);

// b - a folded once by 2 pi, for angles in [0, 2 pi).
double gf_angleDifference(double a, double b);
