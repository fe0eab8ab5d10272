// A live aircraft in the air: each air segment's altitude, pitch, bank and
// heading steps, the configuration by height and vertical speed (cruise,
// approach, climb), the lift-off and climb-out, the flare stages, the
// touchdown the simulator reports, and the per-tick attitude step.
// Main-loop thread only.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "foundation/log.h"
#include "foundation/options.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "traffic/motion_internal.h"
#include "traffic/placement.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_step.h"
#include "traffic/weather_reader.h"

using namespace motion;

namespace {

// The row is the category number, 0 to 5. The first column is a speed, the others are angles in
// radians. categoryFlight reads it with at(), so a higher number throws std::out_of_range.
constexpr std::array<CategoryFlight, 6> kCategoryFlight{{
    {90.0, 40.0 * kDegToRad, 0.035 * kDegToRad, 0.01 * kDegToRad},
    {110.0, 35.0 * kDegToRad, 0.0275 * kDegToRad, 0.0085 * kDegToRad},
    {140.0, 30.0 * kDegToRad, 0.02 * kDegToRad, 0.0075 * kDegToRad},
    {150.0, 20.0 * kDegToRad, 0.015 * kDegToRad, 0.005 * kDegToRad},
    {220.0, 90.0 * kDegToRad, 0.1 * kDegToRad, 0.03 * kDegToRad},
    {0.0, 75.0 * kDegToRad, 0.06 * kDegToRad, 0.03 * kDegToRad},
}};

// Pitch is negative with the nose up, so a smaller value is a higher nose.
constexpr double kFlarePitch = -4.0 * kDegToRad;
constexpr double kHighFlightFt = 10000.0;
constexpr double kNearParkAirportNm = 10.0;

int32_t lf_tick() { return g_tickCounter.load(); }

bool lf_largeCategory(uint32_t category) { return category >= 1 && category <= 3; }

// The park airport's elevation for an aircraft that lands at `point`: only
// at the park airport itself. Anywhere else the ground lies at a height the
// park airport says nothing about.
std::optional<double> lf_parkElevationAt(const LatLon& point) {
    const ParkAirportFilter park = gf_parkAirportFilter();
    if (park.code.empty() || gf_distanceNm(point, {park.lat, park.lon}) > kParkAirportGroundNm) return std::nullopt;
    return park.elevation;
}

}  // namespace

const CategoryFlight& motion::categoryFlight(uint32_t category) { return kCategoryFlight.at(category); }

