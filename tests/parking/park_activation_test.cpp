// The park airport activation with real files in the test's program folder:
// choosing an airport on the ground or in the air, loading it 16 seconds
// later with the callsigns heard meanwhile, the park airport list with a
// destination, leaving the airport (with its live aircraft and the learned
// file) and a broken airport file.
#include "static_parking_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "airports/airport_paths.h"
#include "support/airport_file_builder.h"
#include "status/status_texts.h"

namespace fs = std::filesystem;

namespace {

// A1's position, about 0.8 nm from the EDDF position in g_airports, so a user placed here counts
// as being at that airport.
constexpr double kStandLat = 50.0450;
constexpr double kStandLon = 8.5600;

// Reads in binary so that line ends can be compared exactly, "\r\n" against "\n". A file that
// cannot be opened gives an empty string.
std::string lf_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// 60 nautical miles a degree of latitude.
LatLon lf_northOf(const LatLon& p, double nm) { return {p.lat + nm / 60.0, p.lon}; }

// Each test gets a small world list, an EDDF file description with four stands, and no active park
// airport. Nothing of the airport file is on disk until writeFiles() runs, so a test can still
// change the description before that.
class ParkActivation : public StaticParkingTest {
protected:
    void SetUp() override
    {
        StaticParkingTest::SetUp();
        g_parkAirport = {};
        gf_setParkAirportFilter({});
        g_staticParkingActive = false;
        // The entries stand in code order, as in the list the program reads itself. EDFE has no
        // second code and never gets an airport file here.
        g_airports = {{"EDDF", "FRA", 50.0333, 8.5706, 364.0},
                      {"EDFE", "", 49.9611, 8.6436, 384.0},
                      {"LOWW", "VIE", 48.1103, 16.5697, 600.0}};
        fs::create_directories(g_thirdPartyFolder);
        fs::create_directories(g_learnedStockFolder);
        fs::create_directories(g_learnedSimaddonFolder);
        fs::create_directories(g_learnedThirdPartyFolder);
        file.parameters = {{"airport_name", "Frankfurt"}, {"publisher", "simaddon"}, {"altitude", "364"}};
        // Four stands in a row 100 m apart, a Tuesday use on each of the first three.
        const char* names[] = {"A1", "A2", "A3", "A4"};
        for (int i = 0; i < 4; ++i) {
            // Metres to degrees of longitude: 1852 m a mile, 60 miles a degree, 0.6428 the cosine
            // of 50 degrees. 100 m are thus about 0.0014 degrees, and A4 lies near 8.5642.
            BuiltStand s = gf_stand(names[i], kStandLat, kStandLon + i * 100.0 / (1852.0 * 60.0 * 0.6428), 30.0);
            // A1 to A3 get DLH100 to DLH102; A4 stays without a use, so whatever is found there
            // later was learned.
            if (i < 3)
                s.uses.push_back(gf_use("DLH", "A320", "D-AIZ" + std::to_string(i), 2, "16,17,18,19,20,21,22",
                                        "DLH10" + std::to_string(i)));
            file.stand(s);
        }
        g_userOnGroundKnown = true;
    }
    void TearDown() override
    {
        g_airports.clear();
        {
            // The inner block gives the mutex back before the base class's TearDown runs.
            const std::lock_guard lock(g_parkAirportsMutex);
            g_parkAirports.clear();
        }
        StaticParkingTest::TearDown();
    }
    // Without a list no list file is written. A failed ASSERT here only ends this helper, not the
    // calling test.
    void writeFiles(const std::string& list = "")
    {
        file.write("airports/my_ORBX/EDDF.xml");
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the list is read.
        if (!list.empty()) std::ofstream("airports/my_park_airports.txt") << list;
        ASSERT_TRUE(lf_readMyParkAirports());
    }
    static void userAt(const LatLon& p, bool onGround, double aboveGroundFt = 0.0)
    {
        g_userAircraft.lat = p.lat;
        g_userAircraft.lon = p.lon;
        g_userAircraft.altitudeAboveGround = aboveGroundFt;
        // Copied after the changes, so that both user aircraft records name the same position.
        g_userAircraftSim = g_userAircraft;
        g_userOnGround = onGround;
    }
    static std::vector<std::string> listCodes()
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        std::vector<std::string> codes;
        // An entry without a reserved stand ends in a bare comma here ("LOWW,"), unlike its line
        // in the file.
        for (const ParkAirport& p : g_parkAirports) codes.push_back(p.icao + "," + p.reservedStand);
        return codes;
    }
    static std::string message()
    {
        const std::lock_guard lock(g_mainWindow.messageMutex);
        return g_mainWindow.messageText;
    }

