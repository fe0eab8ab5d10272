// The motion of live aircraft without a simulator: scripted reports arrive
// tick by tick as the feed would deliver them (due 30 s after arrival), the
// traffic step moves the aircraft, and the harness plays the simulator's part
// (height above ground, the touchdown event). Checked through end states and
// invariants rather than every number.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "airports/airport_file.h"
#include "airports/airport_state.h"
#include "airports/park_airports.h"
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "support/log_capture.h"
#include "support/traffic_builders.h"
#include "traffic_feed.h"
#include "records/traffic_filter.h"
#include "traffic/weather_reader.h"
#include "traffic_fixture.h"

namespace {

constexpr double kFeetPerNm = 6076.11549;

struct Report {
    int arrivalTick;
    double lat, lon;
    double gs;
    double altitude;       // 0 on the ground
    double verticalSpeed;  // ft/min
    double track = 90.0;
};

// A report as the reader queues it, and the tick it arrives at.
struct Arrival {
    int tick;
    Waypoint waypoint;
};

// Reports of an aircraft heading east along the 50th parallel from 8.5 E, one
// every `every` ticks; each lies where the one before it has brought the
// aircraft at that one's speed.
struct EastwardReports {
    explicit EastwardReports(int every) : every(every) {}

    EastwardReports& then(double gs, double altitude = 0.0, double verticalSpeed = 0.0) {
        reports.push_back({tick, 50.0, lonAt(nm), gs, altitude, verticalSpeed, 90.0});
        nm += gs * (every / 100.0) / 3600.0;
        tick += every;
        return *this;
    }
    EastwardReports& times(int count, double gs, double altitude = 0.0, double verticalSpeed = 0.0) {
        for (int k = 0; k < count; ++k) then(gs, altitude, verticalSpeed);
        return *this;
    }
    // Down at a steady rate from the height until the next report would be on the ground.
    EastwardReports& descent(double gs, double fromFt, double fpm) {
        for (double altitude = fromFt; altitude > 0.0; altitude -= fpm * (every / 100.0) / 60.0)
            then(gs, altitude, -fpm);
        return *this;
    }
    static double lonAt(double nm) { return 8.5 + nm / 60.0 / std::cos(50.0 * kDegToRad); }

    int every;
    double nm = 0.0;
    int tick = 0;
    std::vector<Report> reports;
};

class Motion : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        MAX_HOLDING_MINUTES.value = 1;
        STRAIGHT_PBS_ONLY.value = false;
        g_qnh = 1013;
        g_autoRange10Nm = false;
        g_rangeNm = 40.0;
        g_userAircraft.lat = 50.0;
        g_userAircraft.lon = 8.55;
        g_userAircraft.altitude = 364.0;
        gf_setParkAirportFilter({});
    }
    void TearDown() override {
        gf_setParkAirportFilter({});
        TrafficTest::TearDown();
    }

    // A live aircraft in the simulator at the first report's place.
    LiveAircraft& aircraftAtPoint(const Waypoint& first, uint32_t state, const std::string& type = "A320") {
        TrafficRecord r = makeRecord(40001, 1000.0, first.groundSpeed, first.altitude, "DLH4AB", type);
        r.waypoint = first;
        LiveAircraft& a = addLive(r);
        a.simStatus = inSim;
        a.objectId = 100;
        a.state = state;
        a.onGround = first.altitude <= 0.0;
        a.staticCg = 7.5;
        a.position.lat = first.lat;
        a.position.lon = first.lon;
        a.position.heading = first.track * kDegToRad;
        a.position.altitude = first.altitude > 0.0 ? first.altitude : groundFt + a.staticCg;
        a.agl = first.altitude > 0.0 ? first.altitude - groundFt : 0.0;
        return a;
    }
    LiveAircraft& aircraftAt(const Report& first, uint32_t state, const std::string& type = "A320") {
        return aircraftAtPoint(point(first), state, type);
    }

    static Waypoint point(const Report& r) {
        Waypoint w;
        w.lat = r.lat;
        w.lon = r.lon;
        w.groundSpeed = r.gs;
        w.trueAirspeed = r.gs;
        w.altitude = r.altitude;
        w.airborne = r.altitude > 0.0;
        w.verticalSpeed = r.verticalSpeed;
        w.track = r.track;
        w.dueTick = r.arrivalTick + 3000;
        return w;
    }

    // Runs the traffic step over the reports, each joining the path at its
    // arrival tick; the harness reports the height above its flat world and
    // the touchdown. `each` sees every tick.
    void fly(LiveAircraft& a, const std::vector<Arrival>& reports, int ticks,
             const std::function<void(const LiveAircraft&)>& each = {}) {
        const uint32_t hexid = a.hexid;
        std::size_t next = 1;
        for (int i = 0; i < ticks; ++i) {
            LiveAircraft* live = find(hexid);
            if (!live || live->simStatus != inSim) return;
            while (next < reports.size() && reports[next].tick <= g_tickCounter.load())
                live->addReportedPosition(reports[next++].waypoint);
            live->agl = std::max(0.0, live->position.altitude - groundFt - (live->onGround ? live->staticCg : 0.0));
            if (!live->onGround && live->transitionCountdown <= 1 && live->position.altitude <= groundFt + live->staticCg)
                live->touchDown();
            lf_moveLiveAircraft();
            g_tickCounter = g_tickCounter.load() + 1;
            live = find(hexid);
            if (!live) return;
            ASSERT_TRUE(std::isfinite(live->position.lat) && std::isfinite(live->position.lon) &&
                        std::isfinite(live->position.altitude) && std::isfinite(live->position.heading));
            if (each) each(*live);
        }
    }

    void fly(LiveAircraft& a, const std::vector<Report>& reports, int ticks,
             const std::function<void(const LiveAircraft&)>& each = {}) {
        std::vector<Arrival> arrivals;
        for (const Report& r : reports) arrivals.push_back({r.arrivalTick, point(r)});
        fly(a, arrivals, ticks, each);
    }

    // The harness's world is flat at this elevation.
    double groundFt = 0.0;

    static LiveAircraft* find(uint32_t hexid) {
        for (LiveAircraft& a : g_liveAircraft)
            if (a.hexid == hexid) return &a;
        return nullptr;
    }

    // A free stand of the park airport; its number.
    static std::int32_t addStand(double lat, double lon, double headingDeg, double radiusM) {
        g_stands.emplace_back("V" + std::to_string(g_stands.size() + 1), std::vector<StandOption>{},
                              StandPlace{lat, lon, headingDeg * kDegToRad}, radiusM, false, false, false);
        g_stands.back().number = static_cast<std::int32_t>(g_stands.size());
        gf_publishStandSnapshot();
        return g_stands.back().number;
    }

    // Parked at the place of `stand`, facing east, on the stand with that number.
    LiveAircraft& parkedAt(const Report& stand, std::int32_t number) {
        LiveAircraft& a = aircraftAt(stand, parked);
        a.standLat = stand.lat;
        a.standLon = stand.lon;
        a.standHeading = 90.0 * kDegToRad;
        a.standId = static_cast<uint32_t>(number);
        return a;
    }

    // A report this many metres east of the stand (west when negative), one
    // second after the one before it.
    static void reportFromStand(LiveAircraft& a, const Report& stand, double metresEast) {
        Waypoint w = point(stand);
        w.lon = stand.lon + metresEast / kMetresPerDegreeLon;
        w.dueTick = g_tickCounter.load() + 3000;
        g_tickCounter = g_tickCounter.load() + 100;
        a.addReportedPosition(w);
    }
    static constexpr double kMetresPerDegreeLon = 1852.0 * 60.0 * 0.6427876096865394;  // at 50 degrees north

    static double metresBetween(double lat1, double lon1, double lat2, double lon2) {
        return gf_distanceNm({lat1, lon1}, {lat2, lon2}) * 1852.0;
    }

    static bool sawEvent(const std::vector<ClientEvent>& events, uint32_t id, uint32_t value) {
        for (const ClientEvent& e : events)
            if (e.eventId == id && e.value == value) return true;
        return false;
    }
};

