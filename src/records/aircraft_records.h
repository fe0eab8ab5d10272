#pragma once
// The records of every aircraft the program knows: one accepted feed line
// (TrafficRecord), the modelled aircraft (AircraftData), a static parked
// aircraft with its simulator object (ParkedAircraft) and a live aircraft with
// its path and motion state (LiveAircraft). Each record begins with the one
// before it.
//
// Units: degrees for positions, radians for angles in memory, feet, knots,
// nautical miles, 10 ms ticks.

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/week_time.h"

struct Stand;  // airports/airport_file.h

// Airline code and aircraft type code ("PVT" a private aircraft, "ZZZ" a
// generic livery). Leads the identity, livery, data base and stand records.
struct AirlineModel {
    std::string airl;
    std::string type;

    bool operator==(const AirlineModel& other) const = default;
};

// Departure and destination (IATA codes, either may be empty).
struct Route {
    std::string departure;
    std::string destination;

    // "{:3}->{:3}" when either part is set, else 8 blanks.
    std::string text() const;
};

// The text identity of one aircraft.
struct AircraftIdentity : AirlineModel {
    Route route;
    std::string callsign;   // '_' at the end: ghost; '*' at the end: static copy
    std::string cs;         // callsign at first sight or last re-identification
    std::string cs2;        // coupled (departure) callsign from stand learning
    std::string reg;
    bool coupledSearched = false;

    std::string airlineTypeText() const;   // "{:3} {:4}"
    std::string callsignText() const;      // "{:8}"
    std::string shortDescription() const;  // callsign, reg, airline and type
    std::string description() const;       // the aircraft's name in log lines
    std::string unmatchedKey() const;      // key of the no-livery-match set

    // Non-empty, not "@@@@@@@@", at most 8 characters.
    bool hasValidCallsign() const;
    // Takes the airline from a callsign like "DLH4AB"; false when it has none.
    bool airlineFromCallsign();
};

// One reported point of a path.
struct Waypoint {
    double lat = 0.0;
    double lon = 0.0;
    std::optional<double> roll;          // radians
    std::optional<double> trueHeading;   // radians
    double altitude = 0.0;               // feet, 0 on the ground
    double groundSpeed = 0.0;            // knots
    double track = 0.0;                  // degrees
    double verticalSpeed = 0.0;          // feet per minute
    double trueAirspeed = 0.0;           // knots
    int32_t dueTick = 0;                 // main-loop tick at which the point is due
    bool airborne = false;
    bool stop = false;
    bool adsbHeading = false;
};

// One accepted traffic line.
struct TrafficRecord : AircraftIdentity {
    Waypoint waypoint;
    double timestamp = 0.0;   // the feed's report time, seconds
    uint32_t hexid = 0;       // aircraft id, above 10000 for feed traffic

    // False only for an airborne point below 10000 ft within 120 ft of the
    // park airport's elevation (mid take-off or landing).
    bool clearOfAirportLevel() const;
};

// The life of an aircraft's simulator object.
enum SimStatus : uint32_t {
    notCreated = 0,
    createRequested = 1,
    inSim = 2,
    recreate = 3,
    removing = 4,
};

// The phase of a live aircraft.
enum FlightState : uint32_t {
    pushback = 0,
    engineStart = 1,
    taxi = 2,
    takeOff = 3,
    airborne = 4,
    parking = 5,
    parked = 6,
    unplaced = 7,
};

const char* gf_simStatusName(uint32_t status);
const char* gf_flightStateName(uint32_t state);

// Per-category motion constants (category 0..5); pitches in degrees, nose up
// negative, as stored before conversion.
struct CategoryMotion {
    double rotationPitchDeg;
    double climbPitchDeg;
    int32_t flareTicks;
    int32_t touchdownTicks;
    int32_t rotationTicks;
    int32_t climbTransitionTicks;
    double turnRateDegPerTick;
    double maxClimbStep;
    double standSpeed;
};
// The constants of a category; a category outside 0..5 gets those of 0.
const CategoryMotion& gf_categoryMotion(uint32_t category);

