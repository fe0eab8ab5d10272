/*
 * Holds the shared aircraft lists and the rules that work on the records alone: text forms of an
 * identity, motion values by category, and the way a newer report changes a route. The category
 * picks a row of the motion table, and applyMotion copies part of that row into the record. A live
 * aircraft passes its data down to the parked part, which moves it into place. Changes of phase go
 * through setState so that the phase before is kept.
 */
#include "records/aircraft_records.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include <fmt/format.h>

#include "foundation/geometry.h"
#include "foundation/random.h"
#include "records/traffic_filter.h"

std::vector<LiveAircraft> g_liveAircraft;
std::vector<ParkedAircraft> g_parkedAircraft;
std::deque<uint32_t> g_removalQueue;

namespace {

// The row number is the category, and the values in a row follow the field order of
// CategoryMotion, so both orders must change together.
constexpr std::array<CategoryMotion, 6> kCategoryMotion{{
    // rotation, climb, flare, touchdown, rotation ticks, climb transition, turn rate, climb step, stand speed
    {-9.0, -15.0, 250, 250, 100, 200, 0.15, 0.5, 5.0},    // 0 Light
    {-8.0, -18.0, 300, 300, 200, 250, 0.1, 0.75, 4.5},    // 1 Buzjets
    {-6.0, -16.5, 400, 350, 200, 300, 0.07, 0.6, 4.0},    // 2 Large
    {-5.0, -12.5, 450, 450, 250, 400, 0.05, 0.5, 3.0},    // 3 Heavy
    {-6.0, -20.0, 150, 150, 100, 200, 0.1, 1.0, 4.5},     // 4 HighPerf
    {-20.0, -30.0, 100, 100, 100, 100, 0.2, 0.75, 5.0},   // 5 Rotorcraft
}};

bool lf_isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool lf_isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const CategoryMotion& gf_categoryMotion(uint32_t category) {
    return kCategoryMotion[category < kCategoryMotion.size() ? category : 0];
}

const char* gf_simStatusName(uint32_t status) {
    switch (status) {
        case notCreated: return "notCreated";
        case createRequested: return "createRequested";
        case inSim: return "inSim";
        case recreate: return "recreate";
        case removing: return "removing";
        default: return "unknown";
    }
}

const char* gf_flightStateName(uint32_t state) {
    switch (state) {
        case pushback: return "pushback";
        case engineStart: return "engineStart";
        case taxi: return "taxi";
        case takeOff: return "takeOff";
        case airborne: return "airborne";
        case parking: return "parking";
        case parked: return "parked";
        case unplaced: return "unplaced";
        default: return "unknown";
    }
}

// ---- texts -------------------------------------------------------------

std::string Route::text() const {
    // Eight blanks are as wide as "FRA->JFK", which keeps the columns of the log lines aligned.
    // With only a destination the text is "   ->JFK".
    if (departure.empty() && destination.empty()) return std::string(8, ' ');
    return fmt::format("{:3}->{:3}", departure, destination);
}

std::string AircraftIdentity::airlineTypeText() const { return fmt::format("{:3} {:4}", airl, type); }

std::string AircraftIdentity::callsignText() const { return fmt::format("{:8}", callsign); }

std::string AircraftIdentity::shortDescription() const {
    return callsignText() + fmt::format(" {} {}", reg, airlineTypeText());
}

std::string AircraftIdentity::description() const {
    return fmt::format("{} {:8} {} {}", callsignText(), reg, route.text(), airlineTypeText());
}

std::string AircraftIdentity::unmatchedKey() const { return airlineTypeText() + " " + reg; }

bool AircraftIdentity::hasValidCallsign() const {
    return !callsign.empty() && callsign != "@@@@@@@@" && callsign.size() <= 8;
}

// Needs three capitals followed by a digit: "BAW12" gives "BAW", while "N123AB" fails at its
// second character. On false, airl keeps its value.
bool AircraftIdentity::airlineFromCallsign() {
    if (callsign.size() <= 3) return false;
    if (!lf_isUpper(callsign[0]) || !lf_isUpper(callsign[1]) || !lf_isUpper(callsign[2])) return false;
    if (!lf_isDigit(callsign[3])) return false;
    airl = callsign.substr(0, 3);
    return true;
}

// ---- construction ------------------------------------------------------

void AircraftData::applyMotion() {
    const CategoryMotion& motion = gf_categoryMotion(category);
    turnRate = motion.turnRateDegPerTick * kDegToRad;
    currentTurnRate = turnRate;
    maxClimbStep = motion.maxClimbStep;
    standSpeed = motion.standSpeed;
}

ParkedAircraft::ParkedAircraft(AircraftData&& data, uint32_t standNumber, double lat, double lon,
                               double heading, bool isCargoStand)
    : AircraftData(std::move(data)),
      standLat(lat),
      standLon(lon),
      standHeading(heading),
      standId(standNumber),
      cargoStand(isCargoStand) {}

// Starts with no stand (id 0) and in the state unplaced. The first report goes into the path at
// once, so a new aircraft has one waypoint.
LiveAircraft::LiveAircraft(const Waypoint& first, AircraftData&& data, double reportTime)
    : ParkedAircraft(std::move(data), 0, 0.0, 0.0, 0.0, false), lastReportTime(reportTime) {
    path.push_back(first);
}

void LiveAircraft::setState(uint32_t newState) {
    // Setting the same state again must not touch previousState: taxi, takeOff, takeOff leaves
    // taxi there, not takeOff.
    if (newState == state) return;
    previousState = state;
    state = newState;
}

// ---- updates from a newer report --------------------------------------

void LiveAircraft::mergeRoute(const AircraftIdentity& newer) {
    if (!newer.route.departure.empty()) route.departure = newer.route.departure;
    if (!newer.route.destination.empty()) route.destination = newer.route.destination;
}

// Empty parts are filled from the newer route, and parts already set are replaced only as a pair.
// For FRA->JFK, a report of FRA->LHR changes nothing, but MUC->LHR replaces both.
bool LiveAircraft::updateRoute(const AircraftIdentity& newer) {
    bool unchanged = true;
    bool destinationDiffers = false;
    bool departureDiffers = false;
    const Route& theirs = newer.route;
    if (!theirs.destination.empty()) {
        // A part filled here does not count as a difference, so filling one part can never lead to
        // the replacement below.
        if (route.destination.empty()) {
            route.destination = theirs.destination;
            unchanged = false;
        } else {
            destinationDiffers = route.destination != theirs.destination;
        }
    }
    if (!theirs.departure.empty()) {
        if (route.departure.empty()) {
            route.departure = theirs.departure;
            unchanged = false;
        } else {
            departureDiffers = route.departure != theirs.departure;
        }
    }
    // A change of only one part is ignored.
    if (!(destinationDiffers && departureDiffers)) return unchanged;

    // An aircraft that left the park airport, now reported flying back to it.
    const std::string parkIata = gf_parkAirportIata();
    // With FRA as the park airport, an aircraft on FRA->JFK that is now reported as JFK->FRA keeps
    // its old route, and the caller is told that nothing changed.
    if (!parkIata.empty() && route.departure == parkIata && theirs.destination == route.departure)
        return true;

    route.departure = theirs.departure;
    route.destination = theirs.destination;
    // A new flight on the ground puts the aircraft back to taxi, unless it is parking or parked.
    // Its present heading becomes the target, which drops the heading it was turning to.
    if (onGround && state != parking && state != parked) {
        setState(taxi);
        targetHeading = position.heading;
    }
    return false;
}

void lf_sortParkedNewestFirst(std::vector<ParkedAircraft>& parked, WeekTime ParkedAircraft::*member)
{
    // The time is read once for the whole sort, since ages that moved between comparisons would
    // break the strict order std::sort requires. Records of equal age end in no fixed order, and
    // indexes or pointers into the vector no longer name the same aircraft afterwards.
    const WeekTime now = gf_weekTime();
    std::sort(parked.begin(), parked.end(), [&](const ParkedAircraft& a, const ParkedAircraft& b) {
        return gf_weekTimeAge(a.*member, now) < gf_weekTimeAge(b.*member, now);
    });
}