TEST_F(Motion, StraightTaxiFollowsTheReportsHoldsAtTheEndAndGoesAfterTheHoldingTime) {
    const auto reports = EastwardReports(500).times(12, 15.0).reports;
    LiveAircraft& a = aircraftAt(reports[0], taxi);
    double lastLon = a.position.lon;
    bool wentBack = false;
    int removedAt = -1;
    fly(a, reports, 30000, [&](const LiveAircraft& live) {
        if (live.position.lon < lastLon - 1e-12) wentBack = true;
        lastLon = live.position.lon;
        if (live.simStatus == removing && removedAt < 0) removedAt = g_tickCounter.load();
    });
    EXPECT_FALSE(wentBack) << "never back along the path";
    const LiveAircraft* live = find(40001);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->simStatus, static_cast<uint32_t>(removing)) << "held longer than MAX_HOLDING_MINUTES";
    EXPECT_LT(gf_distanceNm({live->position.lat, live->position.lon}, {reports.back().lat, reports.back().lon}) * 1852.0,
              5.0)
        << "stands where the reports ended";
    // The last report is due at 5500 + 3000; holding starts there and lasts
    // more than one whole minute.
    EXPECT_GT(removedAt, 8500 + 12000);
    EXPECT_LT(removedAt, 8500 + 12000 + 1000);
}

TEST_F(Motion, TaxiCornerIsFlownAsACurveWithoutAJump) {
    // East for 60 s, then north.
    std::vector<Report> reports = EastwardReports(500).times(7, 15.0).reports;
    const Report corner = reports.back();
    for (int k = 1; k <= 6; ++k) {
        const double nm = 15.0 * (k * 5.0) / 3600.0;
        reports.push_back({corner.arrivalTick + k * 500, corner.lat + nm / 60.0, corner.lon, 15.0, 0.0, 0.0, 0.0});
    }
    LiveAircraft& a = aircraftAt(reports[0], taxi);
    bool curved = false;
    double lastLat = a.position.lat;
    double lastLon = a.position.lon;
    double biggestStepM = 0.0;
    fly(a, reports, 10000, [&](const LiveAircraft& live) {
        if (live.curveActive()) curved = true;
        biggestStepM = std::max(biggestStepM,
                                gf_distanceNm({lastLat, lastLon}, {live.position.lat, live.position.lon}) * 1852.0);
        lastLat = live.position.lat;
        lastLon = live.position.lon;
    });
    EXPECT_TRUE(curved);
    EXPECT_LT(biggestStepM, 0.5) << "15 kt is under 8 cm a tick; a curve never jumps";
    const LiveAircraft* live = find(40001);
    ASSERT_NE(live, nullptr);
    const double heading = live->position.heading * kRadToDeg;
    EXPECT_TRUE(heading < 10.0 || heading > 350.0) << heading;
}