    AirportFileBuilder file;
};

TEST_F(ParkActivation, OnTheGroundTheAirportIsChosenThenLoadedWithoutWhatFliesLive)
{
    // Activation takes two steps: the first call chooses the airport and starts collecting
    // callsigns, the second loads the stands. The checks in between pin what must already hold
    // while g_stands is still empty.
    writeFiles();
    userAt({kStandLat, kStandLon}, true);  // on A1
    gf_handleParkAirport(true);
    EXPECT_TRUE(logged("User aircraft on the ground at EDDF"));
    EXPECT_TRUE(logged("The park airport is EDDF (FRA)"));
    EXPECT_TRUE(g_newParkAirport);
    EXPECT_EQ(gf_parkAirportFilter().code, "EDDF");
    EXPECT_EQ(gf_statusText(&MainWindow::parkAirportName), "EDDF (FRA)");
    EXPECT_TRUE(g_trafficReader.collectHeard.load());
    EXPECT_TRUE(g_staticRenewalBusy.load()) << "the parking controls wait for the fill";
    EXPECT_TRUE(g_stands.empty()) << "loaded at the next step";

    // DLH102 is the use of A3. It must be heard between the two steps, because collecting stops
    // with the second.
    heardInFeed({"DLH102"});
    gf_handleParkAirport(false);
    EXPECT_FALSE(g_newParkAirport);
    EXPECT_FALSE(g_trafficReader.collectHeard.load());
    EXPECT_EQ(g_heardCallsigns, (std::set<std::string>{"DLH102"}));
    ASSERT_EQ(g_stands.size(), 4u);
    EXPECT_TRUE(g_mainWindow.parkAirportActive.load());
    EXPECT_EQ(gf_statusText(&MainWindow::parkAirportInfo), "Frankfurt");
    // The user stands on A1, now the reserved stand; A3's aircraft flies.
    EXPECT_EQ(g_activeReservedStand, "A1");
    EXPECT_EQ(gf_statusText(&MainWindow::reservedStandName), "A1");
    EXPECT_EQ(listCodes(), (std::vector<std::string>{"EDDF,A1"}));
    EXPECT_EQ(lf_text(g_myParkAirportsPath), "EDDF,A1\r\n");
    // Of the four stands, A1 is the user's, A3's flight is live and A4 has no use, which leaves
    // A2.
    EXPECT_EQ(queuedStands(), (std::vector<std::string>{"A2"}));

    // The queue is worked off; the next step ends the fill.
    gf_parkNextStatic();
    gf_handleParkAirport(false);
    EXPECT_FALSE(g_staticRenewalBusy.load());
    ASSERT_EQ(g_parkedAircraft.size(), 1u);
    EXPECT_EQ(g_parkedAircraft.front().callsign, "DLH101*");
}

TEST_F(ParkActivation, OnTheGroundWithoutAnAirportOrItsFile)
{
    // EDDF is listed but far from this position: on the ground the list's entry is not taken in
    // place of an airport at the user's position.
    writeFiles("EDDF\n");
    userAt({52.0, 4.0}, true);
    gf_handleParkAirport(false);
    EXPECT_EQ(message(), "User aircraft on the ground, no airport in sight");
    userAt({49.9611, 8.6436}, true);  // EDFE has no file
    gf_handleParkAirport(false);
    EXPECT_EQ(message(), "User aircraft on the ground at EDFE, no airport file found");
    EXPECT_TRUE(g_parkAirport.code.empty());
    userAt({0.0, 0.0}, true);  // no position yet
    gf_handleParkAirport(false);
    EXPECT_TRUE(g_parkAirport.code.empty());
    // The latitude is still that of the step before, so a 0/0 position is not remembered either.
    EXPECT_EQ(g_lastUserLat, 49.9611);
}