// Turns the leg from path[0] to path[1] into steps per tick, which attitudeTick then adds to the
// altitude, pitch and bank. The path must hold at least two waypoints. The leg length never falls
// below kLeastSegmentTicks, so an overdue waypoint gives neither a zero divisor nor a huge step.
void LiveAircraft::startAirSegment() {
    const int32_t n = std::max(kLeastSegmentTicks, path[1].dueTick - lf_tick());
    if (state != takeOff && state != airborne) setState(airborne);
    targetSpeed = path[1].trueAirspeed;
    targetVerticalSpeed = path[1].verticalSpeed;
    const CategoryFlight& flight = categoryFlight(category);

    // Once the flare has begun, attitudeTick sets the altitude and pitch steps, and a new segment
    // must not overwrite them. Heading and bank are still worked out below.
    if (flareStage == 0) {
        Waypoint& front = path[0];
        Waypoint& next = path[1];
        // Sets the waypoint's rate, the target and the step together, so that the pitch worked out
        // below fits the descent flown. A rate of -600 gives -0.1 ft a tick.
        const auto descendAt = [&](double v) {
            next.verticalSpeed = v;
            targetVerticalSpeed = v;
            altitudeStep = v / 6000.0;
        };
        if (front.airborne && next.airborne) {
            if (approachConfig) {
                if (front.altitude == next.altitude && agl <= 1000.0 &&
                    front.verticalSpeed + next.verticalSpeed <= 100.0)
                    descendAt(flareDescentRate());  // level reports on the approach
                else
                    altitudeStep = (next.altitude - position.altitude) / n;
            } else {
                // Low down a climb is at least 0.2 ft a tick; a descent is flown as reported.
                const double s = (next.altitude - position.altitude) / n;
                // With 1.5 ft to climb in 30 ticks s is 0.05, raised to 0.2 low down; maxClimbStep
                // still has the last word.
                altitudeStep = agl <= 1000.0 && s > 0.0 ? std::min(maxClimbStep, std::max(s, 0.2))
                                                        : std::min(s, maxClimbStep);
            }
        } else if (front.airborne) {
            // Landing: down to the park airport's elevation where it lands
            // there, else at a steady rate until the flare takes over.
            const int32_t qnh = g_qnh.load();
            const std::optional<double> elevation = lf_parkElevationAt(at(next));
            // The elevation is a true height, so the reported altitude is only steered to it while
            // the QNH is 1013 or less. From 1100 ft to an elevation of 500 ft in 6000 ticks the
            // step is -0.1 ft.
            if (qnh <= 1013 && elevation)
                altitudeStep = (*elevation - position.altitude) / n;
            else
                descendAt(qnh > 1013 ? flareDescentRate() : -601.0);
            setGear(1);
        } else if (next.airborne) {
            // Leaving the ground the aircraft only climbs; a next altitude at or below its own
            // holds it level.
            altitudeStep = next.altitude > position.altitude
                               ? std::min((next.altitude - position.altitude) / n, maxClimbStep)
                               : 0.0;
        } else {
            lowAirborneSegment();
        }
        // During the take-off attitudeTick moves the pitch towards its own targets.
        if (state != takeOff) {
            // Read again from path[1], since the branches above may have changed its rate or
            // removed waypoints. At -1200 vp is -600 and the target -3 + 2.2 = -0.8 degrees; at
            // 2400 or more it is -3 - 8.8 = -11.8 degrees.
            const double v = path[1].verticalSpeed;
            const double vp = v < 0.0 ? std::max(v, -3000.0) * 0.5 : std::min(v, 2400.0);
            const double target = -3.0 * kDegToRad - vp / 600.0 * 2.2 * kDegToRad;
            pitchStep = std::clamp((target - position.pitch) / n, -flight.pitchRateLimit, flight.pitchRateLimit);
        }
    }

    // A fresh reference is needed: lowAirborneSegment may have erased waypoints, which leaves
    // earlier references unusable.
    const Waypoint& next = path[1];
    double turn = 0.0;
    // The reported heading is followed only low down and when a roll came with it; otherwise the
    // turn comes from the path.
    if (next.adsbHeading && next.roll && next.trueHeading && agl < (approachConfig ? 2000.0 : 1000.0))
        turn = signedDifference(*next.trueHeading, position.heading);
    else
        turn = turnAngleAtNext();
    headingStep = turn / n;
    if (next.roll)
        bankStep = (*next.roll - position.bank) / n;
    else
        bankForTurn(turn, n);

    // The two flags make each change happen once per crossing of 10000 ft, not on each segment.
    if (path[0].altitude >= kHighFlightFt) {
        if (!highLights) {
            highLights = true;
            lowLights = false;
            gf_setLights(objectId, LightSet{1, 1, 0, 0, 0, 0, 1});
            setThrottle(category == kRotorcraft ? 4 : 3);
            setGear(0);
            setFlaps(0);
        }
    } else {
        if (!lowLights) {
            highLights = false;
            lowLights = true;
            gf_setLights(objectId, LightSet{1, 1, 1, 1, 1, 1, 1});
        }
        // Categories 1 to 3 are checked for an approach from 2050 ft above ground, the others from
        // 625 ft.
        if (agl <= (lf_largeCategory(category) ? 2050.0 : 625.0))
            approachCheck();
        else
            cruiseConfiguration();
    }
}

// Handles a leg whose two ends are both reported on the ground while the aircraft is still in the
// air. Summed vertical speeds above 100 outside an approach mean a climb; anything else is flown
// as a descent.
void LiveAircraft::lowAirborneSegment() {
    if (!approachConfig) {
        double climb = 0.0;
        for (const Waypoint& w : path) climb += w.verticalSpeed;
        if (climb > 100.0) {
            // The reports climb: look for the first airborne one ahead.
            const int last = std::min<int>(10, static_cast<int>(path.size()) - 1);
            // j counts waypoints from one, so j = 3 looks at path[2]; path[1] is already known to
            // be on the ground.
            for (int j = 3; j <= last; ++j) {
                if (findAirborneData(j)) {
                    setGear(1);
                    return;
                }
            }
            Waypoint& next = path[1];
            // With no airborne waypoint found, the climb is at least 601, about 0.1 ft a tick.
            next.verticalSpeed = std::max(next.verticalSpeed, 601.0);
            targetVerticalSpeed = next.verticalSpeed;
            altitudeStep = next.verticalSpeed / 6000.0;
            setGear(1);
            return;
        }
    }
    const double v = flareDescentRate();
    path[1].verticalSpeed = v;
    targetVerticalSpeed = v;
    altitudeStep = v / 6000.0;
    setGear(1);
}

