// Motion of a live aircraft along its reported path: the segment set-up when
// the front waypoint falls due (timing against the reported due ticks, steps
// per tick, curves and midpoints), one tick of movement, and what happens when
// the reports run out (holding, a few dead-reckoned points, removal).
// Main-loop thread only.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "airports/airport_file.h"
#include "airports/stand_learning.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "simlink/sim_link_state.h"
#include "traffic/motion_internal.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"

using namespace motion;

namespace {

constexpr double kMetresPerDegree = 111132.95;
constexpr double kHeadingToleranceDeg = 0.5;
constexpr double kLargestCurveT = 0.999999;
constexpr double kHoldSpacing = 1.2;
// Three seconds at 100 ticks a second.
constexpr int32_t kHoldStepTicks = 300;
// A generous bound on the set-up rounds of one due waypoint (stops skipped,
// dead-reckoned points added); each round shrinks the path or the points left.
constexpr int kMaxRounds = 256;

int32_t lf_tick() { return g_tickCounter.load(); }

// Longitude difference b - a across the date line.
double lf_lonDelta(double from, double to) {
    // From 179.5 to -179.5 the raw -359 becomes +1, the short way east.
    double d = to - from;
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

double lf_foldedLatitude(double lat) { return lat > 180.0 ? lat - 360.0 : lat; }

// Due tick of the next waypoint from an estimated arrival: clamped to the
// reported due tick and the margins (unless the aircraft dead-reckons).
void lf_clampDue(LiveAircraft& a, Waypoint& next, int64_t due) {
    const int32_t tick = lf_tick();
    // A positive holdCounter skips the margins. With a reported due tick of 10000 and margins of
    // 3000, an estimate of 14000 becomes 13000 and one of 6000 becomes 7000; the result is then
    // kept from falling before the current tick.
    if (a.holdCounter <= 0) {
        if (due > int64_t{next.dueTick} + a.lateMargin)
            due = int64_t{next.dueTick} + a.lateMargin;
        else
            due = std::max(due, int64_t{next.dueTick} - a.earlyMargin);
    }
    next.dueTick = static_cast<int32_t>(std::clamp<int64_t>(due, tick, INT32_MAX));
}

bool lf_userPositionKnown() {
    const double lat = g_userAircraft.lat;
    const double lon = g_userAircraft.lon;
    return !(lat >= 0.0 && lat <= 0.0009 && lon >= 0.0 && lon <= 0.05);
}

}  // namespace

bool motion::categoryOn(uint32_t category) {
    switch (category) {
        case 0: return LIGHT_AIRCRAFT.value;
        case 4: return HIGH_PERF_AIRCRAFT.value;
        case 5: return HELICOPTERS.value;
        default: return true;
    }
}

// Sets up the next segment, or removes the aircraft when handlePathEnd() cannot add a waypoint. A
// round that drops a stop or adds a point loops back to test the path again; an exception or 256
// rounds without a segment also end in removal.
void LiveAircraft::nextPosMain() {
    const auto giveUp = [this] {
        if (state != parked) gf_learnSoftOption(*this, state != airborne);
        removeAircraft();
    };
    try {
        for (int round = 0; round < kMaxRounds; ++round) {
            if (path.size() < 2) {
                if (handlePathEnd()) continue;
                giveUp();
                return;
            }
            // An aircraft in flight, rotorcraft apart, cannot wait at a point, so the stop is
            // dropped and the waypoint after it becomes the target.
            if (!onGround && path[1].stop && category != kRotorcraft) {
                path.erase(path.begin() + 1);
                continue;
            }
            advanceWaypoint();
            return;
        }
        throw std::runtime_error("no segment after " + std::to_string(kMaxRounds) + " rounds");
    } catch (const std::exception& e) {
        gf_logError(fmt::format("nextPosMain: {}", e.what()));
        giveUp();
    }
}

// NaN control offsets mean no curve; curveActive() tests just these.
void LiveAircraft::clearCurve() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    curve.tStart = nan;
    curve.tEnd = nan;
    curve.controlEast = nan;
    curve.controlNorth = nan;
    curveT = 0.0;
}

bool LiveAircraft::curveActive() const { return !std::isnan(curve.controlEast) && !std::isnan(curve.controlNorth); }