TEST_F(Motion, TakeOffRollLiftsOffClimbsOutAndRaisesTheGear) {
    EastwardReports track(300);
    for (double gs : {20.0, 40.0, 60.0, 80.0, 100.0, 120.0, 140.0, 155.0}) track.then(gs);
    for (int k = 1; k <= 30; ++k) track.then(165.0, 150.0 * k, 3000.0);
    const std::vector<Report>& reports = track.reports;
    LiveAircraft& a = aircraftAt(reports[0], taxi);
    std::vector<uint32_t> states;
    fly(a, reports, 14000, [&](const LiveAircraft& live) {
        if (states.empty() || states.back() != live.state) states.push_back(live.state);
    });
    const LiveAircraft* live = find(40001);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->takeOffStarted || live->state == airborne);
    EXPECT_EQ(states, (std::vector<uint32_t>{taxi, takeOff, airborne}));
    EXPECT_FALSE(live->onGround);
    EXPECT_GT(live->position.altitude, 800.0);
    const auto events = takeClientEvents();
    EXPECT_TRUE(sawEvent(events, kSpoilersSet, 0)) << "spoilers in for the roll";
    EXPECT_TRUE(sawEvent(events, kGearSet, 0)) << "gear up in the climb-out";
    EXPECT_TRUE(sawEvent(events, kLandingLightsSet, 1));
}

TEST_F(Motion, ApproachNearTheParkAirportFlaresInStagesAndTouchesDown) {
    gf_setParkAirportFilter({"EDDF", "FRA", 50.0, 8.6, 0.0});
    // 1500 ft, 5 nm west of the airport, 140 kt, 700 ft/min down to the ground.
    EastwardReports track(400);
    track.descent(140.0, 1500.0, 700.0);
    for (double gs : {120.0, 90.0, 60.0, 30.0, 15.0, 15.0, 15.0}) track.then(gs);
    const std::vector<Report>& reports = track.reports;
    const int tick = track.tick;
    LiveAircraft& a = aircraftAt(reports[0], airborne);
    std::vector<int32_t> stages;
    bool approach = false;
    bool touched = false;
    bool fastRange = false;
    fly(a, reports, tick + 3000, [&](const LiveAircraft& live) {
        if (stages.empty() || stages.back() != live.flareStage) stages.push_back(live.flareStage);
        approach = approach || live.approachConfig;
        touched = touched || live.touchedDown;
        fastRange = fastRange || g_fastRangeRequest;
    });
    EXPECT_TRUE(approach);
    EXPECT_TRUE(touched);
    EXPECT_TRUE(fastRange) << "the range is asked for faster during the flare";
    EXPECT_FALSE(g_fastRangeRequest) << "and slower again after the touchdown";
    EXPECT_EQ(stages, (std::vector<int32_t>{0, 1, 2, 3, 4, 0}));
    const LiveAircraft* live = find(40001);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->onGround);
    EXPECT_GE(live->position.altitude, 0.0) << "never through the ground";
    const auto events = takeClientEvents();
    EXPECT_TRUE(sawEvent(events, kSpoilersSet, 16383)) << "spoilers out at the touchdown";
    EXPECT_TRUE(sawEvent(events, kFlapsSet, 16383)) << "full flaps on the approach";
}

TEST_F(Motion, ApproachFarFromAnyParkAirportReachesTheGroundWithoutFlare) {
    EastwardReports track(400);
    track.descent(140.0, 1000.0, 700.0);
    for (double gs : {100.0, 60.0, 20.0}) track.then(gs);
    const std::vector<Report>& reports = track.reports;
    const int tick = track.tick;
    LiveAircraft& a = aircraftAt(reports[0], airborne);
    bool flared = false;
    bool touched = false;
    fly(a, reports, tick + 3000, [&](const LiveAircraft& live) {
        flared = flared || live.flareStage != 0;
        touched = touched || live.touchedDown;
    });
    const LiveAircraft* live = find(40001);
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(flared);
    EXPECT_FALSE(touched) << "no landing branch without an approach";
    EXPECT_TRUE(live->onGround);
}

TEST_F(Motion, AirborneAircraftWhoseReportsStopFliesEightPointsOrGoesAtOnceWithTheAutomaticRange) {
    for (const bool autoRange : {false, true}) {
        SCOPED_TRACE(autoRange ? "automatic 10 nm range" : "set range");
        g_liveAircraft.clear();
        g_tickCounter = 0;
        g_autoRange10Nm = autoRange;
        const auto reports = EastwardReports(800).times(3, 250.0, 5000.0).reports;
        LiveAircraft& a = aircraftAt(reports[0], airborne);
        std::vector<double> speeds;
        int removedAt = -1;
        fly(a, reports, 20000, [&](const LiveAircraft& live) {
            if (!live.path.empty() && (speeds.empty() || speeds.back() != live.path.back().groundSpeed))
                speeds.push_back(live.path.back().groundSpeed);
            if (live.simStatus == removing && removedAt < 0) removedAt = g_tickCounter.load();
        });
        ASSERT_GT(removedAt, 0);
        // The last report is due at 1600 + 3000.
        if (autoRange) {
            EXPECT_LE(removedAt, 4600 + 2);
        } else {
            // Eight points 8 s apart, each reached a little early at the mean speed.
            EXPECT_GT(removedAt, 4600 + 7 * 800);
            EXPECT_LE(removedAt, 4600 + 8 * 800 + 2);
            ASSERT_GE(speeds.size(), 9u);
            EXPECT_NEAR(speeds[1], 250.0 * 0.95, 1e-9);
            EXPECT_NEAR(speeds[8], 250.0 * std::pow(0.95, 8), 1e-9);
        }
    }
}

