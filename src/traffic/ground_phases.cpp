// A live aircraft on the ground: leaving a stand by pushback or by pulling
// out, the engine start, taxiing with turns and speed changes, finding a free
// stand at the end of a taxi path and rolling onto it, the take-off roll and
// the roll-out after landing. Main-loop thread only.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "airports/park_airports.h"
#include "airports/airport_file.h"
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/week_time.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "traffic/motion_internal.h"
#include "traffic/placement.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/collision_rules.h"
#include "traffic/removal_rules.h"
#include "status/main_window.h"
#include "status/window_layout.h"

using namespace motion;

namespace {

// Plans and starts each leg of a live aircraft's ground movement along its waypoint path, where
// path[0] is the current point and path[1] the next. planGroundSegment shapes the leg: it starts
// or advances a pushback, sets up curves and looks for a free stand. startGroundSegment then sets
// throttle, speed and attitude for it and detects the lift-off. Stand handling runs from
// parkAtStand, which claims a stand and lays the path onto it, to arriveAtStand, which confirms
// the arrival. The flags takeOffStarted and touchedDown switch between taxi, take-off and roll-out
// behaviour.
constexpr double kSharpTurnDeg = 45.0;
constexpr double kLeastTurnDeg = 3.0;
constexpr double kLargestCurveDeg = 160.0;
constexpr double kMidpointSegmentNm = 0.02699784017278618;  // 50 m
constexpr double kMidpointSpeedKt = 43.0;
constexpr int32_t kMidpointTicks = 600;
constexpr double kSlowTaxiKt = 5.0;
constexpr double kNearPathEndNm = 0.018898488120950324;      // 35 m
constexpr double kStandSearchByAirNm = 0.029697624190064796;  // 55 m
constexpr double kStandSearchNm = 0.010799136069114472;       // 20 m
constexpr double kAtStandNm = 0.0010799136069114472;          // 2 m
constexpr double kRunwayLeftRad = 15.0 * kDegToRad;
constexpr double kRollOutSlowKt = 90.0;
constexpr double kLiftOffClimbFpm = 256.0;

const LightSet kPushbackLights{1, 1, 0, 1, 0, 1, 0};
const LightSet kTakeOffLights{1, 1, 1, 1, 1, 1, 0};
const LightSet kRunwayLeftLights{1, 1, 0, 1, 0, 1, 1};

int32_t lf_tick() { return g_tickCounter.load(); }

// The travel time in ticks of 10 ms: 0.01 nm at 5 knots takes 0.002 h, or 7.2 s, which gives 720.
// A zero speed yields infinity or NaN and returns 0, and the clamp keeps the result within
// int32_t.
int32_t lf_ticksAt(double distanceNm, double knots) {
    const double t = std::round(distanceNm / knots * 100.0 * 3600.0);
    return std::isfinite(t) ? static_cast<int32_t>(std::clamp(t, 0.0, 1e8)) : 0;
}

// A ground waypoint of the departure path from a stand.
Waypoint lf_standPoint(const LatLon& p, double speed, int32_t dueTick) {
    Waypoint w;
    w.lat = p.lat;
    w.lon = p.lon;
    w.groundSpeed = speed;
    w.dueTick = dueTick;
    return w;
}

}  // namespace