// The order matters: the old curve goes first, planning sets the due tick and may change the path,
// then the steps per tick are derived from the result. Dropping the front last makes the segment's
// target the new front, from which the next call starts.
void LiveAircraft::advanceWaypoint() {
    clearCurve();
    // Two equal positions have no bearing, so the point becomes a stop and targetHeading keeps its
    // value.
    if (samePosition(path[0], path[1])) path[1].stop = true;
    if (!path[1].stop) targetHeading = gf_bearingRad(at(path[0]), at(path[1]));
    if (onGround)
        planGroundSegment();
    else
        planAirSegment();
    if (path.size() < 2) return;
    const Waypoint& next = path[1];
    if (next.stop) {
        latStep = 0.0;
        lonStep = 0.0;
        if (!touchedDown && !takeOffStarted) decayMargins(*this);
    } else {
        // Steps run from the actual position, not from path[0], so an offset left from the last
        // segment is worked off by the due tick. 0.01 degrees in 200 ticks gives 0.00005 a tick;
        // the floor of 25 prevents a division by zero.
        const int32_t n = std::max(kLeastSegmentTicks, next.dueTick - lf_tick());
        latStep = (next.lat - position.lat) / n;
        lonStep = lf_lonDelta(position.lon, next.lon) / n;
        if (onGround)
            startGroundSegment();
        else
            startAirSegment();
    }
    path.pop_front();
}

void LiveAircraft::planAirSegment() {
    Waypoint& front = path[0];
    Waypoint& next = path[1];
    if (next.stop) {
        if (category == kRotorcraft) timeGroundSegment();
        return;
    }
    double speed = 0.0;
    if (approachConfig && !next.airborne)
        speed = front.groundSpeed > 0.0 ? front.groundSpeed : 100.0;
    else
        speed = segmentSpeed();
    const int32_t t = segmentTicks(gf_distanceNm(at(front), at(next)), speed);
    lf_clampDue(*this, next, int64_t{lf_tick()} + t);
}

void LiveAircraft::timeGroundSegment() {
    const int32_t tick = lf_tick();
    const Waypoint& front = path[0];
    Waypoint& next = path[1];
    if (next.stop) {
        // The aircraft waits there: its waiting time is kept.
        const int64_t wait = std::max<int64_t>(kLeastSegmentTicks, int64_t{next.dueTick} - front.dueTick);
        // With the front due at 1000, next at 1600 and now 1100, 500 ticks remain and e is 1600.
        // At 1590 only 10 remain, so 25 are taken and e is 1615.
        const int64_t e = tick + std::max<int64_t>(kLeastSegmentTicks, front.dueTick + wait - tick);
        lf_clampDue(*this, next, e);
        return;
    }
    currentTurnRate = turnRate;
    const double c = gf_distanceNm(at(front), at(next));
    const int32_t t = segmentTicks(c, segmentSpeed());
    if (curveActive() || turnNeeded) {
        const double angle = turnNeeded ? headingDifference : turnAngle;
        // The degree value divided by the rate per tick, as the turn has always been timed.
        const double steps = currentTurnRate > 0.0 ? std::round(angle / currentTurnRate / 100.0) : 1.0;
        const double g = std::max(1.0, std::min(steps, 1e9));
        if (angle != 0.0 && c > 0.0) {
            const double r = t / g;
            if (angle <= 45.0) {
                if (r >= 1.2) {
                    // The rate is eased by the smallest of three ratios. For r 9, an angle of 30
                    // and 0.05 nm they are 3, about 2.92 and 9, so the rate is divided by 2.92; a
                    // sharper turn or a longer segment is eased less.
                    const double x = std::min({r * 10.0 / angle, r * 30.0 / 1852.0 / c, r});
                    if (x != 0.0) currentTurnRate /= x;
                } else if (r != 0.0) {
                    // Below 1 the turn would not fit, so r 0.5 doubles the rate; from 1 to 1.2 it
                    // is eased slightly.
                    currentTurnRate /= r;
                }
            } else {
                currentTurnRate *= std::min(r, std::min(angle, 90.0) / 30.0);
                // decayMargins() may have lowered the margins to 1000; sharp turns get at least
                // 2000 back before setDueTick() applies them.
                if (angle >= 90.0) {
                    earlyMargin = std::max(earlyMargin, 2000);
                    lateMargin = std::max(lateMargin, 2000);
                }
            }
        }
    }
    setDueTick(t);
}

