// The stand-in's state as JSON: every object with its title, tail number,
// position, lights, engines, flaps, gear and freezes.
#include <fmt/format.h>

#include <chrono>

#include "sim_impl.h"

namespace vsim {

// Builds the JSON of one object from a selection of its fields; ground speed and vertical speed,
// for instance, are not among them.
nlohmann::json toJson(const ObjectState& o)
{
    // Turns the light mask into named booleans: a mask of 0x13 gives true for nav, beacon and
    // strobe, and false for the others.
    auto bit = [&](std::uint32_t b) { return (o.lights & b) != 0; };
    nlohmann::json j;
    j["id"] = o.id;
    j["user"] = o.user;
    j["createdByClient"] = o.createdByClient;
    j["title"] = o.title;
    j["tailNumber"] = o.tailNumber;
    j["atcModel"] = o.atcModel;
    j["lat"] = o.lat;
    j["lon"] = o.lon;
    j["altitudeFt"] = o.altitudeFt;
    j["headingDeg"] = o.headingDeg;
    j["pitchDeg"] = o.pitchDeg;
    j["bankDeg"] = o.bankDeg;
    j["airspeedKt"] = o.airspeedKt;
    j["onGround"] = o.onGround;
    j["lights"] = {{"nav", bit(0x1)},   {"beacon", bit(0x2)},  {"landing", bit(0x4)}, {"taxi", bit(0x8)},
                   {"strobe", bit(0x10)}, {"logo", bit(0x100)}, {"cabin", bit(0x200)}};
    j["enginesRunning"] = o.enginesRunning;
    j["flaps"] = o.flaps;
    j["gear"] = o.gear;
    j["throttle"] = o.throttle;
    j["spoilers"] = o.spoilers;
    j["frozen"] = {{"latLon", o.frozenLatLon}, {"altitude", o.frozenAltitude}, {"attitude", o.frozenAttitude}};
    j["released"] = o.released;
    // Without a flight plan the key is absent altogether, so readers must test for it.
    if (!o.flightPlan.empty())
        j["flightPlan"] = {{"file", o.flightPlan}, {"departure", o.departure}, {"destination", o.destination}};
    j["lastEvents"] = o.lastEvents;
    j["positionUpdates"] = o.positionUpdates;
    return j;
}

nlohmann::json toJson(const State& s)
{
    using namespace std::chrono;
    // Rounds the day down for times before 1970 too, since plain division rounds towards zero. For
    // -1 the day is -1 and sec is 86399, giving 1969-12-31T23:59:59Z. This keeps sec between 0 and
    // 86399, as the hour, minute and second below require.
    std::int64_t day = s.zuluEpochSeconds >= 0 ? s.zuluEpochSeconds / 86400 : (s.zuluEpochSeconds - 86399) / 86400;
    std::int64_t sec = s.zuluEpochSeconds - day * 86400;
    year_month_day ymd{sys_days{days{day}}};
    nlohmann::json j;
    j["simRunning"] = s.simRunning;
    j["zulu"] = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(ymd.year()),
                            static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), sec / 3600,
                            sec / 60 % 60, sec % 60);
    j["clients"] = s.clients;
    // Set first so that a state without objects gives an empty array instead of a missing key. The
    // order of the objects is kept.
    j["objects"] = nlohmann::json::array();
    for (const auto& o : s.objects) j["objects"].push_back(toJson(o));
    return j;
}

}  // namespace vsim
