#pragma once
// The data blocks exchanged with the simulator, laid out exactly as the data
// definitions of sim_ids.h add their datums.
#include <cstdint>

// The user aircraft (definition 403), 96 bytes in wire order.
struct UserAircraftData {
    double lat = 0.0;                  // degrees
    double lon = 0.0;                  // degrees
    double pitch = 0.0;                // radians
    double bank = 0.0;                 // radians
    double heading = 0.0;              // radians, true
    double altitude = 0.0;             // feet (a negative value is stored as 0)
    double altitudeAboveGround = 0.0;  // feet
    double groundSpeed = 0.0;          // knots
    std::int64_t zuluTime = 0;         // seconds since midnight UTC
    std::int64_t zuluDayOfYear = 0;    // 1 = January 1
    std::int64_t zuluYear = 0;
    std::int64_t lightStates = 0;      // bit mask
};
static_assert(sizeof(UserAircraftData) == 96, "definition 403 is 96 bytes");

// One aircraft of the aircraft-within-range answer (definition 404).
struct RangeAnswerData {
    double altitudeAboveGround;  // feet
    double groundAltitude;       // feet
    std::int64_t simOnGround;    // 0 or 1
    char atcId[32];              // NUL-padded, not always terminated
};
static_assert(sizeof(RangeAnswerData) == 56, "definition 404 is 56 bytes");

// Static attitude of an AI aircraft (definition 405).
struct StaticAttitudeData {
    double staticCg;     // feet
    double staticPitch;  // radians
};
static_assert(sizeof(StaticAttitudeData) == 16, "definition 405 is 16 bytes");

// Spoilers handle and both throttle levers, percent each (definition 401).
struct ThrottleData {
    double spoilers;
    double throttle1;
    double throttle2;
};
static_assert(sizeof(ThrottleData) == 24, "definition 401 is 24 bytes");

// A position counts as "no position yet" while it lies in the small box the
// simulator reports before a flight is really loaded.
inline bool gf_isNullPosition(double lat, double lon)
{
    return lat >= 0.0 && lat <= 0.0009 && lon >= 0.0 && lon <= 0.05;
}
