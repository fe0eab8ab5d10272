// The traffic line rules: one table of field overrides and what becomes of the
// line (queued record, dropped, logged error).
#include <gtest/gtest.h>

#include <chrono>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "foundation/geometry.h"
#include "foundation/options.h"
#include "frame/program_state.h"
#include "support/log_capture.h"
#include "support/traffic_builders.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_reader.h"

namespace {

using enum rtfeed::TrafficField;  // the field positions by name
using Fields = std::map<rtfeed::TrafficField, std::string>;

// A traffic line of 29 fields: an airliner in cruise near Frankfurt (the
// feed's example line), with the given fields set.
std::string makeLine(const Fields& overrides) {
    // The map holds only the fields a case changes; the rest keep the defaults of TrafficLine. An
    // empty map gives the baseline line that the AirborneBaseline row checks.
    TrafficLine line;
    // Set before the overrides, so a case can still replace it, as LongRegistrationFromSourceF
    // does with "F".
    line.set(kSource, "X");
    for (const auto& [field, value] : overrides) line.set(field, value);
    return line.text();
}

// The line of a taxiing aircraft at the park airport.
Fields ground(Fields more = {}) {
    // emplace leaves a key that is already there alone, so the values a case passes win. With
    // {kGroundSpeed, "126"} the speed stays 126 and only the altitude is filled in as "0".
    more.emplace(kAltitude, "0");
    more.emplace(kGroundSpeed, "12");
    return more;
}

// queued means exactly one record comes out. dropped and logged both mean none, and differ only in
// whether the log carries an "exception in processLine" line.
enum class Outcome { queued, dropped, logged };

// One row of the table. The members after outcome have defaults, so a row can stop early; a row
// that needs only setup fills the two before it with "" and {}.
struct LineCase {
    const char* name;
    Fields fields;
    Outcome outcome;
    // Compared right behind "sys error ", so it has to begin with the error number, as in "742:
    // lat:north". It may stop before the end of the logged text.
    std::string logText = {};                                    // for logged: a part of the log line
    std::function<void(const TrafficRecord&)> check = {};        // for queued
    // Runs after SetUp and before the line is fed, so what it sets replaces the fixture's values
    // for this one row.
    std::function<void(TrafficReader&)> setup = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failing case is printed as raw bytes instead of its name.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Degrees to radians: the heading 271 becomes about 4.7298.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Serves the table through TEST_P and the single tests through TEST_F. The latter have no
// parameter, so GetParam() must not be called from SetUp or the helpers.
class TrafficLineTest : public ::testing::TestWithParam<LineCase> {
protected:
    void SetUp() override {
        // First, because the range, filter and tick values below have to be set on top of the
        // reset state.
        gf_resetProgramState();
        input = std::make_unique<ReaderFeed>();
        reader = &input->reader();
        g_rangeNm = 40.0;
        g_autoRange10Nm = false;
        g_staticParkingActive = false;
        // Not zero, so that the due tick shows it is counted from the current tick: 500 gives 3500
        // in the baseline case.
        g_tickCounter = 500;
        // The baseline position 50.1, 8.6 is about 4 nm from here, inside the 5 nm allowed for
        // ground traffic. GroundFarFromParkAirport moves to latitude 50.2, about 10 nm away, and
        // is dropped.
        gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 364.0});
        gf_setAcceptTraffic(true);
        // The lock is held to the end of SetUp, so code that takes this mutex itself belongs above
        // this line.
        std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
        g_trafficQueue.clear();
    }
    void feed(const std::string& line) { input->feed(line); }
    // Hands over the records queued since the last call and leaves the queue empty. Tests that
    // feed several lines rely on this when they count after each one.
    std::vector<TrafficRecord> taken() { return input->taken(); }
    std::unique_ptr<ReaderFeed> input;
    // Points into input and is valid only as long as input lives; both are made anew for every
    // test.
    TrafficReader* reader = nullptr;
};

