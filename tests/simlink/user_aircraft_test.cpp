// The user aircraft: position with the teleport rule, title and model with the
// wing span, the once-per-second on-ground state, and the simulator time.
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "link_fixture.h"
#include "link_helpers.h"
#include "support/wait_for.h"
#include "aircraft/dbase_queries.h"
#include "traffic/rt_server.h"
#include "status/main_window.h"

namespace {

constexpr double kLat = 50.0;
constexpr double kLon = 8.0;
// A nautical mile is one minute of latitude, so 1/60 degree. The tests apply it to latitude only,
// because a degree of longitude shrinks with the cosine of the latitude.
constexpr double kDegreesPerNm = 1.0 / 60.0;

class UserAircraft : public LinkTest {
protected:
    // A failed assertion in SetUp makes GoogleTest skip the test body, so each test on this
    // fixture can count on an open connection.
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(connect());
    }

    // Moves the user aircraft and waits until the link holds the answer.
    bool moveAndAsk(double lat, double lon, double altitudeFt = 1000)
    {
        sim->moveUser(lat, lon, altitudeFt, 90);
        gf_requestUserPosition();
        // The answer arrives later, so it is polled for. A position equal to the one already held
        // would pass at once on the old answer, so every call within a test needs a new one.
        return waitFor([&] {
            const UserAircraftData d = gf_lastUserAircraftSim();
            return d.lat == lat && d.lon == lon;
        });
    }
};

TEST_F(UserAircraft, AnswerIsKeptWithItsObjectIdAndNoNegativeAltitude)
{
    ASSERT_TRUE(moveAndAsk(kLat, kLon, -15));
    const UserAircraftData d = gf_lastUserAircraftSim();
    EXPECT_EQ(d.altitude, 0.0);
    // moveAndAsk sets a heading of 90 degrees and the link holds radians: 90 * pi / 180 = 1.5708.
    EXPECT_NEAR(d.heading, 90.0 * 0.017453292519943295, 1e-12);
    EXPECT_EQ(g_userObjectId.load(), 1u);
    EXPECT_EQ(gf_requestUserPosition().lat, kLat) << "the request returns the previous answer";
}

TEST_F(UserAircraft, JumpOfMoreThanTenMilesRestartsTheProgram)
{
    ASSERT_TRUE(moveAndAsk(kLat, kLon));  // the first position is never a jump
    ASSERT_TRUE(moveAndAsk(kLat + 9.9 * kDegreesPerNm, kLon));
    EXPECT_TRUE(exits->requests().empty());
    EXPECT_FALSE(log->contains("Teleport"));

    // The step from the last position is 20.0 - 9.9 = 10.1 miles, just over the limit, while the
    // step before it was 9.9 and stayed below. Comparing the whole vector also shows that exactly
    // one exit was requested.
    ASSERT_TRUE(moveAndAsk(kLat + 20.0 * kDegreesPerNm, kLon));
    EXPECT_EQ(exits->requests(), (std::vector<ExitRequest>{{2, 30}}));
    EXPECT_TRUE(log->contains("Teleport"));
}

TEST_F(UserAircraft, OnGroundStateCountsOnlyOffTheNullPosition)
{
    {
        // The shared SimConnect handle is used under its mutex, and the braces release it before
        // the waits below.
        std::lock_guard lock(g_simConnectMutex);
        ASSERT_EQ(SimConnect_RequestDataOnSimObject(g_hSimConnect, kReqUserOnGround, kDefUserOnGround,
                                                    SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND),
                  S_OK);
    }
    ASSERT_TRUE(waitForCalls("RequestDataOnSimObject", 1));
    sim->tickSecond();
    // exchange(false) consumes the flag as it reads it. Without that, the second wait below could
    // succeed on this first tick and the on-ground state would be checked too early.
    ASSERT_TRUE(waitFor([] { return g_newSecond.exchange(false); }));
    EXPECT_FALSE(g_userOnGroundKnown.load()) << "no user position yet";

    ASSERT_TRUE(moveAndAsk(kLat, kLon));
    sim->updateUser([](vsim::ObjectState& u) { u.onGround = true; });
    sim->tickSecond();
    ASSERT_TRUE(waitFor([] { return g_newSecond.exchange(false); }));
    EXPECT_TRUE(g_userOnGroundKnown.load());
    EXPECT_TRUE(g_userOnGround.load());
}

