// Distances, bearings, destination points and angle differences on the sphere.
#include "foundation/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Geometry, DistanceOfKnownPairs)
{
    EXPECT_NEAR(gf_distanceNm({10, 20}, {11, 20}), 60.0, 1e-9);
    EXPECT_EQ(gf_distanceNm({47.46, 8.55}, {47.46, 8.55}), 0.0);
    // one degree of longitude at 60 north is half as long
    EXPECT_NEAR(gf_distanceNm({60, 0}, {60, 1}), 30.0, 0.01);
    // London Heathrow to New York JFK, about 2991 nm
    const LatLon lhr{51.4700, -0.4543};
    const LatLon jfk{40.6413, -73.7781};
    EXPECT_NEAR(gf_distanceNm(lhr, jfk), 2991.0, 3.0);
    EXPECT_DOUBLE_EQ(gf_distanceNm(lhr, jfk), gf_distanceNm(jfk, lhr));
    // antipodes: half the circumference
    EXPECT_NEAR(gf_distanceNm({0, 0}, {0, 180}), 10800.0, 1e-6);
}

TEST(Geometry, BearingsAreInZeroToTwoPi)
{
    EXPECT_NEAR(gf_bearingRad({0, 0}, {0, 1}), kPi / 2, 1e-12);
    EXPECT_NEAR(gf_bearingRad({0, 0}, {1, 0}), 0.0, 1e-12);
    EXPECT_NEAR(gf_bearingRad({0, 0}, {0, -1}), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(gf_bearingRad({0, 0}, {-1, 0}), kPi, 1e-12);
    const double b = gf_bearingRad({0, 0}, {-1, -1e-12});
    EXPECT_GE(b, 0.0);
    EXPECT_LT(b, 2 * kPi);
}

TEST(Geometry, DestinationPoint)
{
    const double feetPerDegree = (kPi / 180.0) / kRadiansPerFoot;
    const LatLon north = gf_destinationPoint({10, 20}, 0.0, feetPerDegree);
    EXPECT_NEAR(north.lat, 11.0, 1e-9);
    EXPECT_NEAR(north.lon, 20.0, 1e-9);
    // across the antimeridian
    const LatLon east = gf_destinationPoint({0, 179.9}, kPi / 2, 0.2 * feetPerDegree);
    EXPECT_NEAR(east.lat, 0.0, 1e-9);
    EXPECT_NEAR(east.lon, -179.9, 1e-9);
    // back along the reverse bearing
    const LatLon start{47.0, 8.0};
    const LatLon there = gf_destinationPoint(start, 1.0, 30000.0);
    const double back = std::fmod(gf_bearingRad(there, start) + 2 * kPi, 2 * kPi);
    const LatLon again = gf_destinationPoint(there, back, 30000.0);
    EXPECT_NEAR(again.lat, start.lat, 1e-7);
    EXPECT_NEAR(again.lon, start.lon, 1e-7);
    EXPECT_NEAR(gf_distanceNm(start, there) * 6076.11549, 30000.0, 1.0);
}

TEST(Geometry, AngleDifferenceTakesTheShorterWay)
{
    EXPECT_NEAR(gf_angleDifference(0.1, 6.2), 6.1 - 2 * kPi, 1e-12);
    EXPECT_NEAR(gf_angleDifference(6.2, 0.1), 2 * kPi - 6.1, 1e-12);
    EXPECT_EQ(gf_angleDifference(1.0, 1.0), 0.0);
    EXPECT_NEAR(gf_angleDifference(1.0, 2.0), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(gf_angleDifference(0.0, kPi), kPi);
    EXPECT_DOUBLE_EQ(gf_angleDifference(kPi, 0.0), -kPi);
}

}  // namespace