// The aircraft as the program models it.
struct AircraftData : AircraftIdentity {
    uint32_t category = 0;
    double halfSpan = 0.0;           // nautical miles
    double staticCg = 0.0;           // feet, as reported by the simulator
    double staticPitch = 0.0;        // radians, as reported by the simulator
    double rotationPitch = 0.0;      // radians
    double climbPitch = 0.0;         // radians
    double turnRate = 0.0;           // radians per tick
    double currentTurnRate = 0.0;    // radians per tick
    double maxClimbStep = 0.0;       // feet per tick
    double standSpeed = 0.0;         // knots
    std::string_view title;          // view into the livery tables; empty when none
    uint32_t hexid = 0;
    int32_t flareTicks = 0;
    int32_t touchdownTicks = 0;
    int32_t rotationTicks = 0;
    int32_t climbTransitionTicks = 0;
    bool cargo = false;
    bool fsltl = false;

    AircraftData() = default;
    // Takes over the record's identity (moved) and fills size and the
    // per-category constants from its type (aircraft/aircraft_type.cpp).
    explicit AircraftData(TrafficRecord&& record);

    // Category, half span, the category's tick counts and pitches from `type`.
    void applyType();
    // The category's turn rate (radians per tick), climb step and stand speed.
    void applyMotion();
};

// A static parked aircraft, or the parking part of a live one.
struct ParkedAircraft : AircraftData {
    uint32_t objectId = 0;
    double standLat = 0.0;
    double standLon = 0.0;
    double standHeading = 0.0;       // radians
    WeekTime parkedAt{};
    uint32_t standId = 0;            // 0 = none
    uint32_t simStatus = notCreated;
    int32_t throttleIndex = 5;       // 0..4; 5 = none sent yet
    int32_t flapsIndex = 4;          // 0..3; 4 = initial
    bool cargoStand = false;
    bool removeWhenCreated = false;
    bool eraseNow = false;

    ParkedAircraft() = default;
    ParkedAircraft(AircraftData&& data, uint32_t standNumber, double lat, double lon,
                   double heading, bool isCargoStand);

    // Takes the aircraft out of the simulator (the removal rules' single entry).
    void removeAircraft();
    // The livery of a static parked aircraft that is to stand on the stand of
    // that name (its cargo flag taken from the stand); true when the aircraft
    // has a title. Built with the livery matching (aircraft/livery_matching.cpp).
    bool matchStaticLivery(bool onCargoStand, const std::string& standName);

    // Client events, queued for the next simulator frame; a throttle or flaps
    // step is sent only when it changes.
    void setThrottle(int32_t step);  // 0..4; 5 = none
    void setFlaps(int32_t step);     // 0..3; 4 = initial
    void setGear(uint32_t down);     // 1 down, 0 up
    // Engines off and the lights of a parked aircraft.
    void setParkedConfiguration();
};

// The 64-byte position block sent to the simulator every frame.
struct SimPosition {
    double lat = 0.0;             // degrees
    double lon = 0.0;             // degrees
    double pitch = 0.0;           // radians
    double bank = 0.0;            // radians
    double heading = 0.0;         // radians, true
    double altitude = 0.0;        // feet
    double verticalSpeed = 0.0;   // feet per second
    double trueAirspeed = 0.0;    // knots
};
static_assert(sizeof(SimPosition) == 64, "SimPosition is the simulator's 64-byte block");

// The turn curve being flown; the control point is not-a-number while no
// curve is active.
struct TurnCurve {
    double originLat = 0.0;
    double originLon = 0.0;
    double tStart = 0.0;
    double endNorth = 0.0;
    double endEast = 0.0;
    double tEnd = 0.0;
    double controlEast = std::numeric_limits<double>::quiet_NaN();
    double controlNorth = std::numeric_limits<double>::quiet_NaN();