TEST_F(Motion, ReportsJoinThePathByTheRulesOfTheirPhase) {
    const Report start{0, 50.0, 8.5, 10.0, 0.0, 0.0, 90.0};
    {
        SCOPED_TRACE("same place: a stop without speed");
        LiveAircraft& a = aircraftAt(start, taxi);
        Waypoint w = point(start);
        w.groundSpeed = 4.0;
        w.dueTick += 500;
        a.addReportedPosition(w);
        ASSERT_EQ(a.path.size(), 2u);
        EXPECT_TRUE(a.path.back().stop);
        EXPECT_EQ(a.path.back().groundSpeed, 0.0);
        g_liveAircraft.clear();
    }
    {
        SCOPED_TRACE("0.0001 degrees away: a copy of the back, due one tick later");
        LiveAircraft& a = aircraftAt(start, taxi);
        Waypoint w = point(start);
        w.lat += 0.0001;
        w.dueTick += 500;
        a.addReportedPosition(w);
        ASSERT_EQ(a.path.size(), 2u);
        EXPECT_EQ(a.path.back().lat, start.lat);
        EXPECT_TRUE(a.path.back().stop);
        EXPECT_EQ(a.path.back().dueTick, a.path.front().dueTick + 1);
        g_liveAircraft.clear();
    }
    {
        SCOPED_TRACE("engines running: near reports wait, a far one taxis and frees the stand");
        LiveAircraft& a = aircraftAt(start, engineStart);
        a.standId = 7;
        a.halfSpan = 15.0 / 1852.0;
        a.moveAwayDistance = 900.0;
        Waypoint w = point(start);
        w.lon += 2.0 * a.halfSpan / 60.0 / std::cos(50.0 * kDegToRad);
        a.addReportedPosition(w);
        EXPECT_EQ(a.path.size(), 1u);
        EXPECT_EQ(a.state, static_cast<uint32_t>(engineStart));
        EXPECT_TRUE(a.holdWatch);
        w.lon = start.lon + 7.0 * a.halfSpan / 60.0 / std::cos(50.0 * kDegToRad);
        a.addReportedPosition(w);
        EXPECT_EQ(a.state, static_cast<uint32_t>(taxi));
        EXPECT_EQ(a.previousState, static_cast<uint32_t>(engineStart));
        EXPECT_EQ(a.standId, 0u);
        EXPECT_FALSE(a.holdWatch);
        EXPECT_EQ(a.path.size(), 2u);
        g_liveAircraft.clear();
    }
    {
        SCOPED_TRACE("approach: a report behind drops the last point instead of turning back");
        Report air{0, 50.0, 8.5, 140.0, 1500.0, -700.0, 90.0};
        LiveAircraft& a = aircraftAt(air, airborne);
        a.approachConfig = true;
        Waypoint ahead = point(air);
        ahead.lon += 0.01;
        a.addReportedPosition(ahead);
        ASSERT_EQ(a.path.size(), 2u);
        Waypoint behind = point(air);
        behind.lon += 0.005;
        behind.lat += 0.0001;
        a.addReportedPosition(behind);
        ASSERT_EQ(a.path.size(), 2u);
        EXPECT_EQ(a.path.back().lon, behind.lon);
        g_liveAircraft.clear();
    }
    {
        SCOPED_TRACE("pushback: only straight pushbacks never learn a turn side");
        for (const bool straightOnly : {false, true}) {
            STRAIGHT_PBS_ONLY.value = straightOnly;
            LiveAircraft& a = aircraftAt(start, pushback);
            a.pushbackSteps = 2;
            Waypoint w = point(start);
            w.trueHeading = 45.0 * kDegToRad;  // right of the current 90 degrees? no: left
            a.addReportedPosition(w);
            EXPECT_EQ(a.path.size(), 1u) << "a pushback report never joins the path";
            EXPECT_EQ(a.pushbackTurnKnown, !straightOnly);
            EXPECT_FALSE(a.pushbackTurnRight);
            g_liveAircraft.clear();
        }
    }
}

TEST_F(Motion, ParkedAircraftLeavesItsStandOnlyAfterCountedStepsAwayAndPullsOutAhead) {
    const Report start{0, 50.0, 8.5, 0.0, 0.0, 0.0, 90.0};
    LiveAircraft& a = parkedAt(start, 3);
    a.halfSpan = 20.0 / 1852.0;  // 20 m
    const auto reportAt = [&](double metresEast) { reportFromStand(a, start, metresEast); };
    reportAt(1.0);  // first report at the stand
    EXPECT_FALSE(a.leavingStand);
    reportAt(4.5);  // one counted step of 3 m or more
    reportAt(8.0);  // two
    EXPECT_FALSE(a.leavingStand) << "7 m gained is under half a span before three steps";
    reportAt(11.5);  // three steps and 10.5 m gained: half a span
    EXPECT_TRUE(a.leavingStand);
    EXPECT_EQ(a.state, static_cast<uint32_t>(parked));
    // The reports lie ahead of the stand heading: at its due time it pulls out.
    fly(a, {start}, 6000);
    LiveAircraft* live = find(40001);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->state, static_cast<uint32_t>(taxi));
    EXPECT_EQ(live->previousState, static_cast<uint32_t>(parked));
    const auto events = takeClientEvents();
    EXPECT_TRUE(sawEvent(events, kEngineAutoStart, 0));
}

