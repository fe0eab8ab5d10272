// The creation of one static parked aircraft from the queue (see
// static_parking.h).
#include <algorithm>

#include <fmt/format.h>

#include "airports/airport_file.h"
#include "parking/static_parking.h"
#include "foundation/geometry.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "traffic/collision_rules.h"  // gf_standOfNumber
#include "traffic/traffic_step.h"

namespace {

constexpr int kLastStaticId = 9999;  // ids above belong to the feed's traffic
// The simulator's ATC id holds 32 characters with its terminating zero.
constexpr std::size_t kLongestCallsign = 31;

// A live aircraft parking or parked on the stand or next to it keeps it.
bool lf_liveAircraftThere(const StaticParking& e, const Stand* stand)
{
    for (const LiveAircraft& l : g_liveAircraft) {
        if (l.state != parking && l.state != parked) continue;
        if (l.standId == static_cast<std::uint32_t>(e.standNumber)) {
            if (LOG.value)
                gf_log(fmt::format("{:8}: no static parking for {}, live aircraft {} standing here",
                                   gf_standNameText(e.standNumber), e.cs, l.callsign));
            return true;
        }
        if (stand != nullptr && l.standId != 0 &&
            std::find(stand->adjacent.begin(), stand->adjacent.end(), static_cast<std::int32_t>(l.standId)) !=
                stand->adjacent.end()) {
            if (LOG.value)
                gf_log(fmt::format("{:8}: no static parking for {}, live aircraft {} is adjacent at {}, possibly colliding",
                                   gf_standNameText(e.standNumber), e.cs, l.callsign,
                                   gf_standNameText(static_cast<int>(l.standId))));
            return true;
        }
    }
    return false;
}

// The static copy's callsign: the use's arrival (or departure) callsign
// without its ghost marks and with the static mark; the airline and the id
// when the use has none.
std::string lf_staticCallsign(const StaticParking& e, int id)
{
    if (e.cs.empty()) return fmt::format("{}{}*", e.model.airl, id);
    std::string c = e.useCs ? e.cs : e.cs2;
    while (!c.empty() && c.back() == '_') c.pop_back();
    if (c.empty() || c.back() != '*') c += '*';
    return c;
}

// What the simulator can take as an ATC id.
bool lf_creatableCallsign(const std::string& callsign)
{
    return callsign.size() <= kLongestCallsign &&
           std::none_of(callsign.begin(), callsign.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u < 0x20 || u == 0x7f;
           });
}

} // namespace

void gf_parkNextStatic()
{
    if (g_stands.empty()) return;
    const StaticParking e = std::move(g_staticParkingQueue.back());
    g_staticParkingQueue.pop_back();

    const Stand* stand = gf_standOfNumber(e.standNumber);
    if (lf_liveAircraftThere(e, stand)) return;
    if (stand == nullptr) {
        gf_logError(fmt::format("stand with id {} not found", e.standNumber));
        return;
    }

    int id = g_staticIdCounter + 1;
    if (id > kLastStaticId) id = 1;  // 0 is no id to the simulator link
    g_staticIdCounter = id;

    TrafficRecord identity;
    static_cast<AirlineModel&>(identity) = e.model;
    identity.callsign = lf_staticCallsign(e, id);
    if (!lf_creatableCallsign(identity.callsign)) {
        gf_logError(fmt::format("{:8}: no static parking for a callsign of {} characters that the simulator cannot hold",
                                stand->name, identity.callsign.size()));
        return;
    }
    identity.cs = e.cs;
    identity.cs2 = e.cs2;
    identity.reg = e.reg;
    identity.hexid = static_cast<std::uint32_t>(id);
    AircraftData data(std::move(identity));
    data.hexid = static_cast<std::uint32_t>(id);
    g_parkedAircraft.emplace_back(std::move(data), static_cast<std::uint32_t>(stand->number), stand->lat, stand->lon,
                                  stand->heading, stand->cargo);
    if (!g_parkedAircraft.back().matchStaticLivery(stand->cargo, stand->name)) {
        g_parkedAircraft.pop_back();
        return;
    }
    ParkedAircraft& aircraft = g_parkedAircraft.back();
    aircraft.parkedAt = gf_weekTimeBefore(gf_weekTime(), e.fitSlots);
    aircraft.simStatus = createRequested;

    CreationRequest request;
    SIMCONNECT_DATA_INITPOSITION& init = request.initPosition;
    init.Latitude = aircraft.standLat;
    init.Longitude = aircraft.standLon;
    init.Altitude = 0.0;
    init.Pitch = 0.0;
    init.Bank = 0.0;
    init.Heading = aircraft.standHeading * kRadToDeg;
    init.OnGround = 1;
    init.Airspeed = 0;
    request.callsign = aircraft.callsign;
    request.title = aircraft.title;
    request.hexid = aircraft.hexid;
    g_staticCreationQueue.push_back(std::move(request));
}