TEST_F(ParkActivation, InTheAirTheListsFrontEntryWhenInSight)
{
    writeFiles("EDDF\n");
    const LatLon eddf{50.0333, 8.5706};
    struct Case {
        double nm, aboveGroundFt;
        bool chosen;
    };
    // The refused cases come first, since a chosen airport would still be set in the rounds after
    // it. Too far and too high are each tried alone.
    for (const Case& c : std::vector<Case>{{25.0, 3000.0, false}, {19.5, 19000.0, false}, {19.5, 3000.0, true}}) {
        SCOPED_TRACE(testing::Message() << c.nm << " nm at " << c.aboveGroundFt << " ft");
        userAt(lf_northOf(eddf, c.nm), false, c.aboveGroundFt);
        gf_handleParkAirport(false);
        EXPECT_EQ(g_newParkAirport, c.chosen);
        if (c.chosen) {
            EXPECT_EQ(message(),
                      fmt::format("EDDF in sight at {:.1F} nm", gf_distanceNm(lf_northOf(eddf, c.nm), eddf)));
        }
    }
}

TEST_F(ParkActivation, TheActiveAirportIsLeftForANearerOneOrWhenOutOfSight)
{
    writeFiles("EDDF\nEDFE\n");
    const LatLon eddf{50.0333, 8.5706};
    ASSERT_TRUE(lf_setParkAirport("EDDF"));
    // 12 nm from EDDF and nearer EDFE: EDFE is sorted to the front.
    const LatLon between = lf_northOf({49.9611, 8.6436}, -8.0);
    userAt(between, false, 3000.0);
    gf_handleParkAirport(false);
    EXPECT_TRUE(logged(fmt::format("EDFE is in sight ({:.1F} nm), parked aircraft at EDDF (FRA) will be removed first",
                                   gf_distanceNm(between, {49.9611, 8.6436}))));
    EXPECT_TRUE(g_parkAirport.code.empty());
    EXPECT_TRUE(gf_parkAirportFilter().code.empty());

    ASSERT_TRUE(lf_setParkAirport("EDDF"));
    // North of EDDF is also further from EDFE, so no nearer airport can be the reason for leaving.
    const LatLon far = lf_northOf(eddf, 30.0);
    userAt(far, false, 3000.0);
    gf_handleParkAirport(false);
    EXPECT_TRUE(logged(fmt::format("EDDF (FRA) is out of sight ({:.1F} nm), parked aircraft will be removed",
                                   gf_distanceNm(far, eddf))));
    EXPECT_TRUE(g_parkAirport.code.empty());

    ASSERT_TRUE(lf_setParkAirport("EDDF"));
    userAt(far, true);
    gf_handleParkAirport(false);
    EXPECT_EQ(g_parkAirport.code, "EDDF") << "never left on the ground";
}

TEST_F(ParkActivation, TheDestinationKeepsTheFrontAndTheUsersStandStays)
{
    writeFiles("LOWW\nEDDF,A12\n");
    DESTINATION.setValue("LOWW");
    userAt({kStandLat + 0.01, kStandLon}, true);  // on the ground at EDDF, on no stand
    gf_handleParkAirport(true);
    gf_handleParkAirport(false);
    ASSERT_EQ(g_stands.size(), 4u);
    EXPECT_EQ(listCodes(), (std::vector<std::string>{"LOWW,", "EDDF,A12"}));
    // A rewritten file would have "\r\n" line ends, as in the first test; the plain "\n" shows
    // that it was not touched.
    EXPECT_EQ(lf_text(g_myParkAirportsPath), "LOWW\nEDDF,A12\n") << "the file is left as it was";
    EXPECT_FALSE(g_mainWindow.reservedStandFound.load()) << "EDDF has no stand A12";
    EXPECT_EQ(g_activeReservedStand, "");
}

TEST_F(ParkActivation, AGoodRealQualityAtALargeAirportEndsSoftLearning)
{
    file.parameter("Qf_real", "60").parameter("Qf_soft", "10");
    // One count on each side of the limit; the 20 in the checks below only tells the two rounds
    // apart.
    for (const int stands : {19, 35}) {
        SCOPED_TRACE(stands);
        // The stands from SetUp and from the round before must go, or the count would be wrong.
        file.stands.clear();
        for (const BuiltStand& s : gf_standRow("S", stands, kStandLat, kStandLon, 100.0, 30.0)) file.stand(s);
        writeFiles();
        LEARN_SOFT.value = true;
        g_parkingSettingsChanged = false;
        ASSERT_TRUE(lf_setParkAirport("EDDF"));
        ASSERT_EQ(lf_loadParkAirport(), "");
        EXPECT_EQ(g_softLearningAllowed, stands < 20);
        EXPECT_EQ(LEARN_SOFT.value, stands < 20);
        EXPECT_EQ(g_parkingSettingsChanged.load(), stands >= 20);
        // Leaves the airport so that the next round can activate it afresh with its own file.
        lf_leaveParkAirport();
    }
}