TEST_F(UserAircraft, TitleIsCutToFortyEightCharacters)
{
    const std::string title = "Vantrell Demo Airbus A320neo CFM LEAP Lufthansa D-AINA with a long name";
    sim->updateUser([&](vsim::ObjectState& u) { u.title = title; u.atcModel = "A320"; });
    gf_requestUserTitleAndModel();
    // The log is searched for parts of lines, so an uncut title would satisfy this wait too. Only
    // the later check that 49 characters are not found proves that the cut is at 48.
    const std::string line = "SimConnect: User aircraft title: " + title.substr(0, 48);
    ASSERT_TRUE(waitFor([&] { return log->contains(line); }));
    EXPECT_FALSE(log->contains(title.substr(0, 49)));
}

struct ModelCase {
    const char* name;
    const char* title;
    const char* model;
    const char* line;     // the last log line about the model, "" for none
    bool spanUnknown;     // the message about the unknown span is shown
    double halfSpanNm;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* os)
{
    *os << c.name;
}

// Spans are held in nautical miles: 17.9 m / 1852 = 0.009665.
constexpr double kA320HalfSpan = 0.009665;  // 17.9 m
constexpr double kLargestHalfSpan = 0.0185;  // the data base's largest
constexpr double kE190HalfSpan = 0.00776;

// A320 is found directly, while AB-320 is not in the span table and is resolved through the title.
// GLIDER is in neither the span table nor the large models, so it is Light and takes the largest
// span with a message. The camera takes the E190 span without that message.
const ModelCase kModelCases[] = {
    {"FourLetterModelWithSpan", "Some A320", "A320",
     "SimConnect: User aircraft model: A320, half wing span: 17.9 meter, category: Large", false, kA320HalfSpan},
    {"LongModelDeducedFromAerosoftTitle", "Aerosoft A320 professional", "AB-320",
     "SimConnect: User aircraft model deduced from title: A320, half wing span: 17.9 meter, category: Large", false,
     kA320HalfSpan},
    {"LongModelWithoutSpan", "Some glider", "GLIDER",
     "SimConnect: User aircraft model: GLIDER, category: Light", true, kLargestHalfSpan},
    {"CameraTakesTheE190Span", "Camera", "camerapod", "", false, kE190HalfSpan},
};

class UserModel : public UserAircraft, public ::testing::WithParamInterface<ModelCase> {
protected:
    void SetUp() override
    {
        // The tables are filled before the base SetUp connects, so the link finds them complete
        // from its first answer on.
        g_halfWingspans = {{"A320", kA320HalfSpan}, {"B748", kLargestHalfSpan}, {"E190", kE190HalfSpan}};
        g_maxHalfWingspan = kLargestHalfSpan;
        g_largeModels = {"A320", "E190"};
        UserAircraft::SetUp();
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the base is torn down first and the tables are emptied after
        // it.
        UserAircraft::TearDown();
        g_halfWingspans.clear();
        g_maxHalfWingspan = 0.0;
        g_largeModels.clear();
    }
};

TEST_P(UserModel, ModelGivesTheUserHalfSpan)
{
    const ModelCase& c = GetParam();
    sim->updateUser([&](vsim::ObjectState& u) { u.title = c.title; u.atcModel = c.model; });
    gf_requestUserTitleAndModel();
    // The blank after the model stops a match on a longer name that merely begins with it.
    ASSERT_TRUE(waitFor([&] { return log->contains(std::string("model raw: ") + c.model + " "); }));
    // A case with an empty line has no further log text to wait for, so it relies on the
    // disconnect below to be complete.
    if (*c.line) {
        ASSERT_TRUE(waitFor([&] { return log->contains(c.line); }));
    }
    disconnect();  // everything the link did is visible from here on
    EXPECT_NEAR(gf_userHalfSpan(), c.halfSpanNm, 1e-12);
    EXPECT_EQ(log->contains("User aircraft wing span unknown, max is taken instead, please report in my Forum!"),
              c.spanUnknown);
}

