// Collision avoidance and stand conflicts: live against static parked
// aircraft, the user aircraft in the air and on the ground, a new aircraft's
// first point across the user's way, and the claims on and next to a stand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "removal_fixture.h"

namespace {

// Puts the user aircraft at kHere, with its model unknown, before each test. The table tests below
// that alter the user or the stands call SetUp() again for each case, after clearAll() and
// reset(), so that no case inherits what the one before it changed.
class Collision : public RemovalTest {
protected:
    void SetUp() override {
        RemovalTest::SetUp();
        gf_resetSimConnectState();  // the user's model not reported yet
        g_userAircraft = {};
        g_userAircraft.lat = kHere.lat;
        g_userAircraft.lon = kHere.lon;
        // A last checked place of 0, 0 differs from kHere, so the first ground check takes the
        // user as having moved and looks at the static aircraft.
        g_lastUserCheckLat = 0.0;
        g_lastUserCheckLon = 0.0;
    }
    // The user in the air at this height above the ground, on a heading (degrees).
    static void userAirborne(double altitudeFt, double headingDeg, double aboveGroundFt = 3000.0) {
        // The height above ground is separate from the altitude because the low-on-final rule goes
        // by it. The default of 3000 ft is well above the 600 ft at which that rule no longer
        // removes anything.
        g_userOnGround = false;
        g_userAircraft.altitude = altitudeFt;
        g_userAircraft.altitudeAboveGround = aboveGroundFt;
        g_userAircraft.heading = headingDeg * kDegToRad;
    }
};

// ---- live against static ------------------------------------------------------

TEST_F(Collision, LiveAndStaticOfHundredthMileHalfSpansMeetAt0022Miles) {
    // Two half spans of 0.01 nm make 0.02, and 1.1 times that is the limit of 0.022 nm.
    struct Case {
        double nm;
        std::uint32_t status;
        bool removed;
    };
    // The small factors put a case on either side of the limit without asking for equality of
    // rounded numbers. The last two cases overlap clearly at 0.01 nm but fail on the status: the
    // parked aircraft has to be in the simulator.
    const Case cases[] = {{0.0, inSim, true},           {0.022 * (1 - 1e-9), inSim, true}, {0.022 * (1 + 1e-6), inSim, false},
                          {0.01, createRequested, false}, {0.01, removing, false}};
    for (const Case& c : cases) {
        clearAll();
        reset();
        ParkedAircraft& p = makeStatic(1, "BAW1*", 0, c.status);
        LiveAircraft& l = makeLiveAt(10, "DLH1", pointAt(kHere, 45, c.nm));
        EXPECT_EQ(l.removeCollidingParked(p), c.removed) << c.nm << " nm";
        // An aircraft that was on its way out before the call still has that status afterwards,
        // although the call returned false for it.
        EXPECT_EQ(p.simStatus == removing, c.removed || c.status == removing) << c.nm << " nm";
    }
    // These parked aircraft have stand id 0, so the message starts with this text where others
    // carry the stand's name.
    EXPECT_TRUE(log.contains("sid==0? : BAW1*    removed for collision avoidance with live DLH1"));
}

TEST_F(Collision, EachMovingLiveAircraftRemovesTheFirstStaticItOverlaps) {
    makeStatic(1, "FAR*").standLat = 50.01;
    makeStatic(2, "A*");
    makeStatic(3, "B*");  // overlaps too: not the first
    // DLH1 stands on both A* and B* and may take one of them per check. DLH2 clears FAR* in the
    // same pass, while DLH3, parked at that place, checks nothing.
    LiveAircraft& mover = makeLive(10, "DLH1", taxi);
    makeLive(11, "DLH2", taxi).position.lat = 50.01;  // on FAR
    makeLive(12, "DLH3", parked).position.lat = 50.01;
    gf_avoidLiveParkedCollisions();
    EXPECT_TRUE(removed(1));
    EXPECT_TRUE(removed(2));
    EXPECT_FALSE(removed(3));
    // The check stores the place it was made at; the next call compares with it and skips an
    // aircraft that has not moved.
    EXPECT_EQ(mover.lastCheckLat, kHere.lat);
    // It has not moved since: no new check.
    gf_avoidLiveParkedCollisions();
    EXPECT_FALSE(removed(3));
    // A ten-millionth of a degree already counts as movement. A* is on its way out by now, so the
    // new check reaches B*.
    mover.position.lon += 1e-7;
    gf_avoidLiveParkedCollisions();
    EXPECT_TRUE(removed(3));
}

TEST_F(Collision, OnlyTaxiingOrParkingLiveAircraftOnTheGroundCheckStatics) {
    struct Case {
        const char* what;
        std::function<void(LiveAircraft&)> setUp;
        bool checks;
    };
    // A default live aircraft taxis on the ground, in the simulator, right on top of the static
    // one. Each later case changes one thing about it, so a wrong result points to a single
    // condition.
    const Case cases[] = {
        {"taxi", [](LiveAircraft&) {}, true},
        {"parking", [](LiveAircraft& a) { a.state = parking; }, true},
        {"parked", [](LiveAircraft& a) { a.state = parked; }, false},
        {"pushback", [](LiveAircraft& a) { a.state = pushback; }, false},
        {"airborne", [](LiveAircraft& a) { a.onGround = false; }, false},
        {"take-off run", [](LiveAircraft& a) { a.takeOffStarted = true; }, false},
        {"rolling out", [](LiveAircraft& a) { a.touchedDown = true; }, false},
        {"not in the simulator", [](LiveAircraft& a) { a.simStatus = createRequested; }, false},
        {"at its last checked place", [](LiveAircraft& a) {
             // Its own position as the last checked place makes it look as if it had not moved.
             a.lastCheckLat = a.position.lat;
             a.lastCheckLon = a.position.lon;
         }, false},
    };
    for (const Case& c : cases) {
        clearAll();
        reset();
        makeStatic(1, "A*");
        c.setUp(makeLive(10, "DLH1"));
        gf_avoidLiveParkedCollisions();
        EXPECT_EQ(removed(1), c.checks) << c.what;
    }
}

// ---- the user aircraft in the air ---------------------------------------------

TEST_F(Collision, AirborneLiveAircraftOnALineNearTheUser) {
    struct Case {
        const char* what;
        double nm;        // from the user
        double belowFt;   // below the user
        double lineFt;    // its heading line passes the user this far
        bool removed;
    };
    // The cases lie on both sides of three limits: the distance between 3.99 and 4.1 nm, the
    // height difference between 800 and 1100 ft, and the line's offset between 600 and 750 ft. A
    // negative belowFt puts the aircraft above the user, which counts the same.
    const Case cases[] = {
        {"3 nm, 800 ft below, line 600 ft off", 3.0, 800, 600, true},
        {"3 nm, 1100 ft below", 3.0, 1100, 600, false},
        {"3 nm, 800 ft above", 3.0, -800, 600, true},
        {"line 750 ft off", 3.0, 800, 750, false},
        {"4.1 nm away", 4.1, 0, 0, false},
        {"straight at the user at 4 nm", 3.99, 0, 0, true},
    };
    for (const Case& c : cases) {
        clearAll();
        reset();
        SetUp();
        userAirborne(5000, 90);
        // Seen from the user the aircraft is at 30 degrees, so its direct way to the user is 210.
        // At 3 nm, a line that passes 600 ft off needs about 1.9 degrees more.
        const double bearingDeg = 30.0;
        LiveAircraft& l = makeLiveAt(10, "DLH1", pointAt(kHere, bearingDeg, c.nm));
        l.onGround = false;
        l.state = airborne;
        l.position.altitude = 5000 - c.belowFt;
        // Heading towards the user, turned so that the line passes lineFt off.
        l.position.heading = (bearingDeg + 180.0) * kDegToRad + std::asin(c.lineFt / (c.nm * kFt));
        EXPECT_EQ(gf_avoidCollisionUserAir(l), c.removed) << c.what;
        EXPECT_EQ(removed(10), c.removed) << c.what;
    }
}

TEST_F(Collision, AircraftOnTheRunwayCentreLineGoesWhileTheUserIsLowOnFinal) {
    struct Case {
        const char* what;
        double userAglFt;
        double aheadNm;
        double offLineFt;
        bool removed;
    };
    // The user's heading of 250 gives the direction of the line. The cases enclose the limits: 400
    // and 600 ft above ground, 0.8 and 1.2 nm along the line, 40 and 100 ft beside it.
    const Case cases[] = {
        {"400 ft on final, 0.8 nm ahead on the centre line", 400, 0.8, 0, true},
        {"behind the user on the line", 400, -0.5, 0, true},
        {"40 ft off the line", 400, 0.8, 40, true},
        {"100 ft off the line", 400, 0.8, 100, false},
        {"1.2 nm ahead", 400, 1.2, 0, false},
        {"the user at 600 ft", 600, 0.8, 0, false},
    };
    for (const Case& c : cases) {
        clearAll();
        reset();
        SetUp();
        // 764 ft is 400 ft above the 364 ft of the aircraft on the runway. The altitude stays the
        // same in the 600 ft case, so there the height above ground alone makes the difference.
        userAirborne(764, 250, c.userAglFt);
        // A negative distance means behind the user: the point is then taken along the opposite
        // direction, 70 degrees, with the distance made positive.
        const LatLon onLine = pointAt(kHere, c.aheadNm >= 0 ? 250 : 70, std::fabs(c.aheadNm));
        // 340 is 250 plus 90 degrees, so the second step goes straight sideways off the line; the
        // offset in feet is turned into nautical miles for pointAt.
        LiveAircraft& l = makeLiveAt(10, "DLH1", pointAt(onLine, 340, c.offLineFt / kFt));
        l.position.altitude = 364;
        EXPECT_EQ(gf_avoidCollisionUserAir(l), c.removed) << c.what;
    }
}

TEST_F(Collision, UserAirborneRemovesOneLiveAircraftASecond) {
    userAirborne(5000, 90);
    for (std::uint32_t id = 10; id < 13; ++id) {
        LiveAircraft& l = makeLiveAt(id, "DLH" + std::to_string(id), pointAt(kHere, 90, 1.0));
        l.onGround = false;
        l.position.altitude = 5000;
        // All three are 1 nm east of the user and fly west at its altitude, so each one on its own
        // would be removed.
        l.position.heading = 270 * kDegToRad;
    }
    liveById(10)->simStatus = createRequested;  // not in the simulator: passed over
    gf_avoidUserAirCollisions();
    EXPECT_FALSE(removed(10));
    EXPECT_TRUE(removed(11));
    EXPECT_FALSE(removed(12));
    // One call removes at most one aircraft, so the third had to wait for this one. The first is
    // still there but does not use up the call.
    gf_avoidUserAirCollisions();
    EXPECT_TRUE(removed(12));
}

// ---- the user aircraft on the ground ------------------------------------------

TEST_F(Collision, UserOnTheGroundRemovesTheFirstLiveWithin115HalfSpans) {
    g_userOnGround = true;
    // User half span: the data base's largest (0.01 nm) until the model is known.
    makeLiveAt(10, "FAR", pointAt(kHere, 0, 0.0235));
    // Within the limit by 0.0005 nm, as FAR is beyond it by the same amount. NEAR2 is much closer
    // but comes later in the list, and the order of the list decides, not the distance.
    makeLiveAt(11, "NEAR", pointAt(kHere, 0, 0.0225));  // 1.15 x 0.02 = 0.023
    makeLiveAt(12, "NEAR2", pointAt(kHere, 90, 0.01));
    LiveAircraft& air = makeLiveAt(13, "AIR", kHere);
    air.onGround = false;
    // With the airborne aircraft in front, the test also shows that the search passes over it and
    // does not end there.
    std::swap(g_liveAircraft[0], g_liveAircraft[3]);  // the airborne one first
    makeStatic(1, "S*");  // on the user: waits while a live aircraft was removed
    // Three calls are needed: NEAR, then NEAR2, then the static aircraft, which gets its turn once
    // no live one was removed in the call.
    gf_avoidCollisionUserGnd();
    EXPECT_TRUE(removed(11));
    EXPECT_EQ(removedCount(), 1);
    gf_avoidCollisionUserGnd();
    EXPECT_TRUE(removed(12));
    EXPECT_FALSE(removed(1));
    gf_avoidCollisionUserGnd();
    EXPECT_TRUE(removed(1)) << "no live aircraft left within reach: the static one";
    EXPECT_FALSE(removed(10));
    EXPECT_FALSE(removed(13));
}

TEST_F(Collision, UserStandingStillCausesNoNewStaticRemovals) {
    g_userOnGround = true;
    makeStatic(1, "A*");
    makeStatic(2, "B*");
    ParkedAircraft& far = makeStatic(3, "C*");
    // It is within reach of the user's first place but comes last in the list, so A* and B* go
    // before it.
    far.standLat = pointAt(kHere, 0, 0.0215).lat;  // within 1.1 x 0.02 = 0.022 of the user
    gf_avoidCollisionUserGnd();
    EXPECT_TRUE(removed(1));
    EXPECT_EQ(removedCount(), 1);
    // B* overlaps the user as well, yet it stays: without movement of the user the static aircraft
    // are not looked at again.
    gf_avoidCollisionUserGnd();
    EXPECT_EQ(removedCount(), 1) << "the user has not moved";
    g_userAircraft.lat += 1e-7;
    gf_avoidCollisionUserGnd();
    EXPECT_TRUE(removed(2));
    // The user moves past the aircraft to the north: 0.05 less 0.0215 leaves 0.0285 nm, more than
    // the limit of 0.022.
    g_userAircraft.lat = pointAt(kHere, 0, 0.05).lat;
    gf_avoidCollisionUserGnd();
    EXPECT_FALSE(removed(3)) << "0.0285 nm away now";
    // Coming back is a movement too, so the check runs again, and C* is now the first static one
    // within reach that is not yet on its way out.
    g_userAircraft.lat = kHere.lat;
    gf_avoidCollisionUserGnd();
    EXPECT_TRUE(removed(3));
}

TEST_F(Collision, UserHalfSpanIsTheLargestOfTheDataBaseWhileTheModelIsUnknown) {
    g_userOnGround = true;
    // With the usual 0.01 nm the limit would be 0.023, and the aircraft at 0.05 nm would stay. Its
    // removal therefore shows that this value is used as the user's half span.
    g_maxHalfWingspan = 0.05;  // the largest of the data base while the model is unknown
    makeLiveAt(10, "DLH1", pointAt(kHere, 0, 0.05));
    gf_avoidCollisionUserGnd();
    EXPECT_TRUE(removed(10)) << "1.15 x (0.05 + 0.01) = 0.069";
}

// ---- a new airborne aircraft across the user's way ----------------------------

TEST_F(Collision, NewAircraftWouldPassTheUserAlongItsTrackUntilPlaced) {
    userAirborne(5000, 0);
    // The direction tested depends on the state: an unplaced aircraft is judged by the track of
    // its first point, a placed one by targetHeading. The second and third cases have the same
    // numbers and differ in the state alone.
    struct Case {
        const char* what;
        double nm;
        double track;           // of the first point, degrees
        std::uint32_t state;
        double targetHeading;   // degrees
        double altitudeFt;
        bool passes;
    };
    // The first point lies north of the user: a track of 180 points at the user.
    const Case cases[] = {
        {"never placed, heading for the user", 5.0, 180, unplaced, 90, 5000, true},
        {"never placed, flying across", 5.0, 90, unplaced, 180, 5000, false},
        {"placed before, its own heading", 5.0, 90, airborne, 180, 5000, true},
        {"6.1 nm away", 6.1, 180, unplaced, 0, 5000, false},
        {"3000 ft below", 5.0, 180, unplaced, 0, 2000, false},
        {"2900 ft below", 5.0, 180, unplaced, 0, 2100, true},
        {"line 3900 ft off", 5.0, 180 + std::asin(3900 / (5 * kFt)) * kRadToDeg, unplaced, 0, 5000, true},
        {"line 4100 ft off", 5.0, 180 + std::asin(4100 / (5 * kFt)) * kRadToDeg, unplaced, 0, 5000, false},
    };
    // The pairs of cases enclose the limits of height (2900 and 3000 ft) and of the line's offset
    // (3900 and 4100 ft). At 5 nm these offsets turn the track to about 187.4 and 187.8 degrees.
    for (const Case& c : cases) {
        LiveAircraft a;
        const LatLon at = pointAt(kHere, 0, c.nm);
        Waypoint first;
        first.lat = at.lat;
        first.lon = at.lon;
        first.altitude = c.altitudeFt;
        first.track = c.track;
        first.airborne = true;
        // The aircraft is a local one with a single path point, and that point supplies the place
        // and altitude to be judged.
        a.path.push_back(first);
        a.state = c.state;
        // The target heading is in radians, the track of a path point in degrees.
        a.targetHeading = c.targetHeading * kDegToRad;
        EXPECT_EQ(a.wouldPassUser(), c.passes) << c.what;
    }
}

// ---- stand claims and conflicts ------------------------------------------------

class StandClaims : public Collision {
protected:
    void SetUp() override {
        Collision::SetUp();
        // S1 with a close neighbour S2 (35 m: two A320 touch within 39.5 m) and a
        // far one S3 (200 m); its list also names itself, a missing stand and S2 twice.
        makeStand("S1", kHere, {2, 3, 1, 99, 2});
        // Stand ids follow the order of creation from 1, so S1 is id 1 and g_stands[0]. pointAt
        // takes nautical miles, hence the division of metres by 1852.
        makeStand("S2", pointAt(kHere, 90, 35.0 / 1852.0), {1});
        makeStand("S3", pointAt(kHere, 90, 200.0 / 1852.0), {1});
    }
    static LiveAircraft& onStand(std::uint32_t hexid, const std::string& callsign, std::uint32_t standId,
                                 std::uint32_t state = parked) {
        // The aircraft stays at the default place whatever stand it is given; the claim rules
        // tested here find it by standId, not by its position.
        LiveAircraft& a = makeLive(hexid, callsign, state);
        a.standId = standId;
        return a;
    }
    static LiveAircraft newLive(const std::string& callsign) {
        // The new aircraft is not in the list of live aircraft, so it cannot be found there as its
        // own rival. Tests below rely on its type for the distances and on its registration for
        // matching a static aircraft.
        LiveAircraft n;
        n.hexid = 900;
        n.callsign = callsign;
        n.type = "A320";
        n.reg = "D-NEW";
        return n;
    }
};

TEST_F(StandClaims, OccupantOfTheStandGivesWayOrKeepsIt) {
    // A trailing underscore in a callsign marks a ghost. An empty line means that no message is
    // looked for in that case.
    struct Case {
        const char* newCs;
        const char* occupantCs;
        std::uint32_t occupantState;
        bool reporting;
        bool ok;
        bool occupantRemoved;
        const char* line;
    };
    // Pushback and engine start still count as standing on the stand, taxi does not. DLH12 against
    // DLH1 shows that callsigns are compared whole: a shared beginning does not make them the same
    // aircraft.
    const Case cases[] = {
        {"DLH1", "DLH1", parked, false, true, true, "ac with same callsign DLH1 wants it, remove existing"},
        {"DLH1_", "DLH1", parked, false, false, false, ""},   // the new one is the ghost
        {"DLH1", "DLH1_", parked, false, true, true, "DLH1_    ghost, replace by DLH1"},
        {"DLH2", "DLH1_", parked, false, true, true, "ghost, replace by DLH2"},  // a real one replaces a ghost
        {"DLH2_", "DLH1", parked, false, false, false, ""},   // never a ghost instead of a real one
        {"DLH2", "DLH1", parked, true, false, false, ""},     // its reports still arrive at the stand
        {"DLH2", "DLH1", pushback, false, true, true, "removed because another live DLH2 wants the stand"},
        {"DLH2", "DLH1", engineStart, false, true, true, "removed because another live DLH2 wants the stand"},
        {"DLH12", "DLH1", parked, false, true, true, "removed because another live DLH12 wants the stand"},
        {"DLH2", "DLH1", taxi, false, true, false, ""},       // not standing on it
    };
    for (const Case& c : cases) {
        clearAll();
        reset();
        SetUp();
        // arrivedAtStand stands for reports that still come in, and it lets a parked occupant keep
        // the stand against another callsign.
        onStand(10, c.occupantCs, 1, c.occupantState).arrivedAtStand = c.reporting;
        const LiveAircraft n = newLive(c.newCs);
        const std::string what = std::string(c.newCs) + " onto " + c.occupantCs;
        EXPECT_EQ(gf_standLiveConflicts(n, g_stands[0]), c.ok) << what;
        EXPECT_EQ(removed(10), c.occupantRemoved) << what;
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << what;
        }
    }
}