// Makes the j-th waypoint, counted from one, the next one if it is airborne, and retimes the leg
// to it. On false the path is unchanged; on true, references into the path held by callers are no
// longer valid.
bool LiveAircraft::findAirborneData(int j) {
    if (j < 2 || static_cast<int>(path.size()) < j || !path[static_cast<std::size_t>(j - 1)].airborne) return false;
    // For j = 4 this removes path[1] and path[2], and the former path[3] becomes path[1].
    path.erase(path.begin() + 1, path.begin() + (j - 1));
    Waypoint& found = path[1];
    const int32_t tick = lf_tick();
    const int32_t t = segmentTicks(gf_distanceNm(at(path[0]), at(found)), segmentSpeed());
    // 64 bits keep the sum from overflowing. Unless the aircraft is held, the arrival may leave
    // the reported time by no more than the margins: reported 1000 with a late margin of 200 turns
    // 1400 into 1200.
    int64_t due = int64_t{tick} + t;
    if (holdCounter <= 0) {
        if (due > int64_t{found.dueTick} + lateMargin)
            due = int64_t{found.dueTick} + lateMargin;
        else
            due = std::max(due, int64_t{found.dueTick} - earlyMargin);
    }
    // The due tick is never put in the past.
    found.dueTick = static_cast<int32_t>(std::clamp<int64_t>(due, tick, INT32_MAX));
    altitudeStep = found.altitude > position.altitude
                       ? std::min((found.altitude - position.altitude) /
                                      std::max(kLeastSegmentTicks, found.dueTick - tick),
                                  maxClimbStep)
                       : 0.0;
    return true;
}

double LiveAircraft::flareDescentRate() const {
    if (agl <= 100.0) return -600.0;
    const double frontVs = path[0].verticalSpeed;
    const double nextVs = path.size() > 1 ? path[1].verticalSpeed : frontVs;
    // High pressure steepens the descent, low pressure flattens it. Rates of -700 and -900 at QNH
    // 1023 give -800 - 60 = -860; at 1003 they give -740. The result is never gentler than -601.
    const double x = (frontVs + nextVs) / 2.0 - (g_qnh.load() - 1013) * 6.0;
    return std::min(x, -601.0);
}

void LiveAircraft::bankForTurn(double turn, int ticks) {
    const CategoryFlight& flight = categoryFlight(category);
    // Bank has the opposite sign to the turn and grows with it up to the category's limit. The
    // step is limited too, so a short leg may end before the target is reached.
    const double target = -std::clamp(turn, -flight.bankLimit, flight.bankLimit);
    bankStep = std::clamp((target - position.bank) / std::max(1, ticks), -flight.bankRate, flight.bankRate);
}

void LiveAircraft::cruiseConfiguration() {
    decayMargins(*this);
    gf_setCabinLights(objectId, 1);
    takeOffStarted = false;
    approachConfig = false;
    const double v = path[0].verticalSpeed;
    // Throttle moves only from step 3 on a descent and from step 4 on a climb, so other settings
    // are kept. Between -250 and 400 nothing changes.
    if (v <= -250.0 && throttleIndex == 3)
        setThrottle(category == kRotorcraft ? 4 : 2);
    else if (v > 400.0 && throttleIndex == 4)
        setThrottle(category == kRotorcraft ? 4 : 3);
    // Flaps go out one step per call as the aircraft comes down, and are not extended while it
    // climbs faster than 100. startAirSegment brings categories 1 to 3 here only above 2050 ft, so
    // the last branch serves the others.
    if (agl >= 2400.0) {
        setGear(0);
        setFlaps(0);
    } else if (agl >= 2000.0) {
        if (v <= 100.0 && flapsIndex == 0) setFlaps(1);
    } else if (v <= 100.0) {
        if (flapsIndex == 0)
            setFlaps(1);
        else if (flapsIndex == 1)
            setFlaps(2);
    }
}

