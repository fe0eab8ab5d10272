#pragma once
// The RealTraffic feed as this program meets it, named once: its ports and the
// positions of the fields of a traffic line, each with an example value. Used
// by the traffic reader, the tests and their builders (tests/support), the
// benchmarks and the feed stand-in (tools/traffic-feed); the demo recording
// script (tools/traffic-feed/make_demo_recording.py) reads the positions from
// this file.
#include <cstddef>
#include <cstdint>

namespace rtfeed {

// Ports on 127.0.0.1.
inline constexpr std::uint16_t kTrafficPort = 49005;  // UDP: one traffic line per datagram
inline constexpr std::uint16_t kWeatherPort = 49004;  // UDP: weather as JSON
inline constexpr const char* kServerPort = "10747";   // TCP: the program's server that RealTraffic connects to
                                                      // (the default of the option PORT_NUMBER)

// The fields of a traffic line: comma-separated, numbered from 0. A line
// carries at least kFieldCount fields; those not named here are not read.
// TRAFFIC_FIELD(name, position, example) gives every named field once.
// clang-format off
#define VNTR_TRAFFIC_FIELDS(TRAFFIC_FIELD) \
    TRAFFIC_FIELD(kRecordKind, 0, "RT")               /* not read */ \
    TRAFFIC_FIELD(kHexId, 1, "4921773")            /* aircraft id, decimal */ \
    TRAFFIC_FIELD(kLatitude, 2, "50.1")            /* [deg] */ \
    TRAFFIC_FIELD(kLongitude, 3, "8.6")            /* [deg] */ \
    TRAFFIC_FIELD(kAltitude, 4, "35000")           /* [ft] */ \
    TRAFFIC_FIELD(kVerticalSpeed, 5, "0")          /* [ft/min] */ \
    TRAFFIC_FIELD(kTrack, 7, "270")                /* [deg]; empty counts as 0 */ \
    TRAFFIC_FIELD(kGroundSpeed, 8, "450")          /* [kt] */ \
    TRAFFIC_FIELD(kCallsign, 9, "DLH4AB")          /* "null": none */ \
    TRAFFIC_FIELD(kType, 10, "B738")               /* type code; "null", "0", "ZZZZ": none */ \
    TRAFFIC_FIELD(kRegistration, 11, "D-ABCD")     /* "null": none */ \
    TRAFFIC_FIELD(kDeparture, 12, "FRA")           /* "null": none */ \
    TRAFFIC_FIELD(kDestination, 13, "JFK")         /* "null": none */ \
    TRAFFIC_FIELD(kTimestamp, 14, "1718000000.5")  /* time of the report [s since 1970] */ \
    TRAFFIC_FIELD(kSource, 15, "A")                /* "F": a registration is not required */ \
    TRAFFIC_FIELD(kMessageType, 17, "adsb_icao")   /* "adsb_icao": the true heading is valid */ \
    TRAFFIC_FIELD(kTrueAirspeed, 20, "460")        /* [kt]; -1: not reported */ \
    TRAFFIC_FIELD(kRoll, 23, "0")                  /* [deg]; -1 and 0: none */ \
    TRAFFIC_FIELD(kTrueHeading, 25, "271")         /* [deg] */ \
    TRAFFIC_FIELD(kEmitterCategory, 28, "A3")      /* "A3": airliner; gliders, vehicles and the like are dropped */
// clang-format on

enum TrafficField : std::size_t {
#define VNTR_TRAFFIC_FIELD_ENUM(name, position, example) name = position,
    VNTR_TRAFFIC_FIELDS(VNTR_TRAFFIC_FIELD_ENUM)
#undef VNTR_TRAFFIC_FIELD_ENUM
};

// Fields a traffic line must carry (0 to 28).
inline constexpr std::size_t kFieldCount = 29;

// The example value of a named field (together: an airliner in cruise near
// Frankfurt); nullptr for a position that is not read.
constexpr const char* gf_exampleValue(std::size_t position) {
    switch (position) {
#define VNTR_TRAFFIC_FIELD_EXAMPLE(name, position, example) \
    case position:                                          \
        return example;
        VNTR_TRAFFIC_FIELDS(VNTR_TRAFFIC_FIELD_EXAMPLE)
#undef VNTR_TRAFFIC_FIELD_EXAMPLE
        default:
            return nullptr;
    }
}

}  // namespace rtfeed