// At the end of a slow taxi path the free stand there is claimed: the aircraft
// rolls onto it, parks within 2 m of its place and learns it as its stand.
TEST_F(Motion, TaxiEndingAtAFreeStandRollsOntoItParksAndLearnsTheUse) {
    g_staticParkingActive = true;
    EastwardReports track(500);
    track.times(5, 15.0).times(2, 4.0).times(3, 0.0);
    const Report& end = track.reports.back();
    const double standLon = end.lon + 8.0 / (1852.0 * 60.0 * std::cos(50.0 * kDegToRad));
    const std::int32_t number = addStand(end.lat, standLon, 90.0, 25.0);
    LiveAircraft& a = aircraftAt(track.reports[0], taxi);
    a.airl = "DLH";
    std::vector<uint32_t> states;
    double lastLat = a.position.lat;
    double lastLon = a.position.lon;
    double biggestStepM = 0.0;
    fly(a, track.reports, track.tick + 6000, [&](const LiveAircraft& live) {
        if (states.empty() || states.back() != live.state) states.push_back(live.state);
        biggestStepM = std::max(biggestStepM, metresBetween(lastLat, lastLon, live.position.lat, live.position.lon));
        lastLat = live.position.lat;
        lastLon = live.position.lon;
    });
    EXPECT_EQ(states, (std::vector<uint32_t>{taxi, parking, parked}));
    const LiveAircraft* live = find(40001);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->standId, static_cast<uint32_t>(number));
    EXPECT_LT(metresBetween(live->position.lat, live->position.lon, end.lat, standLon), 2.0);
    EXPECT_LT(biggestStepM, 0.5) << "onto the stand without a jump";
    const Stand& stand = *gf_standNumbered(number);
    ASSERT_EQ(stand.options.size(), 1u) << "the arrival is learned as a real use";
    EXPECT_EQ(stand.options[0].reg, live->reg);
    EXPECT_EQ(stand.options[0].real, 1);
    EXPECT_EQ(g_standUpdates, 1);
    EXPECT_EQ(std::count(g_newLiveToCompare.begin(), g_newLiveToCompare.end(), live->hexid), 1);
}

// The stand the user aircraft stands on, and the user's reserved stand, are
// never claimed: the aircraft holds at the end of its path instead.
TEST_F(Motion, StandOfTheUserIsNeverClaimed) {
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "the reserved stand" : "the user's stand");
        g_liveAircraft.clear();
        gf_resetAirportState();
        g_tickCounter = 0;
        g_staticParkingActive = true;
        EastwardReports track(500);
        track.times(5, 15.0).times(2, 4.0).times(3, 0.0);
        const Report& end = track.reports.back();
        const std::int32_t number = addStand(end.lat, end.lon, 90.0, 25.0);
        if (reserved) {
            g_activeReservedStand = gf_standNameText(number);
        } else {
            g_userOnGround = true;
            g_userAircraft.lat = end.lat;
            g_userAircraft.lon = end.lon;
        }
        LiveAircraft& a = aircraftAt(track.reports[0], taxi);
        bool parkingSeen = false;
        fly(a, track.reports, track.tick + 4000, [&](const LiveAircraft& live) {
            parkingSeen = parkingSeen || live.state == parking || live.state == parked;
        });
        EXPECT_FALSE(parkingSeen);
        EXPECT_FALSE(gf_standNumbered(number)->occupied);
        g_userOnGround = false;
    }
}

// A parked aircraft whose reports lie behind its stand pushes back straight
// (no heading was reported), 2.5 stand radii tail first, starts its engines
// and waits there until the reports move away.
TEST_F(Motion, ParkedAircraftWhoseReportsLieBehindPushesBackStraightAndStartsItsEngines) {
    const Report start{0, 50.0, 8.5, 0.0, 0.0, 0.0, 90.0};
    const std::int32_t number = addStand(start.lat, start.lon, 90.0, 25.0);
    gf_setStandOccupied(number, true);
    LiveAircraft& a = parkedAt(start, number);
    for (double metresWest : {1.0, 7.0, 13.0, 19.0, 25.0}) reportFromStand(a, start, -metresWest);
    ASSERT_TRUE(a.leavingStand);
    EXPECT_FALSE(gf_standNumbered(number)->occupied) << "the stand is free once the aircraft leaves it";
    std::vector<uint32_t> states;
    double westmostLon = start.lon;
    double mostOffHeadingDeg = 0.0;
    fly(a, {start}, 9000, [&](const LiveAircraft& live) {
        if (states.empty() || states.back() != live.state) states.push_back(live.state);
        westmostLon = std::min(westmostLon, live.position.lon);
        mostOffHeadingDeg = std::max(mostOffHeadingDeg, std::abs(live.position.heading * kRadToDeg - 90.0));
    });
    EXPECT_EQ(states, (std::vector<uint32_t>{parked, pushback, engineStart}));
    const LiveAircraft* live = find(40001);
    ASSERT_NE(live, nullptr);
    EXPECT_NEAR((start.lon - westmostLon) * kMetresPerDegreeLon, 2.5 * 25.0, 1.0) << "pushed back 2.5 stand radii";
    EXPECT_NEAR(live->position.lat, start.lat, 1e-6) << "straight back";
    EXPECT_LT(mostOffHeadingDeg, 0.5) << "nose to the stand all the way";
    const auto events = takeClientEvents();
    EXPECT_TRUE(sawEvent(events, kEngineAutoStart, 0));
    EXPECT_TRUE(sawEvent(events, kTaxiLightsSet, 1)) << "the pushback lights";
}