void LiveAircraft::setDueTick(int ticks) { lf_clampDue(*this, path[1], int64_t{lf_tick()} + ticks); }

double LiveAircraft::segmentSpeed() const {
    const Waypoint& front = path[0];
    const Waypoint& next = path[1];
    // Without reported speeds the reported times give one: 0.5 nm in 1800 ticks is 100 knots. The
    // floor of 1 knot keeps segmentTicks() from dividing by zero.
    if (front.groundSpeed == 0.0 && next.groundSpeed == 0.0) {
        const double ticks = std::max<int64_t>(kLeastSegmentTicks, int64_t{next.dueTick} - front.dueTick);
        return std::max(1.0, gf_distanceNm(at(front), at(next)) * kTicksPerHour / ticks);
    }
    return (front.groundSpeed + next.groundSpeed) / 2.0;
}

// Radians, positive to the right, measured from the current heading rather than from the leg to
// path[1]; 0 when no leg follows.
double LiveAircraft::turnAngleAtNext() const {
    if (path.size() <= 2) return 0.0;
    return signedDifference(gf_bearingRad(at(path[1]), at(path[2])), position.heading);
}

void LiveAircraft::insertMidpoint() {
    const Waypoint& front = path[0];
    const Waypoint& next = path[1];
    Waypoint mid = front;
    mid.dueTick = static_cast<int32_t>((int64_t{front.dueTick} + next.dueTick) / 2);
    mid.lat = (front.lat + next.lat) / 2.0;
    mid.lon = front.lon + lf_lonDelta(front.lon, next.lon) / 2.0;
    mid.groundSpeed = (front.groundSpeed + next.groundSpeed) / 2.0;
    mid.altitude = (front.altitude + next.altitude) / 2.0;
    mid.airborne = mid.altitude > 0.0;
    if (mid.altitude <= 0.0) mid.altitude = 0.0;
    mid.stop = false;
    path.insert(path.begin() + 1, mid);
}

// From 10 to 30 knots the midpoint gets 20, so the halves are timed at 15 and 25 knots instead of
// the whole at 20. Segments under 100 metres stay whole.
void LiveAircraft::splitSpeedChange() {
    const Waypoint& front = path[0];
    const Waypoint& next = path[1];
    if ((front.groundSpeed > 0.0 || next.groundSpeed > 0.0) && std::abs(front.groundSpeed - next.groundSpeed) > 5.0 &&
        gf_distanceNm(at(front), at(next)) * 1852.0 >= 100.0)
        insertMidpoint();
}

// Replaces the corner at path[1] by a quadratic Bezier curve from the current position to path[2],
// with the corner as control point. Offsets are metres north and east of the origin, longitude
// scaled by the cosine of its latitude. Erasing the corner makes the curve's end the next
// waypoint.
void LiveAircraft::startCurve() {
    if (path.size() < 3) return;
    Waypoint& third = path[2];
    if (third.groundSpeed == 0.0) third.groundSpeed = (path[0].groundSpeed + path[1].groundSpeed) / 2.0;
    curve.originLat = position.lat;
    curve.originLon = position.lon;
    curve.tStart = 0.0;
    curve.tEnd = 1.0;
    const double cosPhi = std::cos(lf_foldedLatitude(curve.originLat) * kDegToRad);
    curve.endNorth = (third.lat - curve.originLat) * kMetresPerDegree;
    curve.endEast = cosPhi * kMetresPerDegree * lf_lonDelta(curve.originLon, third.lon);
    curve.controlNorth = (path[1].lat - curve.originLat) * kMetresPerDegree;
    curve.controlEast = cosPhi * kMetresPerDegree * lf_lonDelta(curve.originLon, path[1].lon);
    path.erase(path.begin() + 1);
}

