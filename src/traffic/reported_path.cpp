// How a new report of a known live aircraft joins its reported path: stops
// detected and merged, reports behind an approaching aircraft refused, a
// parked aircraft's reports deciding whether it leaves its stand, and the
// reports that only steer a pushback or end the wait with engines running.
// Also the path reset for an object created again. Main-loop thread only.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "airports/airport_file.h"
#include "airports/stand_learning.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/week_time.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "traffic/motion_internal.h"
#include "traffic/traffic_queue.h"

using namespace motion;

namespace {

// Compared with > before the new point is added, so a path can reach 201 points; the next report
// then removes the aircraft.
constexpr std::size_t kPathLimit = 200;
// In degrees for both axes: about 17 m of latitude, and less ground distance in longitude away
// from the equator.
constexpr double kNearDegrees = 0.00015;
constexpr double kParkedRadiusNm = 0.0458963282937365;        // 85 m
constexpr double kParkedRemovalNm = 0.10799136069114472;      // 200 m
constexpr double kStandStepNm = 0.0016198704103671706;        // 3 m
constexpr int32_t kShortStopSeconds = 15;
constexpr double kStopRadiusNm = 0.011879049676025918;        // 22 m
constexpr double kBehindApproach = 90.0 * kDegToRad;
constexpr double kBehindRollOut = 150.0 * kDegToRad;
constexpr double kDeadReckonTurnBack = 100.0 * kDegToRad;
constexpr double kTakeOffSpeedKt = 43.0;
// Ticks are hundredths of a second: 604800 seconds of a week times 100.
constexpr int32_t kWeekTicks = 60480000;

int32_t lf_tick() { return g_tickCounter.load(); }

// True for a report that must not become a stop of an aircraft moving fast.
bool lf_refuseStop(const LiveAircraft& a, const Waypoint& report, const Waypoint& back, double fastKt) {
    // The take-off clause needs a moving report: with take-off started and a last point at 60 kt,
    // a report at 58 kt is refused as a stop, while one at 0 kt passes this clause.
    return report.airborne || (a.simStatus == inSim && !a.onGround) ||
           (a.takeOffStarted && report.groundSpeed > 0.0 && back.groundSpeed >= fastKt);
}

}  // namespace