// Switches between approach and climb configuration. Without a park airport `near` is false, so no
// approach is begun here.
void LiveAircraft::approachCheck() {
    const double v = path[0].verticalSpeed;
    const ParkAirportFilter park = gf_parkAirportFilter();
    const bool near = !park.code.empty() && gf_distanceNm(at(position), {park.lat, park.lon}) <= kNearParkAirportNm;
    gf_setCabinLights(objectId, 0);
    if (v <= -250.0) {
        // The approach is set up once; approachConfig blocks a repeat on later segments, which
        // would queue the aircraft for comparison again.
        if (!approachConfig && near) {
            setThrottle(category == kRotorcraft ? 4 : 1);
            setFlaps(3);
            setGear(1);
            g_newLiveToCompare.push_back(hexid);
            approachConfig = true;
            climbConfig = false;
            clearStand(*this);
            transitionCountdown = 1;
            setMargins(*this);
        }
        return;
    }
    // Climbing faster than 600 starts the climb configuration, and so does leaving the 10 nm
    // circle with the approach still set. At 300 an approach within the circle goes on.
    if (v <= 600.0 && (!approachConfig || near)) return;
    if (climbConfig) return;
    decayMargins(*this);
    setThrottle(4);
    setGear(0);
    climbConfig = true;
    approachConfig = false;
    setFlaps(0);
    // An abandoned approach gives altitude and pitch back to startAirSegment, and a later approach
    // flares from the first stage.
    flareStage = 0;
}

void LiveAircraft::liftOff() {
    // At least 1 as a divisor. The countdown keeps the plain value, so with 0 ticks attitudeTick
    // goes straight to the climb-out.
    const int32_t rotation = std::max(1, rotationTicks);
    transitionCountdown = rotationTicks;
    pitchStep = (rotationPitch - position.pitch) / rotation;
    position.bank = 0.0;
    bankStep = 0.0;
    if (!takeOffStarted) startTakeOffRoll();
    setState(takeOff);
    if (LOG.value) {
        std::string to;
        if (!route.departure.empty() && !route.destination.empty() && route.departure == gf_parkAirportIata())
            to = " to " + route.destination;
        gf_log(fmt::format("{:8} took-off{}", callsign, to));
    }
    clearCurve();
    headingStep = 0.0;
    if (touchedDown) {
        // Lifting off again from the roll-out.
        touchedDown = false;
        approachConfig = false;
        arrivedByAir = false;
        setThrottle(4);
        if (category != kRotorcraft) gf_queueClientEvent(objectId, kSpoilersSet, 16383);
        setFlaps(1);
    }
}

void LiveAircraft::touchDown() {
    // Ground contact during the rotation must not count as a landing.
    if (simStatus == removing || state == takeOff) return;
    // Only an aircraft on approach or in the flare is treated as landed. Any other contact just
    // stops the descent and puts it on the ground.
    if (flareStage != 0 || approachConfig) {
        pitchSettling = true;
        touchedDown = true;
        g_fastRangeRequest = false;
        touchdownHeading = position.heading;
        approachConfig = false;
        arrivedByAir = true;
        if (LOG.value) {
            std::string from;
            if (!route.departure.empty() && !route.destination.empty() && route.destination == gf_parkAirportIata())
                from = " from " + route.departure;
            gf_log(fmt::format("{:8} landed{}", callsign, from));
        }
        if (category != kRotorcraft) gf_queueClientEvent(objectId, kSpoilersSet, 16383);
        if (category != 0) {
            const double f = fsltl ? -100.0 : 100.0;
            writeThrottles(100.0, f, f);
        }
        const int32_t ticks = std::max(1, touchdownTicks);
        // attitudeTick adds these steps until the pitch passes staticPitch; the bank is levelled
        // over the same ticks.
        pitchStep = (staticPitch - position.pitch) / ticks;
        bankStep = -position.bank / ticks;
        g_newLiveToCompare.push_back(hexid);
    }
    onGround = true;
    altitudeStep = 0.0;
    transitionCountdown = 1;
}

