// New live aircraft from the feed and their first placement (see
// placement.h), with the livery title lookup through the title cache.
// Main-loop thread only.
#include "traffic/placement.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "aircraft/livery_matching.h"
#include "airports/park_airports.h"
#include "airports/airport_file.h"
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "traffic/collision_rules.h"
#include "traffic/live_index.h"
#include "traffic/removal_rules.h"
#include "foundation/geometry.h"
#include "foundation/options.h"
#include "foundation/week_time.h"
#include "simlink/sim_link_state.h"
#include "aircraft/dbase.h"
#include "aircraft/dbase_queries.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_step.h"

// Ids are appended by placeFirst, in the same pass that requests the creation, so an id here need
// not have an object in the simulator yet.
std::deque<std::uint32_t> g_newLiveToCompare;
std::vector<std::string> g_ghostCallsigns;

namespace {

constexpr double kFeetPerNm = 6076.115485564304;
constexpr double kUserGroundConflictNm = 0.08099352051835854;  // 150 m
constexpr double kUserNearNm = 500.0 / 1852.0;                  // 500 m
constexpr double kStandSearchNm = 0.029697624190064796;         // 55 m
// How far the last point may lie from the first for a slow path to count as standing still;
// lf_chooseLiveryAndStand then looks for a stand at the last point.
constexpr double kStopClusterNm = 0.018898488120950324;         // 35 m
constexpr double kParkAirportNm = 5.0;
// The gate tests for more than this number, so placement is held back from the eleventh waiting
// request on.
constexpr std::size_t kMaxWaitingCreations = 10;

// Three categories have an option of their own; a number without one is accepted, whatever the
// options say.
bool lf_categoryAccepted(uint32_t category) {
    switch (category) {
        case 0: return LIGHT_AIRCRAFT.load();
        case 4: return HIGH_PERF_AIRCRAFT.load();
        case 5: return HELICOPTERS.load();
        default: return true;
    }
}

// The empty test must come first, because back() on an empty string is undefined.
bool lf_isGhost(const std::string& callsign) { return !callsign.empty() && callsign.back() == '_'; }

LatLon lf_at(const Waypoint& w) { return {w.lat, w.lon}; }
LatLon lf_user() { return {g_userAircraft.lat, g_userAircraft.lon}; }

// Removes the first point of the path; placement is tried again next tick.
void lf_dropFront(LiveAircraft& aircraft) { aircraft.path.pop_front(); }

// The user conflict of step 6; true when the front was dropped.
bool lf_userConflict(LiveAircraft& aircraft) {
    const Waypoint& front = aircraft.path.front();
    const double toUser = gf_distanceNm(lf_at(front), lf_user());
    if (g_userOnGround) {
        // userConflict was set by an earlier try while the user was in the air and lasts until
        // placeFirst clears it. A user rolling faster than 8 drops any front, even an airborne
        // one; with a slower user only a ground front that moves faster than 8 or lies within 500
        // m is dropped.
        if (aircraft.userConflict &&
            (g_userAircraft.groundSpeed > 8.0 ||
             (!front.airborne && (front.groundSpeed > 8.0 || toUser < kUserNearNm)))) {
            lf_dropFront(aircraft);
            return true;
        }
        if (!front.airborne && COLLISION_USER_GND.load() && toUser < kUserGroundConflictNm) {
            lf_dropFront(aircraft);
            return true;
        }
        return false;
    }
    // With the option off an earlier userConflict mark has no effect here either, as both uses of
    // it in the air come after this line.
    if (!COLLISION_USER_AIR.load()) return false;
    if (front.airborne) {
        if (!aircraft.wouldPassUser()) return false;
        aircraft.userConflict = true;
        lf_dropFront(aircraft);
        return true;
    }
    // Once marked, a ground front is dropped without measuring again, so the path shrinks by one
    // point per try while the user stays airborne.
    if (aircraft.userConflict) {
        lf_dropFront(aircraft);
        return true;
    }
    // An aircraft never placed has no position yet: it is tested at its first point.
    const LatLon at = aircraft.state == unplaced ? lf_at(front) : LatLon{aircraft.position.lat, aircraft.position.lon};
    const double distance = gf_distanceNm(lf_user(), at);
    const double off = std::fabs(gf_angleDifference(g_userAircraft.heading, gf_bearingRad(lf_user(), at)));
    // Sideways distance from the line of the user's heading. At 0.5 nm and 0.1 rad off it is about
    // 303 ft, a conflict when the user is below 1000 ft above ground; at 1 nm the same angle gives
    // about 607 ft and passes.
    const double lateralFt = distance * std::sin(off) * kFeetPerNm;
    if (distance <= 1.5 && g_userAircraft.altitudeAboveGround < 1000.0 && lateralFt <= 500.0) {
        aircraft.userConflict = true;
        lf_dropFront(aircraft);
        return true;
    }
    return false;
}

// Aircraft whose creation is only requested are not counted here; lf_tryPlaceLive adds them
// through the sizes of g_newLiveIds and the creation queue.
int lf_countInSim() {
    return static_cast<int>(std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                          [](const LiveAircraft& a) { return a.simStatus == inSim; }));
}