    // Position (degrees) and heading (radians) at parameter t; false when no
    // curve is active or t lies outside it.
    bool curvePoint(double t, double& lat, double& lon, double& heading) const;
};

// A live aircraft from the feed.
struct LiveAircraft : ParkedAircraft {
    SimPosition position;
    std::deque<Waypoint> path;
    double lastReportTime = 0.0;
    double lastCheckLat = 0.0;
    double lastCheckLon = 0.0;
    int64_t parkedSince = 0;         // steady clock, 100 ns units
    int32_t holdCounter = 0;
    int32_t holdStartTick = 0;
    uint32_t state = unplaced;
    uint32_t previousState = unplaced;
    bool arrivedAtStand = false;
    bool onGround = false;
    bool flightPlanLoaded = false;
    bool userConflict = false;
    bool recreated = false;
    bool holdWatch = false;
    double latStep = 0.0;
    double lonStep = 0.0;
    double pitchStep = 0.0;
    double bankStep = 0.0;
    double headingStep = 0.0;
    double altitudeStep = 0.0;
    double targetVerticalSpeed = 0.0;
    double targetSpeed = 0.0;
    TurnCurve curve;
    double curveT = 0.0;
    double curveDt = 0.0;
    double turnAngle = 0.0;          // degrees
    Waypoint savedWaypoint;
    double lastStandSearchLat = 0.0;
    double lastStandSearchLon = 0.0;
    int32_t earlyMargin = 1000;
    int32_t lateMargin = 1000;
    int32_t pushbackSteps = 0;
    int32_t transitionCountdown = 1;
    int32_t standLeaveCount = 0;
    double targetHeading = 0.0;      // radians
    double agl = 2500.0;             // feet
    double heightAboveAirport = 0.0; // feet
    double touchdownHeading = 0.0;   // radians
    double moveAwayDistance = 0.0;   // nautical miles
    double standDistanceFirst = 0.0; // nautical miles
    double standDistanceLast = 0.0;  // nautical miles
    double headingDifference = 0.0;  // degrees
    std::optional<double> initialHeading;    // radians
    bool pushbackTurnRight = false;
    bool pushbackTurnKnown = false;
    std::optional<double> airportElevation;  // feet
    int32_t flareStage = 0;
    bool approachConfig = false;
    bool arrivedByAir = false;
    bool towed = false;
    bool climbConfig = false;
    bool takeOffStarted = false;
    bool highLights = false;
    bool lowLights = false;
    bool pitchSettling = false;
    bool touchedDown = false;
    bool leavingStand = false;
    bool turnNeeded = false;

    LiveAircraft() = default;
    // The turn rate, climb step and stand speed of the category are set on
    // the data by the creator before this runs.
    LiveAircraft(const Waypoint& first, AircraftData&& data, double reportTime);

    // Stores the old state in previousState when the state changes.
    void setState(uint32_t newState);

    // Each non-empty part of the newer route replaces the aircraft's.
    void mergeRoute(const AircraftIdentity& newer);
    // True when the route stayed as it was.
    bool updateRoute(const AircraftIdentity& newer);
    // True when the caller adds the record's point to the path.
    bool updateIdentity(const AircraftIdentity& newer);

    // Makes sure `title` is set (through the title cache); false when no
    // livery matches.
    bool lookUpTitle();
    // The first placement: livery, stand, position and heading; ends with the
    // aircraft waiting for its creation request.
    void placeFirst();
    // The first engine, light, flaps and throttle events, 200 ticks after
    // the creation; the aircraft is driven from then on.
    void sendInitialEvents();
    // Writes the AI flight plan of the route and loads it into the object.
    void loadFlightPlan();

    // ---- collision avoidance ----
    // The static parked aircraft overlaps this one (1.1 half spans) and is in
    // the simulator: it is removed; true.
    bool removeCollidingParked(ParkedAircraft& parked);
    // Before placement: the first point lies within 6 nm and 3000 ft of the
    // user aircraft, and the user within 4000 ft of the line through it along
    // the aircraft's heading (its reported track while never placed).
    bool wouldPassUser() const;