// Moves the aircraft by one tick. Take-off is handled first and returns early; otherwise the flare
// stage may advance, and then exactly one branch moves the attitude.
void LiveAircraft::attitudeTick() {
    SimPosition& p = position;
    if (state == takeOff) {
        // The countdown runs on below zero and also times the climb-out. A start value of 300
        // gives 299 ticks of rotation.
        const int32_t c = --transitionCountdown;
        if (c > 0) {
            // Rotation.
            onGround = false;
            if (p.pitch > rotationPitch) p.pitch += pitchStep;
            return;
        }
        p.bank += bankStep;
        if (p.pitch > climbPitch) p.pitch += (climbPitch - rotationPitch) / std::max(1, climbTransitionTicks);
        // The climb is let in gradually. With an altitudeStep of 0.2 ft the aircraft gains 0.02 a
        // tick below zero, 0.04 from -100, 0.1 from -200 and the full 0.2 from -300, where the
        // gear goes up. It counts as airborne only with the climb pitch reached and 800 ft above
        // ground.
        if (c < -300) {
            p.altitude += altitudeStep;
            if (p.pitch <= climbPitch) {
                pitchStep = 0.0;
                if (agl >= 800.0) {
                    setThrottle(category == kRotorcraft ? 4 : 3);
                    setState(airborne);
                    transitionCountdown = 1;
                }
            }
        } else if (c == -300) {
            setGear(0);
            p.altitude += altitudeStep;
        } else if (c <= -200) {
            p.altitude += altitudeStep / 2.0;
        } else if (c <= -100) {
            p.altitude += altitudeStep / 5.0;
        } else if (c < 0) {
            p.altitude += altitudeStep / 10.0;
        }
        return;
    }

    // At most one stage is passed per tick. With a staticCg of 10 ft the stages begin at 40, 30,
    // 20 and 13 ft, and the sink rate falls from 0.1 to 0.025 ft a tick. The front waypoint's rate
    // is kept in line with it.
    if (agl <= 400.0 && approachConfig && !onGround) {
        switch (flareStage) {
            case 0: {
                // Looked up until found and then kept for this approach; without an elevation the
                // height above ground stands in.
                if (!airportElevation) airportElevation = lf_parkElevationAt(at(p));
                const double h = airportElevation ? p.altitude - *airportElevation : agl;
                heightAboveAirport = h;
                // The lower of the two heights counts, so the flare starts as soon as either one
                // is reached.
                if (std::min(agl, h) <= staticCg + 30.0) {
                    pitchStep = (kFlarePitch - p.pitch) / std::max(1, flareTicks);
                    altitudeStep = -0.1;
                    path.front().verticalSpeed = -601.0;
                    flareStage = 1;
                    g_fastRangeRequest = true;
                }
                break;
            }
            case 1:
                if (agl <= staticCg + 20.0) {
                    airportElevation.reset();
                    altitudeStep = -0.075;
                    path.front().verticalSpeed = -450.0;
                    flareStage = 2;
                }
                break;
            case 2:
                if (agl <= staticCg + 10.0) {
                    airportElevation.reset();
                    setThrottle(0);
                    altitudeStep = -0.05;
                    path.front().verticalSpeed = -300.0;
                    flareStage = 3;
                }
                break;
            case 3:
                if (agl <= staticCg + 3.0) {
                    airportElevation.reset();
                    altitudeStep = -0.025;
                    path.front().verticalSpeed = -150.0;
                    flareStage = 4;
                }
                break;
            default: break;
        }
    }
    // Must come before the flare branch: flareStage is still set at touchdown, and that branch
    // would keep the nose up.
    if (pitchSettling) {
        p.pitch += pitchStep;
        if (p.pitch > staticPitch) {
            p.pitch = staticPitch;
            pitchStep = 0.0;
            p.bank = 0.0;
            bankStep = 0.0;
            pitchSettling = false;
            flareStage = 0;
        }
        p.bank += bankStep;
    } else if (flareStage != 0) {
        p.bank += bankStep;
        p.altitude += altitudeStep;
        // The nose rises no further than the flare pitch, however long the flare lasts.
        p.pitch = std::max(p.pitch + pitchStep, kFlarePitch);
    } else if (onGround) {
        p.pitch = staticPitch;
        p.bank = 0.0;
    } else {
        p.bank += bankStep;
        p.altitude += altitudeStep;
        p.pitch += pitchStep;
    }
}

// path[0] is left out, as it is the waypoint already reached. A path with nothing ahead counts as
// airborne.
bool LiveAircraft::pathAheadAirborne() const {
    if (path.size() < 2) return true;
    return std::all_of(path.begin() + 1, path.end(), [](const Waypoint& w) { return w.airborne; });
}

// One waypoint ahead below the category's take-off speed is enough for false; with none ahead the
// answer is true.
bool LiveAircraft::pathAheadFastEnough() const {
    const double speed = categoryFlight(category).takeOffSpeed;
    if (path.size() < 2) return true;
    return std::all_of(path.begin() + 1, path.end(), [&](const Waypoint& w) { return w.groundSpeed >= speed; });
}

void LiveAircraft::writeThrottles(double spoilers, double throttle1, double throttle2) const {
    if (g_simConnectFailed.load() || objectId == 0) return;
    // The order of the values must match the data definition kDefThrottles, as SimConnect reads
    // them by position.
    double data[3] = {spoilers, throttle1, throttle2};
    std::lock_guard lock(g_simConnectMutex);
    SimConnect_SetDataOnSimObject(g_hSimConnect, kDefThrottles, objectId, 0, 0, sizeof data, data);
}