// Airline, type and cargo flag from the registration table; after a change of
// type the size, motion and category options follow the new type. False
// when the new type's category is not wanted.
bool lf_applyRegistration(LiveAircraft& aircraft) {
    const std::optional<DbaseRegcode> entry = gf_findRegcode(aircraft.reg);
    // A registration missing from the table is no reason to refuse: the aircraft keeps the values
    // it came with.
    if (!entry) return true;
    const std::string oldType = aircraft.type;
    aircraft.airl = entry->opr.empty() ? entry->airlineModel.airl : entry->opr;
    aircraft.type = entry->airlineModel.type;
    aircraft.cargo = entry->cargo;
    if (!aircraft.hasValidCallsign()) aircraft.callsign = aircraft.reg;
    if (aircraft.type != oldType) {
        aircraft.applyType();
        aircraft.applyMotion();
        // lf_createLive tested the category of the old type, so the test has to be repeated for
        // the new one.
        if (!lf_categoryAccepted(aircraft.category)) return false;
    }
    return true;
}

// Corrects by one turn at most, so the input must lie within a turn of the range 0 to 2 pi. For
// example -0.5 becomes about 5.78 and 7.0 about 0.72.
double lf_normalised(double heading) {
    if (heading > 2 * kPi) heading -= 2 * kPi;
    if (heading < 0) heading += 2 * kPi;
    return heading;
}

// Counts 100 ns units, 10,000,000 to the second, on the steady clock. Only differences between two
// such values mean anything; they are not a time of day.
std::int64_t lf_steadyNow100ns() {
    using namespace std::chrono;
    return duration_cast<duration<std::int64_t, std::ratio<1, 10000000>>>(steady_clock::now().time_since_epoch())
        .count();
}

// Takes the stand for the aircraft; false when the aircraft is erased.
bool lf_takeStand(LiveAircraft& aircraft, const Stand& stand) {
    const std::string reserved = g_activeReservedStand;
    const std::string userStand = gf_nearestStandName(lf_user());
    const Stand* claimed = gf_standOfNumber(stand.number);
    // The stand is refused when it is the reserved one, the one found for the user's position, or
    // one whose live conflicts do not allow it. The empty tests keep a stand without a name from
    // matching a reservation that is not set. A refusal erases the aircraft; no second stand is
    // tried.
    if ((!reserved.empty() && stand.name == reserved) || (!userStand.empty() && stand.name == userStand) ||
        (claimed && !gf_standLiveConflicts(aircraft, *claimed))) {
        aircraft.eraseNow = true;
        return false;
    }
    if (claimed) gf_clearStandForLive(aircraft, *claimed);
    // A copy, because the path is cleared below and then holds just this point, moved onto the
    // stand and stopped.
    Waypoint first = aircraft.path.front();
    first.stop = true;
    first.groundSpeed = 0.0;
    first.lat = stand.lat;
    first.lon = stand.lon;
    // Stand headings are in radians and tracks in degrees: a stand heading of 1.5708 gives a track
    // of 90.
    first.track = stand.heading * kRadToDeg;
    aircraft.standLat = stand.lat;
    aircraft.standLon = stand.lon;
    aircraft.standHeading = stand.heading;
    // The removal code frees a stand through standId and ignores 0, so the id has to be stored
    // along with marking the stand occupied, or the stand would stay taken after the aircraft has
    // gone.
    aircraft.standId = stand.number;
    aircraft.cargoStand = stand.cargo;
    aircraft.setState(parked);
    gf_setStandOccupied(stand.number, true);
    aircraft.parkedSince = lf_steadyNow100ns();
    aircraft.standDistanceLast = 0.0;
    aircraft.standLeaveCount = 0;
    aircraft.markCargoStand();
    aircraft.path.clear();
    aircraft.path.push_back(first);
    const WeekTime now = gf_weekTime();
    // The week time is read once, so the slot remembered for this aircraft is the one the option
    // was added under.
    if (gf_addRealOption(stand.number, aircraft, false, now, false)) gf_storeSoftLearnSlot(aircraft.hexid, now.slot);
    gf_enforceMaxPark(1);
    return true;
}