// Feeds one line per row and compares the result with the row's outcome. The rows share nothing,
// since SetUp runs again before each of them.
TEST_P(TrafficLineTest, FieldRules) {
    const LineCase& c = GetParam();
    // Has to exist before the line is fed, or the messages of processLine would be missed.
    LogCapture log;
    // Most rows leave setup empty, and calling an empty std::function throws
    // std::bad_function_call; check is tested in the same way below.
    if (c.setup) c.setup(*reader);
    feed(makeLine(c.fields));
    std::vector<TrafficRecord> records = taken();
    switch (c.outcome) {
        case Outcome::queued:
            // ASSERT rather than EXPECT: it leaves the test here, so records[0] is never read from
            // an empty vector.
            ASSERT_EQ(records.size(), 1u);
            if (c.check) c.check(records[0]);
            break;
        case Outcome::dropped:
            EXPECT_TRUE(records.empty());
            EXPECT_FALSE(log.contains("exception in processLine")) << "a dropped line leaves no trace";
            break;
        case Outcome::logged:
            EXPECT_TRUE(records.empty());
            EXPECT_TRUE(log.contains("exception in processLine: sys error " + c.logText))
                << "expected log text: " << c.logText;
            break;
    }
}

// With the airport at 100 ft, 140 ft at 100 kt is 40 ft above it and counts as ground, while 180
// ft at the same speed is 80 ft above and counts as airborne. At 40 kt even 210 ft is ground, so
// height and speed decide together.
void parkElevation100(TrafficReader& r) { r.setParkElevation(100.0); }