    // ---- the reported path ----
    // A new report of a known aircraft joins the path (filtered by state);
    // may remove the aircraft.
    void addReportedPosition(Waypoint report);
    bool filterStopReport(Waypoint& report);
    bool filterApproachReport(Waypoint& report);
    bool checkStandReport(Waypoint& report);
    void releaseStand();
    void removeSmallStop(const Waypoint& report);
    void checkstops(int k, const Waypoint& report);
    // The path reset when the object is created again under a new identity.
    void prepareRecreation();

    // ---- motion along the path ----
    // The front waypoint is due: the segment to the next one is set up.
    void nextPosMain();
    void advanceWaypoint();
    void planAirSegment();
    void timeGroundSegment();
    void setDueTick(int ticks);
    double segmentSpeed() const;
    double turnAngleAtNext() const;
    void insertMidpoint();
    void splitSpeedChange();
    void startCurve();
    // One tick of movement along the segment; ends with attitudeTick.
    void moveOneTick();
    // The path has one waypoint left; false: the aircraft is removed.
    bool handlePathEnd();
    void extrapolate(int n);
    void clearCurve();
    bool curveActive() const;
    // One turn step towards the target heading (radians).
    void turnStep(double target);

    // ---- ground phases ----
    void planGroundSegment();
    void startGroundSegment();
    void startPushback();
    void startPullOut();
    bool parkAtStand(bool arrivedByAirSearch);
    void pathIntoStand(const LatLon& stand, double standHeadingRad);
    void arriveAtStand();
    void markCargoStand();
    void startTakeOffRoll();
    void rollOutStep();

    // ---- airborne phases ----
    void startAirSegment();
    void lowAirborneSegment();
    bool findAirborneData(int j);
    double flareDescentRate() const;
    void bankForTurn(double turn, int ticks);
    void cruiseConfiguration();
    void approachCheck();
    void liftOff();
    // The simulator reports the object on the ground.
    void touchDown();
    void attitudeTick();
    bool pathAheadAirborne() const;
    bool pathAheadFastEnough() const;
    // Spoilers handle and both throttles (percent), written to the object at once.
    void writeThrottles(double spoilers, double throttle1, double throttle2) const;
};

// Owned by the main-loop thread; no lock.
extern std::vector<LiveAircraft> g_liveAircraft;
extern std::vector<ParkedAircraft> g_parkedAircraft;

// Calls `visit` for each record of `records` in order. `visit` may erase
// records from the vector (its own or any other): every record present at the
// start is visited once unless it was erased before its turn, and the sweep
// never reads a record that is gone. A record is known by its id and callsign.
template <typename Record, typename Visit>
void gf_sweepRecords(std::vector<Record>& records, Visit&& visit) {
    std::vector<std::pair<uint32_t, std::string>> keys;
    keys.reserve(records.size());
    for (const Record& r : records) keys.emplace_back(r.hexid, r.callsign);
    std::size_t next = 0;  // where the next record is looked for first
    for (const auto& key : keys) {
        const auto same = [&](std::size_t i) { return records[i].hexid == key.first && records[i].callsign == key.second; };
        std::size_t i = next < records.size() && same(next) ? next : records.size();
        for (std::size_t j = 0; i == records.size() && j < records.size(); ++j)
            if (same(j)) i = j;
        if (i == records.size()) continue;  // erased meanwhile
        visit(records[i]);
        // Most often the next record follows; when the visited one was erased
        // it has moved into its place.
        next = i < records.size() && same(i) ? i + 1 : i;
    }
}

// Newest first by the given week time (the max-park rule sorts by parkedAt).
void lf_sortParkedNewestFirst(std::vector<ParkedAircraft>& parked,
                              WeekTime ParkedAircraft::*member = &ParkedAircraft::parkedAt);

// Object ids waiting for removal (main-loop thread only).
extern std::deque<uint32_t> g_removalQueue;