// The reports of one aircraft of the demo recording, through the real reader,
// each arriving at its recorded second.
std::vector<Arrival> demoReports(const std::string& callsign) {
    std::ifstream in(std::string(VNTR_SOURCE_DIR_DEFAULT) + "/demo/traffic/eddf_demo.rec");
    ReaderFeed input;
    gf_setAcceptTraffic(true);
    std::vector<Arrival> out;
    for (std::string text; std::getline(in, text);) {
        const auto entry = feed::parseEntry(text);
        if (!entry || entry->kind != 'T') continue;
        const int tick = static_cast<int>(std::lround(entry->at * 100.0));
        g_tickCounter = tick;
        input.feed(entry->payload);
        for (const TrafficRecord& r : input.taken())
            if (r.callsign == callsign) out.push_back({tick, r.waypoint});
    }
    g_tickCounter = 0;
    return out;
}

// What a person watching an arrival sees, tick by tick: where it first sits
// on the ground, how far it banks in the last 100 ft, how close it comes to
// the ground while in the air, and its speed from the touchdown on.
struct LandingWatch {
    explicit LandingWatch(double groundFt) : groundFt(groundFt) {}

    double groundFt;
    std::optional<LatLon> touchdown;
    double largestLowBankDeg = 0.0;
    double lowestInTheAirFt = 1e9;     // above the ground
    double steepestLowDescentFpm = 0;  // below 500 ft above the ground
    std::optional<double> lastAltitude;
    std::vector<double> rollOutSpeeds;

    void see(const LiveAircraft& a) {
        if (!a.onGround) {
            const double height = a.position.altitude - groundFt;
            lowestInTheAirFt = std::min(lowestInTheAirFt, height);
            if (lastAltitude && height <= 500.0)
                steepestLowDescentFpm = std::min(steepestLowDescentFpm, (a.position.altitude - *lastAltitude) * 6000.0);
            lastAltitude = a.position.altitude;
            if (a.agl <= 100.0) largestLowBankDeg = std::max(largestLowBankDeg, std::abs(a.position.bank) * kRadToDeg);
            return;
        }
        if (!touchdown) touchdown = LatLon{a.position.lat, a.position.lon};
        if (rollOutSpeeds.empty() || rollOutSpeeds.back() != a.targetSpeed) rollOutSpeeds.push_back(a.targetSpeed);
    }
    // Metres from the reported touchdown to the first point on the ground.
    double touchdownErrorM(const Waypoint& reported) const {
        return touchdown ? gf_distanceNm(*touchdown, {reported.lat, reported.lon}) * 1852.0 : 1e9;
    }
    // The roll-out only slows down, in steps no larger than the reports'.
    void expectRollOutSlowing(double touchdownKt) const {
        ASSERT_FALSE(rollOutSpeeds.empty());
        EXPECT_LE(rollOutSpeeds.front(), touchdownKt) << "no faster than reported at the touchdown";
        for (std::size_t i = 1; i < rollOutSpeeds.size() && rollOutSpeeds[i - 1] > 20.0; ++i) {
            EXPECT_LE(rollOutSpeeds[i], rollOutSpeeds[i - 1]) << i;
            EXPECT_GE(rollOutSpeeds[i], rollOutSpeeds[i - 1] - 30.0) << i;
        }
    }
};