TEST_F(ParkActivation, LeavingTakesTheAircraftAlongAndSavesWhatWasLearned)
{
    writeFiles();
    userAt({kStandLat, kStandLon}, true);
    gf_handleParkAirport(true);
    gf_handleParkAirport(false);
    ASSERT_EQ(g_stands.size(), 4u);
    // Learned meanwhile: a use of A4.
    use(byName("A4"), "BAW", "A320", "G-EUUA", 2, 20, 20, "BAW906");
    // The use was added to the stand directly, so the update count is set by hand; the closing
    // message reports it.
    g_standUpdates = 1;
    gf_parkNextStatic();
    live("DLH4AB", taxi, 2);
    live("BAW7", parked, 3);
    live("CFG5TW", parking, 4);
    live("AFR1", airborne, 0);
    MAX_LIVE.value = 7;
    // With -1 as the user's own value, the check on MAX_LIVE shows that leaving puts it back from
    // 7. The old value is restored below, and no ASSERT in between can skip that.
    const int userMaxLive = g_userMaxLive.exchange(-1);

    gf_closeParkAirport();
    EXPECT_TRUE(g_parkAirport.code.empty());
    EXPECT_TRUE(g_stands.empty());
    EXPECT_FALSE(g_staticParkingActive.load());
    // The static whose creation was not asked of the simulator yet is dropped with its request.
    EXPECT_TRUE(g_parkedAircraft.empty());
    EXPECT_TRUE(g_staticCreationQueue.empty());
    EXPECT_EQ(g_liveAircraft[0].simStatus, removing);
    EXPECT_EQ(g_liveAircraft[1].simStatus, removing);
    EXPECT_EQ(g_liveAircraft[2].simStatus, inSim) << "a parking aircraft is left alone";
    EXPECT_EQ(g_liveAircraft[3].simStatus, inSim);
    // The stands are gone by now, so an id kept in an aircraft would refer to nothing.
    for (const LiveAircraft& a : g_liveAircraft) EXPECT_EQ(a.standId, 0u) << a.callsign;
    EXPECT_EQ(MAX_LIVE.value, -1);
    g_userMaxLive = userMaxLive;
    // The folder is that of the publisher parameter, not my_ORBX, where the file was read from.
    EXPECT_TRUE(message().ends_with("\"airports/learned/simaddon/EDDF.xml\" saved with 1 update ")) << message();

    // The next activation reads what was learned.
    g_liveAircraft.clear();
    g_parkedAircraft.clear();
    // Choose, then load again. The file in my_ORBX has no use for A4, so BAW906 can only come from
    // the saved one.
    gf_handleParkAirport(false);
    gf_handleParkAirport(false);
    ASSERT_EQ(g_stands.size(), 4u);
    ASSERT_EQ(byName("A4").options.size(), 1u);
    EXPECT_EQ(byName("A4").options.front().cs, "BAW906");
}

TEST_F(ParkActivation, ABrokenAirportFileIsShownAndLeft)
{
    file.withoutParameter("altitude");
    writeFiles();
    userAt({kStandLat, kStandLon}, true);
    // Choosing still succeeds, as the missing parameter only shows when the second step loads the
    // file. That step must turn the error into a message and leave no airport half active.
    gf_handleParkAirport(true);
    EXPECT_NO_THROW(gf_handleParkAirport(false));
    EXPECT_EQ(message(), "65: Parameter altitude not found");
    EXPECT_TRUE(g_parkAirport.code.empty());
    EXPECT_TRUE(g_stands.empty());
    EXPECT_FALSE(g_mainWindow.parkAirportActive.load());
    gf_handleParkAirport(false);
    EXPECT_TRUE(g_newParkAirport) << "the next step tries again";
}

} // namespace