TEST_F(StandClaims, NewAircraftIsRefusedNextToALiveOneItWouldTouch) {
    struct Case {
        const char* what;
        std::uint32_t standId;
        std::uint32_t state;
        const char* callsign;
        bool ok;
    };
    // The stand is refused for a parked or departing aircraft on a listed neighbour that is too
    // close. An aircraft with the new one's own callsign is no obstacle.
    const Case cases[] = {
        {"parked on the close neighbour", 2, parked, "KLM1", false},
        {"pushing back from it", 2, pushback, "KLM1", false},
        {"taxiing there", 2, taxi, "KLM1", true},
        {"under the new one's callsign", 2, parked, "DLH2", true},
        {"on the far neighbour", 3, parked, "KLM1", true},
        {"on a stand not in the list", 4, parked, "KLM1", true},
    };
    for (const Case& c : cases) {
        clearAll();
        reset();
        SetUp();
        // S4 lies at the very place of S1 but is missing from its list, so an aircraft there does
        // not count: neighbours come from the list, not from measured distances between all
        // stands.
        makeStand("S4", kHere);
        onStand(10, c.callsign, c.standId, c.state);
        EXPECT_EQ(gf_standLiveConflicts(newLive("DLH2"), g_stands[0]), c.ok) << c.what;
        // A refusal changes nothing for the neighbour; it is the new aircraft that has to do
        // without the stand.
        EXPECT_EQ(removedCount(), 0) << c.what;
    }
    // A heavy next door touches where two A320 would not.
    clearAll();
    reset();
    SetUp();
    // 45 m is more than the 39.5 m at which two A320 touch, so the first call accepts the stand.
    // With the wider B744 next door the same distance is too small.
    g_stands[1].lat = pointAt(kHere, 90, 45.0 / 1852.0).lat;
    g_stands[1].lon = pointAt(kHere, 90, 45.0 / 1852.0).lon;
    onStand(10, "KLM1", 2);
    EXPECT_TRUE(gf_standLiveConflicts(newLive("DLH2"), g_stands[0]));
    liveById(10)->type = "B744";
    EXPECT_FALSE(gf_standLiveConflicts(newLive("DLH2"), g_stands[0]));
}