// The switch on the state decides the fate of a report. A return means it was dropped, used only
// for steering, or already stored; a break sends it through the shared tail, which merges stops,
// puts it in time order, detects a take-off and appends it. The report is taken by value because
// the filters rewrite it.
void LiveAircraft::addReportedPosition(Waypoint report) {
    // The filters below read path.back(), so the first report has to be stored without them.
    if (path.empty()) {
        path.push_back(report);
        return;
    }
    if (path.size() > kPathLimit) {
        removeAircraft();
        return;
    }
    // While the hold is watched, the aircraft should still be near the front point. The distance
    // is turned from nautical miles into metres to compare it with the option.
    if (holdWatch && gf_distanceNm(at(path.front()), at(report)) * 1852.0 > HOLDING_THRESHOLD_METERS.value) {
        clearHoldWatch(*this);
        removeAircraft();
        return;
    }
    const int32_t tick = lf_tick();
    switch (state) {
        case unplaced:
            if (filterStopReport(report)) {
                // Due ticks must rise strictly along the path. With a last point due at 5000, a
                // report due at 4990 is moved to 5001. This branch returns early and so needs its
                // own copy of the rule.
                if (report.dueTick <= path.back().dueTick) report.dueTick = path.back().dueTick + 1;
                path.push_back(report);
            }
            return;
        case parking:
        case parked:
            if (simStatus < inSim || !checkStandReport(report)) return;
            break;
        case pushback: {
            // Reports during a pushback never enter the path. They only tell the side of the turn,
            // and only while pushbackSteps is 2.
            if (STRAIGHT_PBS_ONLY.value || pushbackSteps != 2) return;
            // A track of exactly 0 without a true heading counts as no direction given.
            if (!report.trueHeading && report.track == 0.0) return;
            const double heading = report.trueHeading ? *report.trueHeading : radians(report.track);
            pushbackTurnRight = signedDifference(heading, position.heading) > 0.0;
            pushbackTurnKnown = true;
            return;
        }
        case engineStart: {
            const double d = gf_distanceNm(at(position), at(report));
            // Taxi starts once the aircraft is over 2.75 half spans away and farther than at the
            // report before, or at once beyond 6. With a half span of 0.01 nm, 0.03 nm after 0.02
            // nm is enough, but 0.03 nm after 0.04 nm is not.
            if ((d > 2.75 * halfSpan && d > moveAwayDistance) || d > 6.0 * halfSpan) {
                report.stop = false;
                if (holdCounter > 0) {
                    path.front().dueTick = tick + 1;
                    resetMargins(*this);
                }
                pushbackTurnKnown = false;
                pushbackSteps = 0;
                setState(taxi);
                clearStand(*this);
                clearHoldWatch(*this);
                break;
            }
            // The start tick is set only when the watch begins, so later reports from the same
            // place do not restart the wait.
            if (!holdWatch) {
                holdWatch = true;
                holdStartTick = tick;
            }
            moveAwayDistance = d;
            return;
        }
        default:
            if (approachConfig || touchedDown) {
                if (!filterApproachReport(report)) return;
                break;
            }
            if (!filterStopReport(report)) return;
            if (holdCounter > 0) {
                // An aircraft in the air whose path ran out is not sent back by a late report: 100
                // degrees or more off its heading is refused, before margins or due ticks are
                // touched.
                if (!onGround &&
                    std::abs(signedDifference(gf_bearingRad(at(path.back()), at(report)), position.heading)) >=
                        kDeadReckonTurnBack)
                    return;
                resetMargins(*this);
                path.front().dueTick = tick + 1;
                clearHoldWatch(*this);
            }
            break;
    }

    // Stop merging.
    if (!report.airborne && path.back().stop) {
        if (!report.stop) {
            removeSmallStop(report);
        } else if (std::all_of(path.begin(), path.end(), [](const Waypoint& w) { return w.stop; })) {
            // Only stops are queued, so one is enough: three stops shrink to the first, and the
            // new report becomes the second.
            path.resize(1);
        }
    }
    // Done after the merging, because that may have changed which point is last.
    if (path.back().dueTick >= report.dueTick) report.dueTick = path.back().dueTick + 1;

    // Take-off detection.
    if (!takeOffStarted && onGround && simStatus == inSim) {
        // A go-around needs two airborne points in a row, so one stray airborne report during the
        // roll-out does not start it.
        const Waypoint& back = path.back();
        if (touchedDown && back.airborne && report.airborne) {
            // Lifting off again from the roll-out.
            state = taxi;
            takeOffStarted = true;
            setThrottle(3);
            if (category != kRotorcraft) gf_queueClientEvent(objectId, kSpoilersSet, 16383);
            setFlaps(1);
            approachConfig = false;
            arrivedByAir = false;
            climbConfig = false;
            gf_setLights(objectId, LightSet{1, 1, 1, 1, 1, 1, 0});
            earlyMargin = 3000;
            lateMargin = 5000;
        } else if (!touchedDown && state == taxi &&
                   (report.airborne || (report.groundSpeed >= kTakeOffSpeedKt && back.groundSpeed >= kTakeOffSpeedKt))) {
            // One airborne report is enough here, but on the ground both the last point and the
            // report must reach the limit: 50 then 44 kt starts the roll, 60 then 42 kt does not.
            startTakeOffRoll();
        }
    }
    path.push_back(report);
    // The first of two lone stops is made due on the next tick, so the aircraft does not wait for
    // an old due time.
    if (path.size() == 2 && path[0].stop && path[1].stop) {
        path[0].dueTick = tick + 1;
        path[0].groundSpeed = path[1].groundSpeed;
    }
}