// The start lies at offset 0, so its Bezier term drops out, and the heading is the tangent's.
// Control 100 north and end 100 north, 100 east give 75 north, 25 east and 45 degrees at x = 0.5.
// A false result may still have written the outputs, so callers must discard them.
bool TurnCurve::curvePoint(double t, double& lat, double& lon, double& heading) const {
    if (std::isnan(controlEast) || std::isnan(controlNorth) || !(t >= tStart && t <= tEnd)) return false;
    const double x = (t - tStart) / (tEnd - tStart);
    if (!(x >= 0.0 && x <= 1.0)) return false;
    const double y = 1.0 - x;
    const double north = 2.0 * x * y * controlNorth + x * x * endNorth;
    const double east = 2.0 * x * y * controlEast + x * x * endEast;
    const double dEast = 2.0 * y * controlEast + 2.0 * x * (endEast - controlEast);
    const double dNorth = 2.0 * y * controlNorth + 2.0 * x * (endNorth - controlNorth);
    heading = std::atan2(dEast, dNorth);
    if (heading < 0.0) heading += kTwoPi;
    if (heading > kTwoPi) heading -= kTwoPi;
    const double cosPhi = std::cos(lf_foldedLatitude(originLat) * kDegToRad);
    lat = originLat + north / kMetresPerDegree;
    lon = originLon + east / (cosPhi * kMetresPerDegree);
    return std::isfinite(lat) && std::isfinite(lon) && std::isfinite(heading);
}

// Makes one step of currentTurnRate in the shorter direction: from 350 to 10 degrees the left-turn
// test fails, so it turns right through 360. Within half a degree of the target the heading is
// left alone.
void LiveAircraft::turnStep(double target) {
    const double a = degrees(position.heading);
    const double b = degrees(target);
    if (std::abs(a - b) <= kHeadingToleranceDeg) return;
    int direction = -1;
    if (a <= 180.0) {
        if (a < b && b < a + 180.0) direction = 1;
    } else if (!(b > a - 180.0 && b < a)) {
        direction = 1;
    }
    position.heading = foldHeading(position.heading + direction * currentTurnRate);
}

void LiveAircraft::moveOneTick() {
    const SimPosition before = position;
    if (curveActive()) {
        curveT = std::min(curveT + curveDt, kLargestCurveT);
        double lat = 0.0;
        double lon = 0.0;
        double heading = 0.0;
        if (curve.curvePoint(curveT, lat, lon, heading)) {
            position.lat = lat;
            position.lon = lon;
            // Pushed back, the aircraft moves tail first, so its nose points against the tangent.
            if (state == pushback) heading = foldHeading(heading + kPi);
            turnStep(heading);
        } else {
            gf_log(fmt::format("{} error in curve at index: {:.2F}", callsign, curveT));
        }
    } else {
        switch (state) {
            case taxi:
            case pushback:
            case engineStart:
                if (turnNeeded) turnStep(targetHeading);
                break;
            case parking: turnStep(targetHeading); break;
            default: position.heading = foldHeading(position.heading + headingStep); break;
        }
        // During engine start it may turn but stays where it is.
        if (state != engineStart) {
            position.lat += latStep;
            position.lon += lonStep;
        }
    }
    attitudeTick();
    if (position.lon > 180.0) position.lon -= 360.0;
    if (position.lon < -180.0) position.lon += 360.0;
    // Whatever the reports were, the simulator only ever gets finite values.
    for (double SimPosition::*field : {&SimPosition::lat, &SimPosition::lon, &SimPosition::pitch, &SimPosition::bank,
                                       &SimPosition::heading, &SimPosition::altitude})
        if (!std::isfinite(position.*field)) position.*field = before.*field;
}

// True means a waypoint was appended and nextPosMain() can try again; false means the aircraft
// goes. holdCounter is 0 while no points have been added, counts those left down to 1, and becomes
// -1 when used up: extrapolate(8) thus yields eight points before removal, unless a report resets
// it.
bool LiveAircraft::handlePathEnd() {
    if (path.empty()) return false;
    const int32_t tick = lf_tick();
    if (state == parking) {
        arriveAtStand();
    } else if ((state == taxi && !takeOffStarted && !touchedDown) || state == engineStart) {
        // Holding at the end of the reported path.
        for (const LiveAircraft& other : g_liveAircraft) {
            if (&other == this || !other.onGround || other.state != taxi || other.simStatus != inSim ||
                other.objectId == objectId)
                continue;
            // Too close to another taxiing aircraft, it does not hold but goes.
            if (gf_distanceNm(at(position), at(other.position)) < kHoldSpacing * (halfSpan + other.halfSpan)) {
                clearHoldWatch(*this);
                return false;
            }
        }
        if (holdWatch) {
            // 6000 ticks are a minute and the division drops the rest: with a limit of 5, holding
            // ends at six full minutes.
            if ((tick - holdStartTick) / 6000 > MAX_HOLDING_MINUTES.value) return false;
        } else {
            holdStartTick = tick;
        }
        holdWatch = true;
        Waypoint hold = path.front();
        hold.dueTick += kHoldStepTicks;
        hold.groundSpeed = 0.0;
        hold.stop = true;
        path.push_back(hold);
        holdCounter = 1;
        return true;
    }
    if (holdCounter < 0) return false;
    if (holdCounter == 1) {
        holdCounter = -1;
        return false;
    }
    if (holdCounter > 1) {
        extrapolate(holdCounter - 1);
        return true;
    }
    int n = 0;
    if (!categoryOn(category)) {
        n = 0;
    } else if (onGround) {
        n = state == parked ? 1 : 10;
    } else if (g_autoRange10Nm.load()) {
        n = 0;
    } else if (!lf_userPositionKnown()) {
        n = 8;
    } else if (gf_distanceNm(at(position), {g_userAircraft.lat, g_userAircraft.lon}) >= g_rangeNm.load() - 0.5) {
        // No points within 0.5 nm of the range's edge or beyond: at a range of 40 nm, from 39.5
        // on.
        n = 0;
    } else {
        n = 8;
    }
    if (n <= 0) return false;
    extrapolate(n);
    return true;
}