// Step 2 of the placement: livery, state and stand. False when the aircraft
// is erased or waits for the next tick.
bool lf_chooseLiveryAndStand(LiveAircraft& aircraft) {
    // The title comes before the stand, so that an aircraft without a livery is erased before it
    // occupies anything. Its key in g_unmatched lets lf_tryPlaceLive turn away later aircraft with
    // the same key without matching again.
    if (!aircraft.lookUpTitle()) {
        g_unmatched.insert(aircraft.unmatchedKey());
        aircraft.eraseNow = true;
        return false;
    }
    const Waypoint& front = aircraft.path.front();
    if (front.airborne) {
        aircraft.setState(airborne);
        return true;
    }
    const ParkAirportFilter park = gf_parkAirportFilter();
    // Stands are searched only within 5 nm of the park airport; any other ground aircraft starts
    // as taxiing at its first point.
    if (g_stands.empty() || park.code.empty() ||
        gf_distanceNm(lf_at(front), {park.lat, park.lon}) > kParkAirportNm) {
        aircraft.setState(taxi);
        return true;
    }
    const Waypoint& last = aircraft.path.back();
    std::optional<LatLon> searchAt;
    // placeFirst has already made front.stop agree with the second point. Without a stop, a slow
    // path still counts as parking: with a second point at 4 and the last point 20 m (0.0108 nm)
    // from the front, the search is made at the last point.
    if (front.stop)
        searchAt = lf_at(front);
    else if (aircraft.path.size() > 1 && aircraft.path[1].groundSpeed <= 5.0 &&
             gf_distanceNm(lf_at(last), lf_at(front)) <= kStopClusterNm)
        searchAt = lf_at(last);
    if (!searchAt) {
        aircraft.setState(taxi);
        return true;
    }
    if (const auto stand = gf_findFreeStand(*searchAt, aircraft, kStandSearchNm, front.stop); stand != g_stands.end())
        return lf_takeStand(aircraft, *stand);
    // No free stand for a stopped aircraft: the state stays unplaced and one point goes, so the
    // next try searches from the following point. If this repeats until a single point is left,
    // the gate erases the aircraft once that point is due.
    if (aircraft.path.size() > 1 && aircraft.path[1].stop) {
        lf_dropFront(aircraft);
        return false;
    }
    aircraft.setState(taxi);
    return true;
}