// Returns false when the report is to be dropped, and otherwise sets its stop flag. A rotorcraft
// gets only the exact position test, so slow hovering movements stay in its path.
bool LiveAircraft::filterStopReport(Waypoint& report) {
    const Waypoint& back = path.back();
    report.stop = samePosition(report, back);
    if (category == kRotorcraft) return true;
    if (report.stop) {
        if (lf_refuseStop(*this, report, back, 30.0)) return false;
        if (report.groundSpeed > 0.0) report.groundSpeed = 0.0;
        return true;
    }
    if (std::abs(report.lat - back.lat) < kNearDegrees && std::abs(report.lon - back.lon) < kNearDegrees) {
        if (lf_refuseStop(*this, report, back, 50.0)) return false;
        // Copying the last point removes position jitter but also copies its due tick; the callers
        // move that tick forward before the report is appended.
        report = back;
        report.groundSpeed = 0.0;
        report.stop = true;
        return true;
    }
    // Zero speed at a new place is doubtful in the air or during take-off, so it is accepted only
    // after a point slower than 50 kt.
    if (report.groundSpeed == 0.0 && (takeOffStarted || report.airborne)) return back.groundSpeed < 50.0;
    return true;
}

// Directions are measured from a path point to the report and compared with the present heading.
// Needs a path that is not empty, and leaves at least one point in it.
bool LiveAircraft::filterApproachReport(Waypoint& report) {
    if (samePosition(report, path.back())) return false;
    const auto behind = [&](const Waypoint& from, double limit) {
        return std::abs(signedDifference(gf_bearingRad(at(from), at(report)), position.heading)) >= limit;
    };
    if (path.size() >= 2) {
        // The newest points may have overshot the report, so up to two are taken off and the
        // report is kept.
        if (behind(path.back(), kBehindApproach)) {
            path.pop_back();
            if (path.size() > 1 && behind(path.back(), kBehindApproach)) path.pop_back();
        }
    } else if (approachConfig) {
        if (behind(path.front(), kBehindApproach)) return false;
    } else if (behind(path.front(), kBehindRollOut)) {
        // The roll-out turned away from its path: start again from here.
        if (holdCounter > 0) return false;
        // The copy keeps the other values of the old front point, but starts where the aircraft is
        // now.
        Waypoint restart = path.front();
        restart.lat = position.lat;
        restart.lon = position.lon;
        restart.dueTick = lf_tick() + 1;
        path.clear();
        path.push_back(restart);
    }
    if (holdCounter > 0) resetMargins(*this);
    const Waypoint& back = path.back();
    // Tested again because the points taken off above may have uncovered one at the same position
    // as the report.
    if (samePosition(report, back)) {
        report.stop = true;
        return true;
    }
    report.stop = false;
    // A landing aircraft is not sped up above 40 kt: after 120 kt a report of 135 becomes 120,
    // while 38 after 30 stays.
    if (report.groundSpeed > back.groundSpeed && report.groundSpeed > 40.0) report.groundSpeed = back.groundSpeed;
    return true;
}

// Returns true when the report may join the path, and false when it is only position noise at the
// stand or the aircraft was removed.
bool LiveAircraft::checkStandReport(Waypoint& report) {
    arrivedAtStand = true;
    const double d = gf_distanceNm({standLat, standLon}, at(report));
    const double radius = previousState == parking ? 2.0 * kParkedRadiusNm : kParkedRadiusNm;
    if (d <= radius) {
        parkedSince = steadyNow100ns();
        if (standDistanceLast == 0.0) {
            standDistanceFirst = d;
            standDistanceLast = d;
            standLeaveCount = 0;
            leavingStand = false;
            return false;
        }
        // The reference distance stays put for moves under 3 m, so slow drift adds up. With a
        // reference of 10 m, 12 m is ignored, 13.5 m counts as a step away and becomes the new
        // reference, and 6 m resets the count.
        if (d < standDistanceLast + kStandStepNm) {
            if (d <= standDistanceLast - kStandStepNm) {
                standLeaveCount = 0;
                leavingStand = false;
            }
            return false;
        }
        ++standLeaveCount;
        standDistanceLast = d;
        const double gained = d - standDistanceFirst;
        // With a half span of 18 m, three steps gaining 12 m in total are enough to leave, and so
        // is a single jump of 19 m.
        if (!((standLeaveCount >= 3 && gained >= 0.5 * halfSpan) || gained > halfSpan)) {
            leavingStand = false;
            return false;
        }
    } else if (state == parking) {
        // Parking abandoned: the aircraft taxis on.
        previousState = parking;
        state = taxi;
        report.stop = false;
        return true;
    } else if (d > kParkedRemovalNm) {
        if (simStatus == inSim) {
            removeAircraft();
            return false;
        }
        return true;
    }
    // Leaving the stand.
    report.stop = false;
    leavingStand = true;
    // An aircraft that was already parked before this state does not release its stand a second
    // time.
    if (previousState == parked) return true;
    releaseStand();
    setState(parked);
    return true;
}

