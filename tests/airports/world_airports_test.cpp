// The world airport list: reading it once, its failures, the lookup by code
// and the nearest airport with its neighbour rule.
#include "airports/world_airports.h"

#include "foundation/exceptions.h"

#include "support/airport_file_builder.h"
#include "support/log_capture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The reader keeps its result in the globals g_airports and g_airportsLoaded, which outlive a
// test, so the fixture resets both before and after each one. Most tests write the list file, call
// gf_readWorldAirports and then query the globals; the neighbour test fills g_airports directly.
class WorldAirports : public ::testing::Test {
protected:
    void SetUp() override { lf_forget(); }
    void TearDown() override { lf_forget(); }
    static void lf_forget()
    {
        g_airports.clear();
        // The flag has to go with the list, because it marks even an empty list as read.
        g_airportsLoaded = false;
    }
    static void lf_writeList(const std::string& body)
    {
        fs::create_directories("input");
        // The stream is a temporary and closes at the end of this statement, so the reader finds
        // the whole file.
        std::ofstream("input/airports_p3d.xml") << "<?xml version=\"1.0\"?>\n" << body;
    }
    LogCapture log;
};

TEST_F(WorldAirports, ReadsOnceSortedByCode)
{
    lf_writeList(R"(<airports>
      <airport code="LOWW" iata="VIE" lat="48.110278" lon="16.569722" alt="600" />
      <airport alt="364.1" lon="8.570556" lat="50.033333" code="EDDF" iata="FRA"><runway/></airport>
      <airport code="EDFE" lat="49.961111" lon="8.643611" alt="384" />
      <other code="XXXX" />
    </airports>)");
    EXPECT_TRUE(gf_readWorldAirports());
    ASSERT_EQ(g_airports.size(), 3u);
    EXPECT_EQ(g_airports[0].code, "EDDF");
    EXPECT_EQ(g_airports[1].code, "EDFE");
    EXPECT_EQ(g_airports[2].code, "LOWW");
    // The altitude is read as a float and then widened. 364.1f is not the double nearest to 364.1,
    // so a plain 364.1 would not compare equal.
    EXPECT_EQ(g_airports[0].alt, static_cast<double>(364.1f));
    EXPECT_EQ(g_airports.capacity(), 3u);
    EXPECT_TRUE(log.contains(fmt::format("3 airports read from \"{}\"", gf_worldAirportsPath())));

    EXPECT_EQ(gf_findAirport("EDFE")->displayName(), "EDFE");
    EXPECT_EQ(gf_findAirport("EDDF")->displayName(), "EDDF (FRA)");
    EXPECT_FALSE(gf_findAirport("eddf"));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((Airport{"", "XYZ", 0, 0, 0}.displayName()), "? (XYZ)");

    fs::remove("input/airports_p3d.xml");
    EXPECT_TRUE(gf_readWorldAirports());  // not read again
    EXPECT_EQ(g_airports.size(), 3u);
}

TEST_F(WorldAirports, AFailedReadLeavesTheListEmpty)
{
    struct Case {
        std::string body;  // "" for no file
        std::string error;
    };
    const std::string path = gf_worldAirportsPath();
    // A well-formed file without the airports root is reported as not found; one whose root is
    // never closed and a missing file are both reported as not loaded.
    const std::vector<Case> cases = {
        {R"(<nothing/>)", "88: " + path + " not found"},
        {R"(<airports><airport code="EDDF")", "88: " + path + " not loaded "},
        {"", "88: " + path + " not loaded File was not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        lf_forget();
        // The file of the case before must go, or the case without a file would read it.
        fs::remove("input/airports_p3d.xml");
        if (!c.body.empty()) lf_writeList(c.body);
        try {
            gf_readWorldAirports();
            ADD_FAILURE() << "no exception";
        } catch (const vtl::UserErrorException& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.error)) << e.what();
        }
        EXPECT_TRUE(g_airports.empty());
        // The flag stays down after a failure, which lets the next call try again instead of
        // taking the empty list as read.
        EXPECT_FALSE(g_airportsLoaded);
    }
    // The next start-up reads the mended file afresh, once.
    lf_writeList(R"(<airports><airport code="EDDF" lat="50" lon="8" alt="1"/></airports>)");
    EXPECT_TRUE(gf_readWorldAirports());
    EXPECT_EQ(g_airports.size(), 1u);
}