// Fills the simulator position from the first point; state and stand must be settled before, since
// the heading depends on them.
void lf_placePosition(LiveAircraft& aircraft) {
    const Waypoint& first = aircraft.path.front();
    SimPosition& p = aircraft.position;
    p.lat = first.lat;
    p.lon = first.lon;
    p.altitude = first.altitude;
    p.bank = first.roll.value_or(0.0);
    p.verticalSpeed = first.verticalSpeed;
    p.trueAirspeed = first.trueAirspeed;
    if (first.airborne) {
        // Negative pitch is nose up here. A climb of 600 gives -3 - 2.2 = -5.2 degrees; a descent
        // of 600 is halved to -300 and gives -3 + 1.1 = -1.9. The clamp keeps the result between
        // -11.8 and +2.5 degrees.
        double v = std::clamp(first.verticalSpeed, -3000.0, 2400.0);
        if (v < 0) v /= 2;
        p.pitch = (-3.0 - (v / 600.0) * 2.2) * kDegToRad;
    } else {
        p.pitch = 0.010471975511965976;  // 0.6 degrees
    }
    double heading;
    // A given initial heading wins over everything, then the stand's heading. Before a stop the
    // reported track is used, as the bearing between two points that hardly differ would be
    // arbitrary; otherwise the aircraft faces its next point.
    if (aircraft.initialHeading)
        heading = *aircraft.initialHeading;
    else if (aircraft.state == parked)
        heading = aircraft.standHeading;
    else if (aircraft.path.size() > 1 && aircraft.path[1].stop)
        heading = first.track * kDegToRad;
    else if (aircraft.path.size() > 1)
        heading = gf_bearingRad(lf_at(first), lf_at(aircraft.path[1]));
    else
        heading = first.track * kDegToRad;
    p.heading = lf_normalised(heading);
    if (first.airborne) aircraft.headingStep = 0.0;
}

}  // namespace

// False for an altitude within 120 of the park airport's elevation: at elevation 400, 500 is
// refused and 521 passes. Without a park airport the elevation of -1000 makes every altitude pass.
// Values of 0 and below, or from 10000 up, are not compared at all.
bool TrafficRecord::clearOfAirportLevel() const {
    const double altitude = waypoint.altitude;
    if (altitude >= 10000.0 || altitude <= 0.0) return true;
    const ParkAirportFilter park = gf_parkAirportFilter();
    const double elevation = park.code.empty() ? -1000.0 : park.elevation;
    return std::fabs(altitude - elevation) > 120.0;
}

// The feed's type is kept if it is valid; otherwise the type found for the registration replaces
// it. When there is none the record is ignored.
void lf_newLiveFromRecord(TrafficRecord& record) {
    if (record.type.empty()) record.type = gf_regcodeModel(record.reg);
    if (gf_isValidModel(record.type)) {
        lf_createLive(record);
        return;
    }
    std::string model = gf_regcodeModel(record.reg);
    if (model.empty()) return;
    record.type = std::move(model);
    lf_createLive(record);
}

void lf_createLive(TrafficRecord& record) {
    const int category = gf_modelCategory(record.type);
    // The cast turns a negative category into a very large number, which falls under the default
    // case and is accepted.
    if (!lf_categoryAccepted(static_cast<uint32_t>(category))) return;
    if (!record.clearOfAirportLevel()) return;
    record.cs = record.callsign;
    record.cs2.clear();
    record.coupledSearched = false;
    // The point, time and id are copied out first because the record is moved from below.
    const Waypoint first = record.waypoint;
    const double reportTime = record.timestamp;
    const std::uint32_t hexid = record.hexid;
    AircraftData data(std::move(record));
    data.hexid = hexid;
    data.applyMotion();
    g_liveAircraft.emplace_back(first, std::move(data), reportTime);
    // Has to follow each change of g_liveAircraft; the removal code calls it after erasing a
    // record too.
    gf_liveAircraftChanged();
}