void LiveAircraft::releaseStand() {
    const int32_t tick = lf_tick();
    if (holdCounter > 0) {
        if (state == parked && arrivedByAir) {
            const int32_t sinceArrival = tick - path.front().dueTick + kWeekTicks;
            const int32_t towLimit = category == 3 ? 360000 : category == 2 ? 150000 : category == 1 ? 90000 : 0;
            if (sinceArrival < towLimit) towed = true;
            arrivedByAir = false;
        }
        // Comes after the arrival check above, which still reads the old due tick.
        if (state == parked) path.front().dueTick = tick + 1;
        resetMargins(*this);
    }
    if (!airl.empty() && cargo == cargoStand) {
        const WeekTime now = gf_weekTime();
        // One time value serves both calls, so the stored slot is the one the option was added
        // under.
        if (gf_addRealOption(standId, *this, true, now, true)) gf_storeSoftLearnSlot(hexid, now.slot);
    }
    gf_setStandOccupied(standId, false);
}

// Called when the last point is a stop and the report moves on. It finds the last moving point
// before the stops, looking past five stops at most and not at the front point.
void LiveAircraft::removeSmallStop(const Waypoint& report) {
    const std::size_t size = path.size();
    if (size < 3) return;
    for (std::size_t k = 2; k <= 6 && k < size; ++k) {
        if (!path[size - k].stop) {
            checkstops(static_cast<int>(k), report);
            return;
        }
    }
}

void LiveAircraft::checkstops(int k, const Waypoint& report) {
    const std::size_t size = path.size();
    if (k < 2 || static_cast<std::size_t>(k) > size) return;
    const Waypoint& q = path[size - static_cast<std::size_t>(k)];
    // A stop is dropped when it was short or the aircraft hardly moved. With eight points and k =
    // 3, the path is cut to six, so the moving point becomes the last. Whole seconds count: 1499
    // ticks give 14 and merge.
    if ((path.back().dueTick - q.dueTick) / 100 < kShortStopSeconds ||
        gf_distanceNm(at(q), at(report)) <= kStopRadiusNm)
        path.resize(size - static_cast<std::size_t>(k - 1));
}

// Puts a new front point, due on the next tick, before the old one, so that the object made again
// starts from where the aircraft is now.
void LiveAircraft::prepareRecreation() {
    if (path.empty()) {
        // The object is to be made again before any point was reported.
        gf_logError("hurry up");
        return;
    }
    Waypoint copy = path.front();
    if (state == parked) {
        if (path.size() > 1) {
            gf_log(fmt::format("{:8}: {} {} livery change stream.size: {} !", gf_standNameText(standId), callsign,
                               gf_utcNowHms(), path.size()));
            // Reports queued at the stand are dropped, leaving only the point it is parked on.
            path.resize(1);
        }
        path.front().stop = true;
        copy.stop = true;
        path.front().track = degrees(position.heading);
    } else {
        copy.lat = position.lat;
        copy.lon = position.lon;
        copy.roll = position.bank;
        copy.altitude = position.altitude;
        // The old front stays as the next target, and is a stop only if the aircraft already
        // stands exactly on it.
        path.front().stop = path.front().lat == position.lat && path.front().lon == position.lon;
    }
    copy.dueTick = lf_tick() + 1;
    path.push_front(copy);
    simStatus = recreate;
}