void LiveAircraft::extrapolate(int n) {
    holdCounter = n;
    const Waypoint& front = path.front();
    Waypoint w = front;
    const bool onTheGround = onGround;
    const double seconds = onTheGround ? 3.0 : 8.0;
    if (front.stop || state == parked) {
        w.stop = true;
        w.groundSpeed = 0.0;
    } else {
        double m = front.groundSpeed;
        if (!onTheGround) {
            if (approachConfig) {
                // From n = 8 the first five points each lose 10 percent and the last three keep
                // their speed.
                if (n >= 4) m = std::max(1.0, 0.90 * m);
            } else {
                m = std::max(1.0, 0.95 * m);
            }
        } else if (touchedDown) {
            // On the landing roll each point drops one level: 150, 100, 80, 60, 30, 20 knots.
            m = m >= 140.0 ? 100.0 : m >= 100.0 ? 80.0 : m >= 80.0 ? 60.0 : m >= 60.0 ? 30.0 : 20.0;
            w.verticalSpeed = 0.0;
        } else if (takeOffStarted) {
            // The take-off roll gains likewise: 30, 40, 80, 110, 150, 170, 180 knots, with climb
            // rates from 150 on.
            if (m <= 30.0) {
                m = 40.0;
            } else if (m <= 60.0) {
                m = 80.0;
            } else if (m <= 100.0) {
                m = 110.0;
            } else if (m <= 140.0) {
                m = 150.0;
                w.verticalSpeed = 600.0;
            } else if (m <= 160.0) {
                m = 170.0;
                w.verticalSpeed = 1200.0;
            } else {
                m = 180.0;
                w.verticalSpeed = 2400.0;
            }
        } else {
            w.stop = true;
            m = 0.0;
        }
        w.groundSpeed = m;
        if (m > 0.0) {
            // The distance is in feet: 100 knots for 3 seconds is 300 * 100 * 6076.11549 / 360000,
            // about 506.
            const LatLon p =
                gf_destinationPoint(at(front), position.heading, seconds * 100.0 * m * kFeetPerNm / kTicksPerHour);
            w.lat = p.lat;
            w.lon = p.lon;
            w.stop = samePosition(w, front);
        }
        if (!w.stop) {
            if (approachConfig && flareStage == 0) {
                w.verticalSpeed = -667.0;
                w.altitude = front.altitude - seconds * 10.005;
                w.airborne = w.altitude > 0.0;
                if (w.altitude <= 0.0) w.altitude = 0.0;
            } else if (state == takeOff) {
                w.verticalSpeed = 1500.0;
                w.altitude = front.altitude + seconds * 25.0;
                w.airborne = w.altitude > 0.0;
                if (w.altitude <= 0.0) w.altitude = 0.0;
            }
        }
    }
    // A parked aircraft gets one point 604800 seconds, seven days, ahead.
    const int32_t spacing = state == parked ? 604800 : onTheGround ? 3 : 8;
    w.dueTick = front.dueTick + 100 * spacing;
    if (state == parked) {
        // Without reports the aircraft no longer counts as arrived, which puts it under the aging
        // in gf_collectLiveStayers().
        arrivedAtStand = false;
        gf_setStandOccupied(standId, false);
    }
    path.push_back(w);
}