// The demo recording's departure and arrival, through the real reader and the
// traffic step: each leaves or reaches the ground when its reports do (the
// segments are timed from the reported speeds, so reports whose positions do
// not fit their speeds show here as an aircraft early or late), and keeps to
// the reported runway. The arrival sits on the ground first where it was
// reported touching down, with its wings level, and its roll-out slows down
// as reported.
TEST_F(Motion, DemoRecordingLiftsOffAndTouchesDownWhenItsReportsDo) {
    // Frankfurt is the park airport; the recording's altitudes are above the
    // sea, and the harness's world lies flat at Frankfurt's elevation.
    groundFt = 364.0;
    gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, groundFt});
    struct Case {
        const char* callsign;
        const char* type;
        bool departure;
    };
    for (const Case& c : {Case{"DLH400", "B748", true}, Case{"CFG5TW", "A320", false}}) {
        SCOPED_TRACE(c.callsign);
        g_liveAircraft.clear();
        std::vector<Arrival> reports = demoReports(c.callsign);
        ASSERT_GT(reports.size(), 20u);
        // The reported change of ground: the first report in the air, or on the ground.
        const auto change = std::find_if(reports.begin(), reports.end(),
                                         [&](const Arrival& r) { return r.waypoint.airborne == c.departure; });
        ASSERT_NE(change, reports.end());
        const int reportedDue = change->waypoint.dueTick;
        const double runwayLon = c.departure ? change->waypoint.lon : 0.0;
        g_tickCounter = reports.front().tick;
        LiveAircraft& a = aircraftAtPoint(reports.front().waypoint, c.departure ? taxi : airborne, c.type);
        int changedAt = -1;
        double farthestOffRunwayM = 0.0;
        LandingWatch landing{groundFt};
        fly(a, reports, reports.back().tick - reports.front().tick + 3000, [&](const LiveAircraft& live) {
            if (changedAt < 0 && live.onGround != c.departure) changedAt = g_tickCounter.load();
            if (c.departure && live.takeOffStarted && live.onGround && live.position.lat < change->waypoint.lat + 0.01)
                farthestOffRunwayM = std::max(farthestOffRunwayM, metresBetween(live.position.lat, live.position.lon,
                                                                                live.position.lat, runwayLon));
            if (!c.departure) landing.see(live);
        });
        ASSERT_GT(changedAt, 0);
        EXPECT_NEAR(changedAt, reportedDue, 1500) << "within 15 s of its reports";
        if (c.departure) {
            EXPECT_LT(farthestOffRunwayM, 5.0) << "rolls along the runway";
        } else {
            EXPECT_LT(landing.touchdownErrorM(change->waypoint), 300.0);
            EXPECT_LT(landing.largestLowBankDeg, 1.0) << "wings level in the last 100 ft";
            EXPECT_GE(landing.lowestInTheAirFt, 0.0) << "never through the ground";
            EXPECT_GT(landing.steepestLowDescentFpm, -1500.0) << "no dive onto the runway";
            landing.expectRollOutSlowing(change->waypoint.groundSpeed);
        }
    }
}

// An arrival lands at the height of the ground where it lands, whatever the
// park airport's elevation: a park airport 7 nm away (near enough for the
// approach configuration and the flare) lies 1500 ft below or 1100 ft above
// that runway. Landing at the park airport itself, its elevation is the
// runway's.
TEST_F(Motion, ArrivalLandsOnTheGroundWhereItLandsWhateverTheParkAirportsElevation) {
    struct Case {
        const char* name;
        double parkNmWest;      // of the reported touchdown
        double parkAboveGroundFt;
    };
    const Case cases[] = {
        {"at the park airport", 0.5, 0.0},
        {"1500 ft above the park airport", 7.0, -1500.0},
        {"1100 ft below the park airport", 7.0, 1100.0},
    };
    groundFt = 2000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_liveAircraft.clear();
        g_tickCounter = 0;
        // From 1500 ft above the runway at 140 kt and 700 ft/min down to the
        // last report in the air 53 ft above it, then the roll-out; altitudes
        // as the feed gives them, above the sea.
        EastwardReports track(400);
        for (double height = 1500.0; height > 50.0; height -= 700.0 * 4.0 / 60.0) track.then(140.0, height, -700.0);
        for (double gs : {125.0, 110.0, 95.0, 80.0, 65.0, 50.0, 35.0, 20.0, 15.0, 15.0}) track.then(gs);
        std::vector<Report> reports = track.reports;
        for (Report& r : reports)
            if (r.altitude > 0.0) r.altitude += groundFt;
        const auto firstOnGround =
            std::find_if(reports.begin(), reports.end(), [](const Report& r) { return r.altitude <= 0.0; });
        ASSERT_NE(firstOnGround, reports.end());
        const Waypoint touchdown = point(*firstOnGround);
        const double parkLon = touchdown.lon - c.parkNmWest / 60.0 / std::cos(50.0 * kDegToRad);
        gf_setParkAirportFilter({"EDDX", "XXX", 50.0, parkLon, groundFt + c.parkAboveGroundFt});
        LiveAircraft& a = aircraftAt(reports[0], airborne);
        LandingWatch landing{groundFt};
        bool flared = false;
        fly(a, reports, track.tick + 3000, [&](const LiveAircraft& live) {
            landing.see(live);
            flared = flared || live.flareStage != 0;
        });
        EXPECT_TRUE(flared) << "an approach near the park airport ends in the flare";
        EXPECT_LT(landing.touchdownErrorM(touchdown), 300.0);
        EXPECT_GE(landing.lowestInTheAirFt, 0.0) << "never through the ground";
        EXPECT_GT(landing.steepestLowDescentFpm, -1500.0) << "no dive onto the runway";
        EXPECT_LT(landing.largestLowBankDeg, 1.0) << "wings level in the last 100 ft";
        landing.expectRollOutSlowing(touchdown.groundSpeed);
    }
}

TEST_F(Motion, CurveFollowsItsQuadraticPathAndStaysBeforeItsEnd) {
    TurnCurve c;
    c.originLat = 50.0;
    c.originLon = 8.5;
    c.tStart = 0.0;
    c.tEnd = 1.0;
    c.controlNorth = 0.0;
    c.controlEast = 100.0;
    c.endNorth = 100.0;
    c.endEast = 100.0;
    double lat = 0.0, lon = 0.0, heading = 0.0;
    ASSERT_TRUE(c.curvePoint(0.0, lat, lon, heading));
    EXPECT_DOUBLE_EQ(lat, 50.0);
    EXPECT_NEAR(heading, kPi / 2.0, 1e-12) << "leaves towards the control point";
    ASSERT_TRUE(c.curvePoint(0.999999, lat, lon, heading));
    EXPECT_NEAR(heading, 0.0, 1e-4) << "arrives heading north";
    EXPECT_LT(lat, 50.0 + 100.0 / 111132.95);
    EXPECT_FALSE(c.curvePoint(1.5, lat, lon, heading));
    c.controlEast = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(c.curvePoint(0.5, lat, lon, heading)) << "no curve is active";
}