// Pushback, engine start and parked have their own branches and return early; the other states
// need at least two waypoints, because path[1] is read unchecked.
void LiveAircraft::planGroundSegment() {
    switch (state) {
        case pushback:
            // startPushback leaves the counter at 2. The first pass here takes it to 1 and settles
            // the turn, the second takes it to 0 and goes over to the engine start.
            --pushbackSteps;
            if (pushbackSteps == 1) {
                // The straight part is done: the tail swings to the reported side, or not at all.
                if (!pushbackTurnKnown) {
                    // Without a known side the last point, which startPushback placed off to one
                    // side, is dropped and the push ends straight. The size test keeps at least
                    // two points in the path.
                    if (path.size() > 2) path.pop_back();
                } else {
                    // The path already ends in the left-hand point and savedWaypoint holds the
                    // right-hand one, so only a right turn needs the exchange. It must happen
                    // before the curve is started.
                    if (pushbackTurnRight) path.back() = savedWaypoint;
                    startCurve();
                    turnAngle = 90.0;
                }
            } else if (pushbackSteps <= 0) {
                targetHeading = position.heading;
                gf_queueClientEvent(objectId, kEngineAutoStart, 0);
                setThrottle(0);
                setFlaps(1);
                setState(engineStart);
                pushbackSteps = 1;
                moveAwayDistance = 900.0;
                holdCounter = 0;
                leavingStand = false;
            }
            timeGroundSegment();
            return;
        case engineStart: timeGroundSegment(); return;
        case parked:
            setMargins(*this);
            if (leavingStand) {
                // The end of the path decides how to leave: less than 90 degrees off the stand
                // heading means pulling out forwards, otherwise pushing back. With a stand heading
                // of 90, a bearing of 120 differs by 30 and pulls out, while 179.6 differs by
                // 89.6, rounds to 90 and pushes back.
                const double a = gf_bearingRad({standLat, standLon}, at(path.back()));
                const double d = std::round(degrees(signedDifference(a, standHeading)));
                if (std::abs(d) < 90.0)
                    startPullOut();
                else
                    startPushback();
            }
            timeGroundSegment();
            return;
        default: break;
    }
    if (!path[1].stop) {
        if (path.size() >= 3 && !path[2].stop) {
            const double d = std::abs(degrees(turnAngleAtNext()));
            if (d > kLeastTurnDeg) {
                const Waypoint& front = path[0];
                const Waypoint& next = path[1];
                // A 60 degree turn after a leg over 50 m, at no more than 43 knots and with 600
                // ticks or more, first gets a midpoint; on a shorter leg it becomes a curve at
                // once. A turn above 160 degrees, or a path returning to its start point, gets no
                // curve and is handled as a plain speed change.
                if (d > kSharpTurnDeg && gf_distanceNm(at(front), at(next)) > kMidpointSegmentNm &&
                    front.groundSpeed <= kMidpointSpeedKt &&
                    std::max(kLeastSegmentTicks, next.dueTick - front.dueTick) >= kMidpointTicks) {
                    insertMidpoint();
                } else if (d <= kLargestCurveDeg && !samePosition(front, path[2])) {
                    startCurve();
                    turnAngle = d;
                } else {
                    splitSpeedChange();
                }
            } else {
                splitSpeedChange();
            }
        } else if (path.size() >= 3) {
            splitSpeedChange();
        } else if (holdCounter <= 0) {
            splitSpeedChange();
        }
        if (!curveActive()) {
            // The plain turn towards targetHeading is considered only without a curve, so that the
            // two do not steer at the same time.
            headingDifference = std::abs(degrees(signedDifference(targetHeading, position.heading)));
            turnNeeded = headingDifference > kLeastTurnDeg;
        } else {
            turnNeeded = false;
        }
    }
    // A free stand near the end of a slow taxi path.
    if (path.back().stop && state == taxi && g_staticParkingActive.load()) {
        // An aircraft that has just left a stand must not be put back on one nearby, so it is
        // excluded unless it is towed. A holding aircraft searches at once; a moving one has to be
        // slow and within 35 m of its path's end.
        const bool justLeft = previousState == parked || previousState == pushback || previousState == engineStart;
        if (towed || !justLeft) {
            if (holdCounter > 0) {
                parkAtStand(arrivedByAir);
            } else if (path[1].groundSpeed <= kSlowTaxiKt &&
                       gf_distanceNm(at(position), at(path.back())) <= kNearPathEndNm) {
                parkAtStand(false);
            }
        }
    }
    // The timing comes last because the steps above may have inserted points or replaced the whole
    // path.
    timeGroundSegment();
}

