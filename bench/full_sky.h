#pragma once
// The benchmarks' full sky. An aircraft in flight is a live aircraft put in the
// air at the first point of its reported path, which goes on east for 100
// points 8 s apart at the given ground speed, so that every tick moves it and a
// segment is set up now and then.
#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/geometry.h"
#include "records/aircraft_records.h"
#include "traffic/placement.h"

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

// `live` live aircraft in the simulator, airborne, object ids from 100: each is
// created from record(i) and then handed to fly(aircraft); after them `parked`
// static parked ones in the simulator, hex ids from 1, object ids from 1000.
template <typename Record, typename Fly>
void gf_fillTheSky(int live, int parked, Record&& record, Fly&& fly)
{
    for (int i = 0; i < live; ++i) {
        TrafficRecord r = record(i);
        lf_createLive(r);
        LiveAircraft& a = g_liveAircraft.back();
        a.simStatus = inSim;
        a.objectId = static_cast<std::uint32_t>(100 + i);
        a.state = airborne;
        fly(a);
    }
    for (int i = 0; i < parked; ++i) {
        ParkedAircraft p;
        p.hexid = static_cast<std::uint32_t>(i + 1);
        p.objectId = static_cast<std::uint32_t>(1000 + i);
        p.simStatus = inSim;
        g_parkedAircraft.push_back(std::move(p));
    }
}