TEST_F(Motion, LongitudeStepsOverTheDateLineFoldBack) {
    const auto reports = std::vector<Report>{{0, 10.0, 179.999, 250.0, 5000.0, 0.0, 90.0},
                                             {800, 10.0, -179.99, 250.0, 5000.0, 0.0, 90.0},
                                             {1600, 10.0, -179.98, 250.0, 5000.0, 0.0, 90.0}};
    g_userAircraft.lat = 10.0;
    g_userAircraft.lon = 180.0;
    LiveAircraft& a = aircraftAt(reports[0], airborne);
    double farthestStepDeg = 0.0;
    double lastLon = a.position.lon;
    fly(a, reports, 5000, [&](const LiveAircraft& live) {
        ASSERT_LE(live.position.lon, 180.0);
        ASSERT_GE(live.position.lon, -180.0);
        double step = std::abs(live.position.lon - lastLon);
        if (step > 180.0) step = 360.0 - step;
        farthestStepDeg = std::max(farthestStepDeg, step);
        lastLon = live.position.lon;
    });
    EXPECT_LT(farthestStepDeg, 0.001) << "no jump the long way round";
}

TEST_F(Motion, BrokenStateEndsInRemovalWithItsLogLines) {
    LogCapture log;
    {
        SCOPED_TRACE("an object made again before any point is known");
        LiveAircraft& a = aircraftAt({0, 50.0, 8.5, 10.0, 0.0, 0.0, 90.0}, taxi);
        a.path.clear();
        a.prepareRecreation();
        EXPECT_TRUE(log.contains("===> hurry up"));
        EXPECT_EQ(a.simStatus, static_cast<uint32_t>(inSim));
        g_liveAircraft.clear();
    }
    {
        SCOPED_TRACE("a category no table has");
        const auto reports = std::vector<Report>{{0, 50.0, 8.5, 250.0, 5000.0, 0.0, 90.0},
                                                 {800, 50.0, 8.52, 250.0, 5000.0, 0.0, 90.0}};
        LiveAircraft& a = aircraftAt(reports[0], airborne);
        a.category = 9;
        fly(a, reports, 4000);
        const LiveAircraft* live = find(40001);
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->simStatus, static_cast<uint32_t>(removing));
        EXPECT_TRUE(log.contains("===> nextPosMain: "));
    }
}

TEST_F(Motion, EveryStateChangeKeepsThePreviousState) {
    struct Case {
        const char* what;
        uint32_t from;
        std::function<void(LiveAircraft&)> act;
        uint32_t to;
    };
    const Report start{0, 50.0, 8.5, 0.0, 0.0, 0.0, 90.0};
    const std::vector<Case> cases = {
        {"engine start, report far away", engineStart,
         [](LiveAircraft& a) {
             Waypoint w = a.path.front();
             w.lon += 0.01;
             a.addReportedPosition(w);
         },
         taxi},
        {"parking, report outside the stand", parking,
         [](LiveAircraft& a) {
             a.standLat = a.path.front().lat;
             a.standLon = a.path.front().lon;
             Waypoint w = a.path.front();
             w.lon += 0.01;
             a.addReportedPosition(w);
         },
         taxi},
        {"pushback done", pushback,
         [](LiveAircraft& a) {
             a.pushbackSteps = 1;
             Waypoint w = a.path.front();
             w.lon += 0.0005;
             w.dueTick += 500;
             a.path.push_back(w);
             a.nextPosMain();
         },
         engineStart},
        {"parking, path ended away from the stand", parking,
         [](LiveAircraft& a) {
             a.standLat = a.path.front().lat + 0.001;
             a.standLon = a.path.front().lon;
             a.arriveAtStand();
         },
         taxi},
        {"parking, path ended on the stand", parking,
         [](LiveAircraft& a) {
             a.standLat = a.position.lat;
             a.standLon = a.position.lon;
             a.arriveAtStand();
         },
         parked},
        {"air segment from the ground", taxi,
         [](LiveAircraft& a) {
             a.onGround = false;
             Waypoint w = a.path.front();
             w.lon += 0.01;
             w.altitude = 500.0;
             w.airborne = true;
             w.dueTick += 800;
             a.path.push_back(w);
             a.nextPosMain();
         },
         airborne},
        {"ground segment after the touchdown", airborne,
         [](LiveAircraft& a) {
             a.onGround = true;
             Waypoint w = a.path.front();
             w.lon += 0.001;
             w.dueTick += 800;
             w.groundSpeed = 20.0;
             a.path.push_back(w);
             a.nextPosMain();
         },
         taxi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_liveAircraft.clear();
        LiveAircraft& a = aircraftAt(start, c.from);
        a.previousState = unplaced;
        c.act(a);
        EXPECT_EQ(a.state, c.to);
        EXPECT_EQ(a.previousState, c.from);
    }
}

}  // namespace