TEST_F(StandClaims, ClaimAtTheEndOfATaxiPathRemovesLiveAircraftOnAndNextToTheStand) {
    // A claim does not ask as gf_standLiveConflicts does: the aircraft at the end of its taxi path
    // gets the stand, and the others have to go.
    const LiveAircraft claimer = newLive("DLH2");
    onStand(10, "ON1", 1);
    onStand(11, "ON2", 1);  // only the first parked one goes
    onStand(12, "NEXT", 2, pushback);
    onStand(13, "NEXT2", 2);
    onStand(14, "FAR", 3);
    onStand(15, "TAXI", 1, taxi);
    gf_claimStandForLive(claimer, g_stands[0]);
    EXPECT_TRUE(removed(10));
    EXPECT_FALSE(removed(11));
    EXPECT_TRUE(removed(12));
    // On a neighbouring stand all the standing aircraft go, here 12 and 13, while on the claimed
    // stand the search ends with the first.
    EXPECT_TRUE(removed(13));
    EXPECT_FALSE(removed(14));
    EXPECT_FALSE(removed(15));
    // S1 lists S2 twice, yet the queue holds just 10, 12 and 13.
    EXPECT_EQ(g_removalQueue.size(), 3u) << "the stand named twice decides once";
    EXPECT_TRUE(log.contains("S1      : ON1      removed, DLH2 wants to park there"));
    EXPECT_TRUE(log.contains("S2      : NEXT     removed by parking DLH2 at adjacent and possibly colliding stand S1"));
}