// Expects the leg as planned, with at least two waypoints. Outside the take-off run the throttle
// is fixed, while during it the steps follow the speeds of both points: 18 knots now and 22 next
// gives step 1, 10 now and 26 next gives step 2.
void LiveAircraft::startGroundSegment() {
    const Waypoint& front = path[0];
    const Waypoint& next = path[1];
    if (state == airborne || state == parked) {
        setState(taxi);
    } else if (!takeOffStarted) {
        if (touchedDown)
            rollOutStep();
        else
            setThrottle(category == kRotorcraft ? 4 : 0);
    } else if (category == kRotorcraft || front.groundSpeed >= 25.0 || next.groundSpeed >= 30.0) {
        setThrottle(4);
    } else if (front.groundSpeed >= 20.0 || next.groundSpeed >= 25.0) {
        setThrottle(2);
    } else if (front.groundSpeed >= 15.0 || next.groundSpeed >= 20.0) {
        setThrottle(1);
    } else {
        setThrottle(0);
    }
    // The margins set by startTakeOffRoll have to last through the whole roll, so they do not
    // decay here, nor during the roll-out.
    if (!touchedDown && !takeOffStarted) decayMargins(*this);
    if (flareStage == 0 && state != takeOff) {
        position.pitch = staticPitch;
        pitchStep = 0.0;
        position.bank = 0.0;
        bankStep = 0.0;
    }
    // The share of the curve covered per tick: 1000 ticks left give 0.001. The lower limit covers
    // a waypoint that is nearly or already due.
    if (curveActive()) curveDt = 1.0 / std::max(kLeastSegmentTicks, next.dueTick - lf_tick());
    // A pushback moves tail first, hence the negative speed.
    targetSpeed = state == pushback ? -next.groundSpeed : next.groundSpeed;

    // Take-off detection.
    if (takeOffStarted && state != takeOff && front.groundSpeed >= kMidpointSpeedKt) {
        const auto after = path.begin() + 1;
        const auto slowClimb =
            std::find_if(after, path.end(), [](const Waypoint& w) { return w.verticalSpeed <= kLiftOffClimbFpm; });
        if (slowClimb != path.end()) {
            if (pathAheadFastEnough() && pathAheadAirborne()) {
                altitudeStep = maxClimbStep;
                liftOff();
            }
        } else {
            if (pathAheadAirborne())
                altitudeStep = std::max(next.altitude - position.altitude, 0.1) /
                               std::max(kLeastSegmentTicks, next.dueTick - lf_tick());
            else
                altitudeStep = maxClimbStep;
            liftOff();
        }
    }
}

// Builds the path front, midpoint, end of the straight push and side point. The side is chosen
// only later, in planGroundSegment, so both candidates are prepared here.
void LiveAircraft::startPushback() {
    holdCounter = 0;
    double theta = standHeading + kPi;
    if (theta > kTwoPi) theta -= kTwoPi;
    const Stand* stand = gf_standNumbered(standId);
    // Without the stand record the length of the push is unknown. The path and the state are still
    // untouched at this point.
    if (stand == nullptr) return;
    const int32_t tick = lf_tick();
    const LatLon p1 = gf_destinationPoint(at(position), theta, 2.5 * stand->radius * kFeetPerNm);
    const int32_t h = lf_ticksAt(gf_distanceNm(at(position), p1), standSpeed);
    const Waypoint end = lf_standPoint(p1, standSpeed, tick + h);
    path.front().groundSpeed = standSpeed;
    targetHeading = position.heading;
    path.resize(1);
    path.push_back(end);
    insertMidpoint();
    const LatLon mid = at(path[1]);
    // Right and left are seen along the push, not from the cockpit: with a stand heading of 0 the
    // push goes to 180, so right is 270, which lies to the left of the nose.
    double right = theta + kPi / 2.0;
    if (right > kTwoPi) right -= kTwoPi;
    double left = theta - kPi / 2.0;
    if (left < 0.0) left += kTwoPi;
    const LatLon p2 = gf_destinationPoint(p1, right, halfSpan * kFeetPerNm);
    const LatLon p3 = gf_destinationPoint(p1, left, halfSpan * kFeetPerNm);
    // Half the straight time leads to the midpoint, and the direct way from there to the side
    // point is added. Both side points lie equally far from the midpoint, so one due time serves
    // for both.
    const int32_t sideDue = tick + h / 2 + lf_ticksAt(gf_distanceNm(mid, p2), standSpeed);
    Waypoint side = end;
    side.lat = p2.lat;
    side.lon = p2.lon;
    side.dueTick = sideDue;
    savedWaypoint = side;
    side.lat = p3.lat;
    side.lon = p3.lon;
    path.push_back(side);
    gf_setLights(objectId, kPushbackLights);
    setState(pushback);
    pushbackSteps = 2;
}

