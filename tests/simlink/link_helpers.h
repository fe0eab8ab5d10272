#pragma once
// Small helpers for the link tests: what the main loop would queue.
#include <cstdint>
#include <mutex>
#include <string>

#include "simlink/sim_ids.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"

inline CreationRequest makeCreation(std::string callsign, std::string_view title, std::uint32_t hexid,
                                    double lat, double lon, double altitudeFt, bool onGround)
{
    CreationRequest r;
    r.initPosition = SIMCONNECT_DATA_INITPOSITION{lat, lon, altitudeFt, 0.0, 0.0, 90.0, onGround ? 1u : 0u, 0u};
    r.callsign = std::move(callsign);
    r.title = title;
    r.hexid = hexid;
    return r;
}

// The aircraft-within-range request of the traffic step.
inline HRESULT requestAircraftInRange(std::uint32_t radiusMeters = 20000)
{
    std::lock_guard lock(g_simConnectMutex);
    return SimConnect_RequestDataOnSimObjectType(g_hSimConnect, kReqAircraftInRange, kDefRangeAnswer, radiusMeters,
                                                 SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
}

inline PositionUpdate makePosition(std::uint32_t objectId, double lat, double lon, double altitudeFt)
{
    PositionUpdate u;
    u.position.lat = lat;
    u.position.lon = lon;
    u.position.altitude = altitudeFt;
    u.position.heading = 1.5707963267948966;
    u.objectId = objectId;
    return u;
}

// What the main loop's motion step does: positions into the back buffer,
// then the swap under the mutex.
inline void publishPositions(const std::vector<PositionUpdate>& updates)
{
    std::lock_guard lock(g_simConnectMutex);
    for (const PositionUpdate& u : updates) g_positionBack->push_back(u);
    std::swap(g_positionBack, g_positionFront);
    g_positionBack->clear();
}