TEST_F(StandClaims, StaticAircraftOnTheClaimedStandAndNextToItMakeWay) {
    LiveAircraft claimer = newLive("DLH2");
    // The registration equals the claimer's, which selects the message about the same live version
    // expected below.
    makeStatic(1, "BAW1*", 1).reg = "D-NEW";  // the same aircraft as the claimer
    makeStatic(2, "NEXT1*", 2);
    makeStatic(3, "NEXT2*", 2);  // one per neighbour
    makeStatic(4, "FAR*", 3);
    gf_clearStandForLive(claimer, g_stands[0]);
    EXPECT_TRUE(removed(1));
    EXPECT_TRUE(removed(2));
    // Static aircraft on a neighbouring stand are treated differently from live ones: the first
    // one goes and the second stays.
    EXPECT_FALSE(removed(3));
    EXPECT_FALSE(removed(4));
    EXPECT_TRUE(log.contains("S1      : BAW1*    D-NEW makes way for the same live version DLH2 D-NEW"));
    EXPECT_TRUE(log.contains("S2      : NEXT1*   removed by DLH2 parking at adjacent stand S1"));
}

TEST_F(StandClaims, StaticWhoseCreationWaitsOnTheClaimedStandIsDroppedOrRemovedWhenCreated) {
    const LiveAircraft claimer = newLive("DLH2");
    // It has no object in the simulator yet, so it cannot be removed there. What happens depends
    // on whether its request still waits in the queue.
    makeStatic(1, "BAW1*", 1, createRequested);
    makeStatic(2, "BAW2*", 1);  // the search ends at the first on the stand
    CreationRequest r;
    r.hexid = 1;
    r.callsign = "BAW1*";
    g_staticCreationQueue.push_back(r);
    gf_clearStandForLive(claimer, g_stands[0]);
    // The request was still waiting, so it is dropped together with the aircraft's entry and no
    // removal is needed.
    EXPECT_EQ(parkedById(1), nullptr);
    EXPECT_TRUE(g_staticCreationQueue.empty());
    EXPECT_FALSE(removed(2));
    EXPECT_TRUE(log.contains("queued S1      : BAW1*    D-P1 makes way for DLH2 D-NEW"));

    clearAll();
    reset();
    SetUp();
    makeStatic(1, "BAW1*", 1, createRequested);  // its creation has gone out
    // Without a waiting request the object is about to appear. The entry has to stay, with a flag
    // that has it removed once it exists.
    gf_clearStandForLive(claimer, g_stands[0]);
    // An assertion that ends the test, as the next line uses the pointer.
    ASSERT_NE(parkedById(1), nullptr);
    EXPECT_TRUE(parkedById(1)->removeWhenCreated);
}

}  // namespace