void LiveAircraft::startPullOut() {
    leavingStand = false;
    holdCounter = 0;
    // The first target lies one full wing span ahead of the stand; a half span equal to 60 ft
    // gives 120 ft.
    const LatLon p = gf_destinationPoint({standLat, standLon}, standHeading, 2.0 * halfSpan * kFeetPerNm);
    path.front().groundSpeed = standSpeed;
    const Waypoint out = lf_standPoint(p, standSpeed, lf_tick() + lf_ticksAt(gf_distanceNm(at(position), p), standSpeed));
    path.resize(1);
    path.push_back(out);
    setState(taxi);
    targetHeading = position.heading;
    gf_setLights(objectId, kPushbackLights);
    gf_queueClientEvent(objectId, kEngineAutoStart, 0);
    setThrottle(0);
    setFlaps(1);
    if (LOG.value) gf_log(fmt::format("{:8}: {:8} pulling out", gf_standNameText(standId), callsign));
}

// Returns true only when a stand was claimed and the path now leads onto it. On false the path and
// state are unchanged.
bool LiveAircraft::parkAtStand(bool arrivedByAirSearch) {
    const Waypoint& back = path.back();
    // Each path end is searched once in a row. It is remembered before the search, so a refused or
    // fruitless search is not repeated until the path ends elsewhere.
    if (back.lat == lastStandSearchLat && back.lon == lastStandSearchLon) return false;
    lastStandSearchLat = back.lat;
    lastStandSearchLon = back.lon;
    const auto found = gf_findFreeStand(at(back), *this, arrivedByAirSearch ? kStandSearchByAirNm : kStandSearchNm,
                                        arrivedByAirSearch);
    if (found == g_stands.end()) return false;
    const Stand& stand = *found;
    // A stand that is reserved or is the nearest to the user is refused outright; no second choice
    // is looked for.
    const std::string reserved = g_activeReservedStand;
    if (!reserved.empty() && reserved == stand.name) return false;
    const std::string userStand = gf_nearestStandName({g_userAircraft.lat, g_userAircraft.lon});
    if (!userStand.empty() && userStand == stand.name) return false;
    gf_claimStandForLive(*this, stand);
    gf_clearStandForLive(*this, stand);
    standLat = stand.lat;
    standLon = stand.lon;
    standHeading = stand.heading;
    standId = stand.number;
    cargoStand = stand.cargo;
    // This drops the path's other points, and with them the one that back refers to, so back must
    // not be used from here on. pathIntoStand relies on the single point left as its start.
    path.resize(1);
    setState(parking);
    // The path onto the stand replaces whatever turn was being set up.
    clearCurve();
    turnNeeded = false;
    pathIntoStand({stand.lat, stand.lon}, stand.heading);
    return true;
}

void LiveAircraft::pathIntoStand(const LatLon& stand, double standHeadingRad) {
    const double s = standSpeed;
    Waypoint& last = path.back();
    const int32_t e = lf_ticksAt(gf_distanceNm(at(last), stand), s);
    last.groundSpeed = s;
    // The comparison is exact; if the path already ends on the stand, the entry point itself is
    // marked as a stop.
    const bool alreadyThere = last.lat == stand.lat && last.lon == stand.lon;
    const Waypoint& front = path.front();
    Waypoint in;
    in.lat = stand.lat;
    in.lon = stand.lon;
    in.roll = position.bank;
    in.altitude = position.altitude;
    in.groundSpeed = s;
    in.trueAirspeed = s;
    in.track = degrees(standHeadingRad);
    in.stop = alreadyThere;
    in.adsbHeading = front.adsbHeading;
    // The entry takes at least 100 ticks and the final rest point follows 50 later: a computed 40
    // becomes 100 and 150, a computed 720 stays 720 and 770.
    in.dueTick = front.dueTick + std::max(100, e);
    Waypoint rest = in;
    rest.groundSpeed = 0.0;
    rest.trueAirspeed = 0.0;
    rest.stop = true;
    rest.dueTick = in.dueTick + 50;
    path.push_back(in);
    path.push_back(rest);
    targetHeading = standHeadingRad;
    if (holdCounter > 0) resetMargins(*this);
}