INSTANTIATE_TEST_SUITE_P(Models, UserModel, ::testing::ValuesIn(kModelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// TEST_F runs this once on the parameterised fixture. That works because neither this body nor
// SetUp calls GetParam(), which has no value here.
TEST_F(UserModel, EmptyModelIsShownAndTheLinkGoesOn)
{
    sim->updateUser([](vsim::ObjectState& u) { u.title = "Some title"; u.atcModel = ""; });
    gf_requestUserTitleAndModel();
    ASSERT_TRUE(waitFor([] {
        std::lock_guard lock(g_mainWindow.messageMutex);
        return !g_mainWindow.errorText.empty();
    }));
    {
        std::lock_guard lock(g_mainWindow.messageMutex);
        EXPECT_EQ(g_mainWindow.errorText, "71: atc_model= in [General] section of your aircraft.cfg is empty or missing");
    }
    // The link still dispatches: a position request is answered.
    EXPECT_TRUE(moveAndAsk(kLat, kLon)) << "the link stopped dispatching after the error";
    // Without a model the span stays at the fallback, the largest in the table.
    EXPECT_NEAR(gf_userHalfSpan(), kLargestHalfSpan, 1e-12);
}

TEST(UserHalfSpan, FallsBackToTheLargestUntilTheModelIsKnown)
{
    // No fixture runs for a plain TEST, so the link state is reset here to forget a model from an
    // earlier test, and the tables are emptied by hand at the end.
    gf_resetSimConnectState();
    g_halfWingspans = {{"A320", kA320HalfSpan}, {"B748", kLargestHalfSpan}};
    g_maxHalfWingspan = kLargestHalfSpan;
    EXPECT_NEAR(gf_userHalfSpan(), kLargestHalfSpan, 1e-12);
    g_halfWingspans.clear();
    g_maxHalfWingspan = 0.0;
}

TEST_F(UserAircraft, SimulatorTimeIsKeptOnlyWhileRealTrafficIsProfessional)
{
    sim->setZulu(2024, 3, 1, 12 * 3600);
    ASSERT_TRUE(moveAndAsk(kLat, kLon));
    EXPECT_EQ(g_simTimeUtc.load(), 0);

    g_rtProfessional = true;
    // 0.01 degree is 0.6 miles: a new position, so moveAndAsk waits for a fresh answer, yet far
    // too short to count as a jump.
    ASSERT_TRUE(moveAndAsk(kLat + 0.01, kLon));
    g_rtProfessional = false;
    EXPECT_EQ(g_simTimeUtc.load(), 1709294400);
}

struct ZuluCase {
    std::int64_t year, dayOfYear, seconds;
    std::optional<std::int64_t> expected;
};

TEST(SimTime, ZuluDateAndTimeBecomeSecondsSince1970)
{
    // Days of the year count from 1. 1 March is 31 + 29 + 1 = 61 in 2024 but 31 + 28 + 1 = 60 in
    // 2023, and the two noons lie 366 days apart because 29 February 2024 falls between them. Day
    // 366 is valid in a leap year; day 0, day 367, a negative second, and years before 1970 or
    // absurdly large give no value.
    const ZuluCase cases[] = {
        {2024, 61, 12 * 3600, 1709294400},                 // noon, 1 March 2024
        {2023, 60, 12 * 3600, 1709294400 - 366 * 86400},   // noon, 1 March 2023
        {1970, 1, 0, 0},
        {2024, 366, 86399, 1735689599},                    // the last second of a leap year
        {2024, 0, 0, std::nullopt},
        {2024, 367, 0, std::nullopt},
        {2024, 1, -1, std::nullopt},
        {1969, 1, 0, std::nullopt},
        {1000000, 1, 0, std::nullopt},
    };
    for (const ZuluCase& c : cases)
        EXPECT_EQ(gf_simTimeFromZulu(c.year, c.dayOfYear, c.seconds), c.expected)
            << c.year << " day " << c.dayOfYear << " second " << c.seconds;
}

} // namespace
