#pragma once
// The benchmarks' aircraft in flight: a live aircraft put in the air at the
// first point of its reported path, which goes on east for 100 points 8 s
// apart at the given ground speed, so that every tick moves it and a segment
// is set up now and then.
#include <cmath>
#include <cstdint>

#include "foundation/geometry.h"
#include "records/aircraft_records.h"

inline void gf_flyEastbound(LiveAircraft& a, double knots, std::int32_t firstDueTick)
{
    Waypoint w = a.path.front();
    a.path.clear();
    w.dueTick = firstDueTick;
    a.position.lat = w.lat;
    a.position.lon = w.lon;
    a.position.altitude = w.altitude;
    a.position.heading = 90.0 * kDegToRad;
    a.onGround = false;
    a.agl = w.altitude;
    for (int k = 0; k < 100; ++k) {
        a.path.push_back(w);
        w.lon += knots * 8.0 / 3600.0 / 60.0 / std::cos(w.lat * kDegToRad);
        w.dueTick += 800;
    }
}