// Each call ends in one of four ways: wait, drop one point, erase or place. A drop returns at
// once, because the tests after it would otherwise judge a path whose front has changed.
void lf_tryPlaceLive(LiveAircraft& aircraft) {
    if (aircraft.path.empty()) {
        aircraft.eraseNow = true;
        return;
    }
    const Waypoint& front = aircraft.path.front();
    // A front due at tick 1000 is taken up from tick 900, or from tick 700 when it is moving on
    // the ground.
    const int lead = front.airborne || front.groundSpeed == 0.0 ? 100 : 300;
    if (g_tickCounter.load() < front.dueTick - lead) return;
    if (aircraft.path.size() == 1) {
        aircraft.eraseNow = true;
        return;
    }
    if (lf_isGhost(aircraft.callsign) &&
        std::find(g_ghostCallsigns.begin(), g_ghostCallsigns.end(), aircraft.callsign) != g_ghostCallsigns.end()) {
        aircraft.eraseNow = true;
        return;
    }
    // A path that mixes air and ground points loses its front one try at a time until the rest is
    // all of one kind.
    const bool anyAirborne = std::any_of(aircraft.path.begin(), aircraft.path.end(), [](const Waypoint& w) { return w.airborne; });
    const bool anyGround = std::any_of(aircraft.path.begin(), aircraft.path.end(), [](const Waypoint& w) { return !w.airborne; });
    if (anyAirborne && anyGround) {
        lf_dropFront(aircraft);
        return;
    }
    if (lf_userConflict(aircraft)) return;
    // Only aircraft without a state are held back by a long queue; one that was placed before goes
    // on.
    if (g_liveCreationQueue.size() > kMaxWaitingCreations && aircraft.state == unplaced) {
        lf_dropFront(aircraft);
        return;
    }
    // The default value means no limit. With a limit of 50, 2 new ids, 45 in the simulator and 3
    // queued reach it. Only then is lf_removeFarthestLive asked, with this aircraft's distance
    // from the user; when it returns true this aircraft is given up.
    if (MAX_LIVE.load() != MAX_LIVE.defaultValue &&
        static_cast<int>(g_newLiveIds.size()) + lf_countInSim() + static_cast<int>(g_liveCreationQueue.size()) >=
            MAX_LIVE.load() &&
        lf_removeFarthestLive(gf_distanceNm(lf_user(), lf_at(aircraft.path.front())))) {
        aircraft.eraseNow = true;
        return;
    }
    const std::string blocked = BLOCK_CALLSIGN.getValue();
    if (!blocked.empty() && blocked == aircraft.callsign) {
        aircraft.eraseNow = true;
        return;
    }
    if (!lf_applyRegistration(aircraft) || !aircraft.hasValidCallsign()) {
        aircraft.eraseNow = true;
        return;
    }
    if (aircraft.airl.empty() && !aircraft.airlineFromCallsign()) aircraft.airl = "PVT";
    if (g_unmatched.contains(aircraft.unmatchedKey())) {
        aircraft.eraseNow = true;
        return;
    }
    // A ghost gives way to its real twin here; in the opposite order, placeFirst removes the ghost
    // when the real aircraft is placed.
    if (lf_isGhost(aircraft.callsign) && gf_realTwinExists(aircraft.callsign)) {
        aircraft.eraseNow = true;
        return;
    }
    aircraft.placeFirst();
}

// Needs a path with at least one point. Settles the stop flags first, because the stand search
// reads them, then state and position, and last hands the id on for creation.
void LiveAircraft::placeFirst() {
    if (path.size() > 1 && path[1].stop) {
        path[0].stop = true;
        path[0].groundSpeed = 0.0;
        path[1].groundSpeed = 0.0;
        if (path.size() > 2 && path[2].stop) path[2].groundSpeed = 0.0;
    } else {
        path[0].stop = false;
    }
    // An aircraft that already has a state keeps its livery, state and stand.
    if (state == unplaced && !lf_chooseLiveryAndStand(*this)) return;
    if (eraseNow) return;
    g_newLiveToCompare.push_back(hexid);
    lf_placePosition(*this);
    // The status and the id in g_newLiveIds belong together: withdrawing a creation skips a listed
    // id whose aircraft is not createRequested.
    simStatus = createRequested;
    userConflict = false;
    g_newLiveIds.push_back(hexid);
    if (!lf_isGhost(callsign)) gf_removeGhostOf(callsign);
}

// Tries the aircraft's own title, then the cache under its id, then a new match. A cached title
// that has proved uncreatable is erased and matched afresh; a failed match leaves the title empty
// and stores nothing.
bool LiveAircraft::lookUpTitle() {
    if (!title.empty()) return true;
    if (auto it = g_titleCache.find(hexid); it != g_titleCache.end()) {
        if (!gf_isUncreatableTitle(it->second)) {
            title = it->second;
            return true;
        }
        g_titleCache.erase(it);
    }
    gf_matchLivery(*this);
    if (title.empty()) return false;
    g_titleCache.insert_or_assign(hexid, title);
    return true;
}
