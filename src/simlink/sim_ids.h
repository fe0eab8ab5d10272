#pragma once
// The program's own numeric ids on the simulator connection: data
// definitions, system events, client events, the notification group and the
// request ids. They are used in every call and recognised in every answer.
#include <cstdint>

// Data definitions.
enum SimDefinition : std::uint32_t {
    kDefThrottles = 401,       // spoilers and both throttles of an AI aircraft (24 bytes)
    kDefPosition = 402,        // SimPosition of an AI aircraft (64 bytes), sent every frame
    kDefUserAircraft = 403,    // UserAircraftData (96 bytes)
    kDefRangeAnswer = 404,     // answer to the aircraft-within-range request
    kDefStaticAttitude = 405,  // static centre-of-gravity height and pitch of an AI aircraft
    kDefUserTitle = 407,       // user aircraft title
    kDefUserModel = 408,       // user aircraft model
    kDefUserOnGround = 409,    // user aircraft on the ground
};

// System events.
enum SimSystemEvent : std::uint32_t {
    kEvSim = 201,
    kEvObjectAdded = 202,
    kEvObjectRemoved = 203,
    kEvFrame = 204,
    kEvPositionChanged = 205,
    kEvFlightLoaded = 206,
};

// Client events, each mapped to the simulator event of the same name.
enum SimClientEvent : std::uint32_t {
    kBeaconLightsSet = 207,
    kNavLightsSet = 208,
    kTaxiLightsSet = 209,
    kStrobesSet = 210,
    kLandingLightsSet = 211,
    kCabinLightsSet = 212,
    kLogoLightsSet = 213,
    kAllLightsToggle = 214,
    kFreezeLatLonSet = 215,
    kFreezeAltitudeSet = 216,
    kFreezeAttitudeSet = 217,
    kFlapsSet = 218,
    kSpoilersSet = 219,
    kGearSet = 220,
    kEngineAutoStart = 221,
    kEngineAutoShutdown = 222,
    kThrottleSet = 223,
};

// The one notification group: every client event but ENGINE_AUTO_START.
inline constexpr std::uint32_t kNotificationGroup = 301;

// Request ids.
enum SimRequest : std::uint32_t {
    kReqAircraftInRange = 101,  // definition 404 of all aircraft within the injection range
    kReqStaticAttitude = 102,   // definition 405 of one AI object, once
    kReqReleaseControl = 103,   // release of AI control of an object
    kReqCreateFirst = 0x10000,  // creations of non-ATC AI aircraft: one id each from here on
    kReqRemoveObject = 105,     // removal of an AI object
    kReqUserTitle = 106,        // definition 407 of the user aircraft, once
    kReqUserModel = 107,        // definition 408 of the user aircraft, once
    kReqUserOnGround = 108,     // definition 409 of the user aircraft, every second
    kReqUserAircraft = 109,     // definition 403 of the user aircraft, once
    kReqFlightPlan = 110,       // loading of an AI flight plan file into an object
};