TEST_F(WorldAirports, ABadEntryIsSkippedWithItsLine)
{
    struct Case {
        const char* attributes;  // of the entry EDFE between two good ones
        const char* reason;
    };
    // Latitude and longitude fail with the stod reasons, altitude with the stof ones. A missing
    // lat counts as an invalid number, 95 is a number beyond the 90 degrees a latitude can have,
    // and 1e39 is above the largest float, about 3.4e38.
    const Case cases[] = {
        {R"(lon="8" alt="1")", "invalid stod argument"},
        {R"(lat="nan" lon="8" alt="1")", "invalid stod argument"},
        {R"(lat="50" lon="inf" alt="1")", "stod argument out of range"},
        {R"(lat="95" lon="8" alt="1")", "stod argument out of range"},
        {R"(lat="50" lon="8" alt="x")", "invalid stof argument"},
        {R"(lat="50" lon="8" alt="1e39")", "stof argument out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        lf_forget();
        // The log counts by position in the file, so EDFE is entry 2, while the airports that are
        // kept come out sorted as EDDF, LOWW.
        lf_writeList(fmt::format(R"(<airports><airport code="LOWW" lat="48" lon="16" alt="600"/>
            <airport code="EDFE" {}/><airport code="EDDF" lat="50" lon="8" alt="364"/></airports>)",
                                 c.attributes));
        EXPECT_TRUE(gf_readWorldAirports());
        ASSERT_EQ(g_airports.size(), 2u);
        EXPECT_EQ(g_airports[0].code, "EDDF");
        EXPECT_EQ(g_airports[1].code, "LOWW");
        EXPECT_TRUE(log.contains(fmt::format("airport entry 2 \"EDFE\" of \"{}\" skipped: {}", gf_worldAirportsPath(),
                                             c.reason)));
        EXPECT_TRUE(log.contains(fmt::format("1 airport entries of \"{}\" skipped", gf_worldAirportsPath())));
        EXPECT_TRUE(log.contains(fmt::format("2 airports read from \"{}\"", gf_worldAirportsPath())));
    }
    // Many bad entries: the first lines, then their count.
    lf_forget();
    std::string body = "<airports>";
    // i starts at 0, so B019 is entry 20, the last to get a line of its own. Entries 21 to 30 show
    // only in the total, and with no airport left the read returns false.
    for (int i = 0; i < 30; ++i) body += fmt::format(R"(<airport code="B{:03}" lat="99" lon="8" alt="1"/>)", i);
    lf_writeList(body + "</airports>");
    EXPECT_FALSE(gf_readWorldAirports());
    EXPECT_TRUE(log.contains("airport entry 20 \"B019\""));
    EXPECT_FALSE(log.contains("airport entry 21 "));
    EXPECT_TRUE(log.contains("30 airport entries of"));
}

TEST_F(WorldAirports, AnEmptyListIsNoError)
{
    lf_writeList("<airports/>");
    EXPECT_FALSE(gf_readWorldAirports());
    // The read returned false, yet the list counts as loaded and both lookups answer with nothing.
    EXPECT_TRUE(g_airportsLoaded);
    EXPECT_FALSE(gf_findAirport("EDDF"));
    EXPECT_FALSE(gf_closestAirport({50.0, 8.0}));
}

// A degree of latitude is about 60 nautical miles, so 3 nm north of here is 50 + 3 / 60 = 50.05.
// The shared longitude keeps any east-west part out of the distance.
constexpr double kLat = 50.0;
constexpr double kLon = 8.0;

// An airport `nm` nautical miles north of the reference position.
Airport lf_airportNorth(const std::string& code, double nm) { return {code, "", kLat + nm / 60.0, kLon, 300.0}; }

TEST_F(WorldAirports, NearestAndItsNeighbour)
{
    struct Case {
        std::string name;
        std::vector<Airport> list;  // in code order
        std::string standFileOf;    // airport whose file has a stand right at the position; "" for none
        std::string expected;       // "" for none
        bool compared;
    };
    // Order matters as much as distance: AAAA at 3 nm followed by BBBB at 1 nm makes AAAA the
    // neighbour, and its stand at the position wins. With AAAA at 1 nm first, BBBB is not compared
    // even though it has a stand there.
    const std::vector<Case> cases = {
        {"none within 5 nm", {lf_airportNorth("AAAA", 5.01)}, "", "", false},
        {"the nearest within 5 nm", {lf_airportNorth("AAAA", 4.99), lf_airportNorth("BBBB", 6.0)}, "", "AAAA", false},
        {"nearer one first in code order: no neighbour",
         {lf_airportNorth("AAAA", 1.0), lf_airportNorth("BBBB", 3.0)}, "BBBB", "AAAA", false},
        {"farther one first: its stand decides",
         {lf_airportNorth("AAAA", 3.0), lf_airportNorth("BBBB", 1.0)}, "AAAA", "AAAA", true},
        {"farther one first without files: the nearest",
         {lf_airportNorth("AAAA", 3.0), lf_airportNorth("BBBB", 1.0)}, "", "BBBB", true},
        {"equal distances: the first in code order",
         {lf_airportNorth("AAAA", 2.0), lf_airportNorth("BBBB", 2.0)}, "", "AAAA", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own capture: the last one expects no comparison line, and the two
        // before it log one.
        LogCapture caseLog;
        // This goes past the reader and its sorting, so each list has to be in code order already.
        g_airports = c.list;
        if (!c.standFileOf.empty()) {
            AirportFileBuilder file;
            // 0.0001 degrees are 0.006 nm or about 11.1 m, the 11 meters of the expected log line.
            file.stand(gf_stand("S1", kLat + 0.0001, kLon));
            file.write(fs::path("airports/my_thirdparty") / (c.standFileOf + ".xml"));
        }
        const std::optional<Airport> got = gf_closestAirport({kLat, kLon});
        EXPECT_EQ(got ? got->code : "", c.expected);
        EXPECT_EQ(caseLog.contains("is closest, neighbour is"), c.compared);
        if (c.compared && !c.standFileOf.empty()) {
            EXPECT_TRUE(caseLog.contains("Airport BBBB is closest, but stand S1 at neighbouring airport AAAA is "
                                         "closest at 11 meters ..."));
        }
    }
}

} // namespace