void LiveAircraft::arriveAtStand() {
    // More than 2 m away counts as not arrived, and the aircraft goes back to taxiing without
    // occupying the stand.
    if (gf_distanceNm(at(position), {standLat, standLon}) > kAtStandNm) {
        setState(taxi);
        return;
    }
    setState(parked);
    gf_setStandOccupied(standId, true);
    parkedAt = gf_weekTime();
    if (towed && LOG.value) gf_log(fmt::format("          towed aircraft {} parks", description()));
    path.front().stop = true;
    parkedSince = steadyNow100ns();
    standDistanceLast = 0.0;
    standLeaveCount = 0;
    markCargoStand();
    setParkedConfiguration();
    if (LOG.value) gf_log(fmt::format("{:8}: {:8} arrived at stand", gf_standNameText(standId), callsign));
    g_newLiveToCompare.push_back(hexid);
    // The stand is learned for the airline only if that is known and the aircraft's cargo flag
    // matches the stand's as copied when it was claimed.
    if (!airl.empty() && cargo == cargoStand && gf_addRealOption(standId, *this, false, parkedAt, false)) {
        gf_storeSoftLearnSlot(hexid, parkedAt.slot);
        gf_enforceMaxPark(0);
    }
}

// Corrects the shared stand record when a cargo aircraft parks on a stand not marked for cargo.
// Passenger aircraft never clear the mark.
void LiveAircraft::markCargoStand() {
    if (!cargo || cargoStand) return;
    Stand* stand = gf_standNumbered(standId);
    if (stand == nullptr) return;
    stand->cargo = true;
    stand->cargoChanged = true;
    gf_countStandUpdate();  // the window's count follows
    gf_logError(fmt::format("{} stand: {}, cargo attribute set to true, {} parked here", gf_parkAirportFilter().code,
                            stand->name, description()));
}

// Setting takeOffStarted makes startGroundSegment use the speed-dependent throttle steps and look
// for the lift-off.
void LiveAircraft::startTakeOffRoll() {
    if (towed) gf_logError("towed aircraft takes-off?");
    takeOffStarted = true;
    setThrottle(0);
    if (category != kRotorcraft) gf_queueClientEvent(objectId, kSpoilersSet, 0);
    setFlaps(1);
    approachConfig = false;
    arrivedByAir = false;
    climbConfig = false;
    gf_setLights(objectId, kTakeOffLights);
    earlyMargin = 3000;
    lateMargin = 5000;
    if (!airl.empty()) gf_learnSoftOption(*this, true);
}

void LiveAircraft::rollOutStep() {
    // Leaving the runway is recognised by heading alone: after a touchdown on 270 degrees, 280
    // still counts as rolling out and 286 as having left.
    if (std::abs(signedDifference(position.heading, touchdownHeading)) >= kRunwayLeftRad) {
        // The runway is left.
        setFlaps(0);
        // Clearing the flag ends the roll-out, so startGroundSegment no longer calls this method.
        touchedDown = false;
        touchdownHeading = 0.0;
        setThrottle(category == kRotorcraft ? 4 : 0);
        if (category != kRotorcraft) gf_queueClientEvent(objectId, kSpoilersSet, 0);
        if (category != 0) writeThrottles(0.0, 0.0, 0.0);
        gf_setLights(objectId, kRunwayLeftLights);
    } else if (path[0].groundSpeed <= kRollOutSlowKt) {
        if (category != kRotorcraft) gf_queueClientEvent(objectId, kSpoilersSet, 0);
        if (category != 0) writeThrottles(0.0, 0.0, 0.0);
        setFlaps(1);
    }
}