// The column order is name, overrides, outcome, log text, check, setup. Names become test names,
// so they must be unique and hold only letters, digits or underscores. Rows at a limit come in
// pairs, one on each side, such as hexid 10000 (dropped) and 10001 (queued); change both when a
// limit moves.
const LineCase kCases[] = {
    {"AirborneBaseline", {}, Outcome::queued, "", [](const TrafficRecord& r) {
         // The field is read as decimal digits, despite its name.
         EXPECT_EQ(r.hexid, 4921773u);
         EXPECT_TRUE(r.waypoint.airborne);
         EXPECT_DOUBLE_EQ(r.waypoint.altitude, 35000);
         EXPECT_DOUBLE_EQ(r.waypoint.groundSpeed, 450);
         // 3000 ticks after the current tick 500 set in SetUp.
         EXPECT_EQ(r.waypoint.dueTick, 3500);
         EXPECT_EQ(r.type, "B738");
         EXPECT_EQ(r.reg, "D-ABCD");
         EXPECT_EQ(r.callsign, "DLH4AB");
         EXPECT_EQ(r.route.departure, "FRA");
         EXPECT_EQ(r.route.destination, "JFK");
         // Stays empty although the callsign begins with DLH: the reader does not derive it.
         EXPECT_TRUE(r.airl.empty());
         EXPECT_DOUBLE_EQ(r.timestamp, 1718000000.5);
         // The heading is optional and is dereferenced in the next line. A failed ASSERT here
         // returns from this lambda only, not from the test body.
         ASSERT_TRUE(r.waypoint.trueHeading);
         // The heading is kept in radians, whereas the track below stays in degrees.
         EXPECT_NEAR(*r.waypoint.trueHeading, 271 * kDeg, 1e-12);
         EXPECT_TRUE(r.waypoint.adsbHeading);
         EXPECT_DOUBLE_EQ(r.waypoint.track, 270);
         EXPECT_DOUBLE_EQ(r.waypoint.trueAirspeed, 460);
         EXPECT_FALSE(r.waypoint.roll);
         EXPECT_FALSE(r.waypoint.stop);
     }},
    {"VehicleInsideCallsign", {{kCallsign, "OPS VEH1"}}, Outcome::dropped},
    {"VehicleAtTheEnd", {{kEmitterCategory, "A3 VEH"}}, Outcome::dropped},
    {"VehWithoutBlankIsNoVehicle", {{kCallsign, "VEH1"}}, Outcome::queued},
    {"BlankVeAtTheEndIsNoVehicle", {{kEmitterCategory, "A3 VE"}}, Outcome::queued},
    {"EmitterC1", {{kEmitterCategory, "C1"}}, Outcome::dropped},
    {"EmitterEmpty", {{kEmitterCategory, ""}}, Outcome::dropped},
    {"TypeGlider", {{kType, "GLID"}}, Outcome::dropped},
    {"TypeFiveCharacters", {{kType, "B7378"}}, Outcome::dropped},
    {"TypeZZZZ", {{kType, "ZZZZ"}}, Outcome::dropped},
    {"NullPosition", {{kLatitude, "0.0005"}, {kLongitude, "0.01"}}, Outcome::logged, "744: lalo:0.000500,0.010000"},
    {"SouthOfNullBox", {{kLatitude, "-0.0005"}, {kLongitude, "0.01"}}, Outcome::queued, "", {},
     [](TrafficReader& r) { r.setReferencePosition({0.0, 0.0}); }},
    {"LatitudeBeyondPole", {{kLatitude, "90.5"}}, Outcome::logged, "744: lalo:90.500000,8.600000"},
    {"LatitudeText", {{kLatitude, "north"}}, Outcome::logged, "742: lat:north"},
    {"LatitudeLeadingBlank", {{kLatitude, " 50.1"}}, Outcome::logged, "742: lat: 50.1"},
    {"OutOfRange", {}, Outcome::dropped, "", {}, [](TrafficReader& r) { r.setReferencePosition({40.0, 8.6}); }},
    {"HexidTrailingText", {{kHexId, "10001abc"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_EQ(r.hexid, 10001u); }},
    {"HexidNotNumber", {{kHexId, "abc"}}, Outcome::logged, "640: hexid incorrectabc"},
    {"HexidTooLarge", {{kHexId, "4294967296"}}, Outcome::logged, "640: hexid incorrect4294967296"},
    {"Hexid9999", {{kHexId, "9999"}}, Outcome::dropped},
    {"Hexid10000", {{kHexId, "10000"}}, Outcome::dropped},
    // Ground/air decision with the park airport at 100 ft.
    {"Low140At100ktIsGround", {{kAltitude, "140"}, {kGroundSpeed, "100"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_FALSE(r.waypoint.airborne); EXPECT_EQ(r.waypoint.altitude, 0); },
     parkElevation100},
    {"Low180At100ktIsAirborne", {{kAltitude, "180"}, {kGroundSpeed, "100"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_TRUE(r.waypoint.airborne); EXPECT_EQ(r.waypoint.altitude, 180); },
     parkElevation100},
    {"Low210At40ktIsGround", {{kAltitude, "210"}, {kGroundSpeed, "40"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_FALSE(r.waypoint.airborne); }, parkElevation100},
    {"HighButSlowIsGround", {{kAltitude, "20000"}, {kGroundSpeed, "30"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_FALSE(r.waypoint.airborne); EXPECT_FALSE(r.waypoint.roll); }},
    {"GroundFarFromParkAirport", ground({{kLatitude, "50.2"}}), Outcome::dropped},
    {"GroundWithoutParkAirport", ground(), Outcome::dropped, "", {},
     [](TrafficReader&) { gf_setParkAirportFilter({}); }},
    {"HighAboveParkAirportAtTenMiles", {{kAltitude, "5000"}, {kGroundSpeed, "200"}}, Outcome::dropped, "", {},
     [](TrafficReader&) { g_autoRange10Nm = true; g_staticParkingActive = true; }},
    // Headings and track.
    {"HeadingZeroGivesFullCircle", {{kTrueHeading, "0"}, {kTrack, "0"}}, Outcome::queued, "",
     [](const TrafficRecord& r) {
         // A heading of 0 is stored as a full circle: 0 becomes 360 degrees, which is 2 pi in
         // radians. The track of 0 likewise becomes 360.
         EXPECT_DOUBLE_EQ(*r.waypoint.trueHeading, 6.283185307179586);
         EXPECT_DOUBLE_EQ(r.waypoint.track, 360);
     }},
    {"EmptyTrackTakesHeading", {{kTrack, ""}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_NEAR(r.waypoint.track, 271, 1e-9); }},
    {"NegativeHeadingGivesNone", {{kTrueHeading, "-1"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_FALSE(r.waypoint.trueHeading); EXPECT_FALSE(r.waypoint.adsbHeading); }},
    {"HeadingFromAdsbWithProvider", {{kMessageType, "F_adsb_icao"}}, Outcome::queued, "",
     [](const TrafficRecord& r) {
         // One letter and an underscore may stand before adsb_icao, here "F_". The rows below with
         // "XY_", "1_" or no underscore carry the heading "junk" and are still queued, which shows
         // that the field is not even parsed for them.
         ASSERT_TRUE(r.waypoint.trueHeading);
         EXPECT_NEAR(*r.waypoint.trueHeading, 271 * kDeg, 1e-12);
         EXPECT_TRUE(r.waypoint.adsbHeading);
     }},
    {"HeadingFromAdsbWithOtherProvider", {{kMessageType, "X_adsb_icao"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_TRUE(r.waypoint.adsbHeading); }},
    {"HeadingNotReadForLongerPrefix", {{kMessageType, "XY_adsb_icao"}, {kTrueHeading, "junk"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_FALSE(r.waypoint.trueHeading); }},
    {"HeadingNotReadForDigitPrefix", {{kMessageType, "1_adsb_icao"}, {kTrueHeading, "junk"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_FALSE(r.waypoint.trueHeading); }},
    {"HeadingNotReadForPrefixWithoutUnderscore", {{kMessageType, "Fadsb_icao"}, {kTrueHeading, "junk"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_FALSE(r.waypoint.trueHeading); }},
    {"HeadingReadOnlyForAdsb", {{kMessageType, "mlat"}, {kTrueHeading, "junk"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_FALSE(r.waypoint.trueHeading); }},
    {"HeadingAbove360", {{kTrueHeading, "361"}}, Outcome::logged, "746: true heading:361.00"},
    {"TrackText", {{kTrack, "east"}}, Outcome::logged, "648: track incorrect east"},
    // True airspeed defaults by altitude.
    {"TasDefaultAt5000", {{kTrueAirspeed, "-1"}, {kAltitude, "5000"}, {kGroundSpeed, "200"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_EQ(r.waypoint.trueAirspeed, 220); }},
    {"TasDefaultAbove5000", {{kTrueAirspeed, "-1"}, {kAltitude, "5000.1"}, {kGroundSpeed, "200"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_EQ(r.waypoint.trueAirspeed, 250); }},
    {"TasDefaultAt2000", {{kTrueAirspeed, "-1"}, {kAltitude, "2000"}, {kGroundSpeed, "150"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_EQ(r.waypoint.trueAirspeed, 180); }},
    // On the ground an aircraft without a reported airspeed moves at its ground speed.
    {"TasOnGroundIsTheGroundSpeed", ground({{kTrueAirspeed, "-1"}, {kGroundSpeed, "126"}}), Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_EQ(r.waypoint.trueAirspeed, 126); }},
    {"TasOnGroundStandingStill", ground({{kTrueAirspeed, "-1"}, {kGroundSpeed, "0"}}), Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_EQ(r.waypoint.trueAirspeed, 0); }},
    {"TasText", {{kTrueAirspeed, "fast"}}, Outcome::logged, "691: TAS incorrectfast"},
    // Roll.
    {"RollInverted", {{kRoll, "10"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { ASSERT_TRUE(r.waypoint.roll); EXPECT_NEAR(*r.waypoint.roll, -0.174533, 1e-6); }},
    {"RollMinusOneIsNone", {{kRoll, "-1"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_FALSE(r.waypoint.roll); }},
    {"RollNotReadOnGround", ground({{kRoll, "junk"}}), Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_FALSE(r.waypoint.roll); }},
    // Callsign and registration.
    {"TowDropped", {{kCallsign, "TOW 12"}}, Outcome::dropped},
    {"AtSignClearsCallsign", {{kCallsign, "AB@C"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_TRUE(r.callsign.empty()); EXPECT_EQ(r.reg, "D-ABCD"); }},
    {"AtSignWithoutRegistration", {{kCallsign, "AB@C"}, {kRegistration, "null"}}, Outcome::dropped},
    {"ErarmDropped", {{kCallsign, "ERARMTR0"}}, Outcome::dropped},
    {"NoIdentity", {{kCallsign, "null"}, {kRegistration, "null"}}, Outcome::dropped},
    {"LongRegistrationCleared", {{kRegistration, "ABCDEFGHIJKLM"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_TRUE(r.reg.empty()); }},
    {"LongRegistrationFromSourceF", {{kRegistration, "ABCDEFGHIJKLM"}, {kSource, "F"}}, Outcome::dropped},
    {"NullRouteIsEmpty", {{kDeparture, "null"}, {kDestination, "null"}}, Outcome::queued, "",
     [](const TrafficRecord& r) { EXPECT_TRUE(r.route.departure.empty()); EXPECT_TRUE(r.route.destination.empty()); }},
    // Non-finite and out-of-range numbers are refused like any other bad field.
    {"NanLatitude", {{kLatitude, "nan"}}, Outcome::logged, "742: lat:nan"},
    {"InfLongitude", {{kLongitude, "inf"}}, Outcome::logged, "743: lon:inf"},
    {"NanAltitude", {{kAltitude, "NaN"}}, Outcome::logged, "641: altitude NaN incorrect, from: "},
    {"HugeAltitude", {{kAltitude, "1e400"}}, Outcome::logged, "641: altitude 1e400 incorrect"},
    {"InfGroundSpeed", {{kGroundSpeed, "infinity"}}, Outcome::logged, "747: gs:infinity"},
    {"NanVerticalSpeed", {{kVerticalSpeed, "-nan"}}, Outcome::logged, "748: vs:-nan"},
    {"NanTrack", {{kTrack, "nan"}}, Outcome::logged, "648: track incorrect nan"},
    {"InfTas", {{kTrueAirspeed, "inf"}}, Outcome::logged, "691: TAS incorrectinf"},
    {"InfRoll", {{kRoll, "-inf"}}, Outcome::logged, "750: roll:-inf"},
    {"NanHeading", {{kTrueHeading, "nan"}}, Outcome::logged, "745: true heading:nan"},
    {"NanTimestamp", {{kTimestamp, "nan"}}, Outcome::logged, "741: timestamp:nan"},
    {"EmptyTimestamp", {{kTimestamp, ""}}, Outcome::logged, "741: timestamp:"},
};

// The last argument names each test after its row, so a single rule can be picked with a test
// filter; by default the tests would only be numbered.
INSTANTIATE_TEST_SUITE_P(Rules, TrafficLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// Emitter category C1 gets the line dropped, yet its timestamp and callsign must already have been
// noted. Both therefore have to be taken before the filters in the reader.
TEST_F(TrafficLineTest, TimestampAndHeardCallsignsSurviveDroppedLines) {
    reader->collectHeard = true;
    feed(makeLine({{kEmitterCategory, "C1"}, {kCallsign, "GLIDER1"}, {kTimestamp, "1718000123"}}));
    EXPECT_TRUE(taken().empty());
    EXPECT_DOUBLE_EQ(reader->lastTimestamp.load(), 1718000123);
    // The heard set is read under the queue's mutex here and in the next test. It is locked only
    // after taken() has returned.
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    EXPECT_EQ(reader->heardCallsigns.count("GLIDER1"), 1u);
}

// The heard set stops growing at its bound and says so once; a callsign
// already in it is still heard, and a cleared set takes callsigns again.
TEST_F(TrafficLineTest, HeardCallsignsAreBounded) {
    LogCapture log;
    reader->collectHeard = true;
    // Runs 50 past the bound, with a new callsign for every line, so a set without a limit would
    // end up larger than the bound.
    for (std::size_t i = 0; i < TrafficReader::kMaxHeardCallsigns + 50; ++i)
        feed(makeLine({{kCallsign, fmt::format("C{}", i)}}));
    // The records themselves do not matter here; this only empties the queue.
    taken();
    {
        // The block ends the lock before the next line is fed. std::mutex is not recursive, so the
        // reader could not take it on this thread while the test still held it.
        std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
        EXPECT_EQ(reader->heardCallsigns.size(), TrafficReader::kMaxHeardCallsigns);
        EXPECT_EQ(reader->heardCallsigns.count("C0"), 1u);
    }
    const auto lines = log.lines();
    // The 50 callsigns beyond the bound share a single message. std::count compares whole lines,
    // so the wording has to match exactly.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Heard callsigns: 20000 kept, no more are taken"), 1);
    {
        std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
        reader->heardCallsigns.clear();
    }
    feed(makeLine({{kCallsign, "NEW1"}}));
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    EXPECT_EQ(reader->heardCallsigns.count("NEW1"), 1u);
}

// The switch stops the queueing only: the line is still read far enough to move the last timestamp
// on.
TEST_F(TrafficLineTest, NothingQueuedWhileTrafficIsNotAccepted) {
    gf_setAcceptTraffic(false);
    feed(makeLine({{kTimestamp, "1718000777"}}));
    EXPECT_TRUE(taken().empty());
    EXPECT_DOUBLE_EQ(reader->lastTimestamp.load(), 1718000777);
}

TEST_F(TrafficLineTest, ShortAndEmptyLinesAreDroppedWithOneLogLine) {
    LogCapture log;
    // No text, 3 fields and 13 fields, where a full line has 29. The comma at the end of the last
    // one adds no field.
    for (const char* line : {"", "1,2,3", "4921773,50.1,8.6,35000,0,x,270,450,DLH4AB,B738,D-ABCD,FRA,JFK,"}) feed(line);
    EXPECT_TRUE(taken().empty());
    int shortLines = 0;
    // The comparison adds 1 for a line that contains the text and 0 otherwise.
    for (const std::string& l : log.lines()) shortLines += l.find("traffic line with") != std::string::npos;
    EXPECT_EQ(shortLines, 1);
    // All three are counted although only the first was logged.
    EXPECT_EQ(reader->badInputCount.load(), 3);
}

TEST_F(TrafficLineTest, RepeatedBadFieldIsLoggedOnceAndCounted) {
    LogCapture log;
    // Both coordinates lie within the box around 0,0 that is refused with error 744.
    for (int i = 0; i < 50; ++i) feed(makeLine({{kLatitude, "0.0001"}, {kLongitude, "0.0001"}}));
    feed(makeLine({{kHexId, "abc"}}));
    int lalo = 0;
    for (const std::string& l : log.lines()) lalo += l.find("sys error 744") != std::string::npos;
    EXPECT_EQ(lalo, 1);
    EXPECT_TRUE(log.contains("sys error 640: hexid incorrectabc"));
    // 50 lines with code 744 and one with code 640. Logging once is kept per code, but the counter
    // is shared by all codes.
    EXPECT_EQ(reader->badInputCount.load(), 51);
}

// A clock that moves only when the test moves it. It keeps its value after the test, which does no
// harm because only differences between times are used.
std::chrono::steady_clock::time_point s_badInputNow{};
std::chrono::steady_clock::time_point badInputNow() { return s_badInputNow; }

// The first bad line of a code is logged as it is; how many more came is
// logged once a minute while they keep coming.
TEST_F(TrafficLineTest, RepeatedBadFieldIsSummedUpOnceAMinute) {
    using namespace std::chrono_literals;
    LogCapture log;
    // Set before the first bad line, so that its time too comes from this clock.
    reader->badInputClock = &badInputNow;
    const std::string bad = makeLine({{kLatitude, "0.0001"}, {kLongitude, "0.0001"}});
    // Reads the whole log anew on each call, so the result grows with every summary. Whatever
    // stands before "Traffic Reader" in a line is cut off.
    const auto summaries = [&] {
        std::vector<std::string> out;
        for (const std::string& l : log.lines())
            if (l.find("more of") != std::string::npos) out.push_back(l.substr(l.find("Traffic Reader")));
        return out;
    };
    feed(bad);
    // Nine more bad lines, at 5 to 45 s after the first: counted, but not yet reported.
    for (int i = 0; i < 9; ++i) {
        s_badInputNow += 5s;
        feed(bad);
    }
    EXPECT_TRUE(summaries().empty()) << "45 s after the first";
    s_badInputNow += 15s;
    // At 60 s the minute is full. The summary covers the nine lines before and this one, which
    // makes 10; the first line is not among them, since it was logged itself.
    feed(bad);
    feed(makeLine({{kHexId, "abc"}}));  // another code: its own first line
    s_badInputNow += 59s;
    // 59 s after the summary, so this one is only counted. The line one second later completes the
    // minute and the summary says 2.
    feed(bad);
    s_badInputNow += 1s;
    feed(bad);
    EXPECT_EQ(summaries(), (std::vector<std::string>{"Traffic Reader: 10 more of \"744\" in the last 60 s",
                                                     "Traffic Reader: 2 more of \"744\" in the last 60 s"}));
    int first = 0;
    for (const std::string& l : log.lines()) first += l.find("sys error 744") != std::string::npos;
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(log.contains("sys error 640: hexid incorrectabc"));
    // 13 lines with code 744 (1 + 9 + 1 + 1 + 1) and one with code 640.
    EXPECT_EQ(reader->badInputCount.load(), 14);
    // Quiet for a while, the next one is counted into the next minute's line.
    s_badInputNow += 10min;
    feed(bad);
    EXPECT_EQ(summaries().size(), 3u);
    // The text gives the time that really passed since the last summary, 600 s, not a fixed 60.
    EXPECT_NE(summaries().back().find("1 more of \"744\" in the last 600 s"), std::string::npos);
}

TEST_F(TrafficLineTest, SplitKeepsEmptyFieldsButNoEmptyLastField) {
    // Sets the text directly and calls the split without the feed. The line is far too short to be
    // a record, but fields still holds the split result afterwards.
    reader->text = "a,,b,";
    reader->processDatagram();
    ASSERT_EQ(reader->fields.size(), 3u);
    EXPECT_EQ(reader->fields[1], "");
    EXPECT_EQ(reader->fields[2], "b");
    reader->text = "single";
    reader->processDatagram();
    ASSERT_EQ(reader->fields.size(), 1u);
}

TEST_F(TrafficLineTest, HostileBytesNeverCrashTheParser) {
    LogCapture log;
    std::string noise;
    // The remainder is 0 to 254, so the bytes run from 1 to 255 without a zero. 7919 shares no
    // factor with 255, so every one of these values, commas and line ends included, occurs within
    // 255 steps.
    for (int i = 0; i < 3000; ++i) noise += static_cast<char>((i * 7919) % 255 + 1);
    feed(noise);
    // Enough fields for a full line, but all of them empty.
    std::string commas(500, ',');
    feed(commas);
    feed(makeLine({{kCallsign, std::string(5000, 'A')}, {kType, std::string(2000, 'B')}}));
    EXPECT_TRUE(taken().empty());
}

// The range and the ground test (5 nm around the park airport) decide as the
// great-circle distance does, also within a hair of the limit, far north and
// across the date line.
TEST_F(TrafficLineTest, RangeDecisionsFollowTheGreatCircleDistance) {
    struct Place {
        LatLon centre;
        double rangeNm;
    };
    // The second centre is far north, where a degree of longitude is only about 12 nm. The third
    // lies so close to 180 degrees that its circle crosses the date line, and the fourth has the
    // equator and the zero meridian inside its circle.
    const Place places[] = {{{50.0379, 8.5622}, 40.0}, {{78.2461, 15.4656}, 25.0}, {{-16.6, 179.95}, 60.0},
                            {{0.5, 0.5}, 250.0}, {{-33.9, 151.2}, 0.5}};
    // Distances from the limit in nautical miles; 1e-6 nm is about 2 mm.
    const double offsets[] = {-5.0, -0.05, -0.011, -0.009, -1e-6, 0.0, 1e-6, 0.009, 0.011, 0.05, 3.0};
    int queuedCount = 0, droppedCount = 0;
    for (const Place& place : places) {
        reader->setReferencePosition(place.centre);
        g_rangeNm = place.rangeNm;
        for (int bearing = 0; bearing < 360; bearing += 45) {
            for (double offset : offsets) {
                // Nautical miles to feet: 40 nm with the offset -0.05 gives about 242741 ft. For
                // the 0.5 nm range the offset -5 makes the distance negative, so the sign of the
                // offset does not tell whether the point is inside.
                const double feet = (place.rangeNm + offset) * 6076.115486;
                const LatLon p = gf_destinationPoint(place.centre, bearing * kDeg, feet);
                const std::string lat = fmt::format("{}", p.lat), lon = fmt::format("{}", p.lon);
                // Read back from the same text the line carries, so the expected result rests on
                // exactly the position the reader gets.
                const LatLon parsed{std::stod(lat), std::stod(lon)};
                // Measured, not taken from the offset; a point exactly on the limit counts as
                // inside.
                const bool inside = gf_distanceNm(place.centre, parsed) <= place.rangeNm;
                feed(makeLine({{kLatitude, lat}, {kLongitude, lon}}));
                EXPECT_EQ(taken().size(), inside ? 1u : 0u)
                    << "range " << place.rangeNm << " at " << lat << "," << lon;
                (inside ? queuedCount : droppedCount) += 1;
            }
        }
    }
    // Of 440 points more than 100 must fall on each side. Otherwise the loop could pass without
    // testing one of the two decisions.
    EXPECT_GT(queuedCount, 100);
    EXPECT_GT(droppedCount, 100);

    // The loop above ended with a range of 0.5 nm around another place. With 40 nm around the
    // airport, the 5 nm ground limit alone decides below.
    g_rangeNm = 40.0;
    reader->setReferencePosition({50.0333, 8.5706});
    const LatLon park{50.0333, 8.5706};
    for (int bearing = 0; bearing < 360; bearing += 30) {
        for (double offset : offsets) {
            // The offset -5 gives the airport's own position, and 0 lies on the 5 nm limit.
            const LatLon p = gf_destinationPoint(park, bearing * kDeg, (5.0 + offset) * 6076.115486);
            const std::string lat = fmt::format("{}", p.lat), lon = fmt::format("{}", p.lon);
            const bool near = gf_distanceNm(park, LatLon{std::stod(lat), std::stod(lon)}) <= 5.0;
            feed(makeLine(ground({{kLatitude, lat}, {kLongitude, lon}})));
            EXPECT_EQ(taken().size(), near ? 1u : 0u) << "ground at " << lat << "," << lon;
        }
    }
}

// The filter values are taken once per line: a change of the main thread
// counts from the next line on.
TEST_F(TrafficLineTest, FilterChangesCountFromTheNextLine) {
    const std::string airborne = makeLine({});
    // At 60 kt, 400 ft is 36 ft above an airport at 364 ft and counts as ground. With no elevation
    // set the same line is airborne.
    const std::string low = makeLine({{kAltitude, "400"}, {kGroundSpeed, "60"}});  // ground unless the park airport is high
    // The leading :: is needed because the new variable hides the function of the same name, even
    // within its own initializer.
    const std::string ground = makeLine(::ground());
    feed(airborne);
    EXPECT_EQ(taken().size(), 1u);
    // Ten degrees of latitude are about 600 nm, far beyond the range of 40 nm.
    reader->setReferencePosition({40.0, 8.6});
    feed(airborne);
    EXPECT_TRUE(taken().empty());
    reader->setReferencePosition({50.0, 8.6});
    feed(airborne);
    EXPECT_EQ(taken().size(), 1u);

    // Only the elevation changes between the two feeds of the same line, so the different result
    // must come from it.
    reader->setParkElevation(364.0);
    feed(low);
    std::vector<TrafficRecord> r = taken();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].waypoint.airborne);
    reader->setParkElevation(std::nullopt);
    feed(low);
    r = taken();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].waypoint.airborne);

    feed(ground);
    EXPECT_EQ(taken().size(), 1u);
    // More than 100 nm from the line's position. The reference position is left alone, so the line
    // is still in range and it is the ground test that drops it.
    gf_setParkAirportFilter({"EDDM", "MUC", 48.3538, 11.7861, 1487.0});
    feed(ground);
    EXPECT_TRUE(taken().empty());
    // The first airport again, and the same line passes: the drop before has left nothing behind.
    gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 364.0});
    feed(ground);
    EXPECT_EQ(taken().size(), 1u);
}

}  // namespace
