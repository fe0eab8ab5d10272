// Loading the park airport's file: the steps, their failures, the quality
// text, the stand numbers and overlapping neighbours.
#include "park_airport_test_fixture.h"

#include "airports/stand_choice.h"
#include "foundation/exceptions.h"
#include "simlink/sim_link_state.h"
#include "traffic/readers.h"
#include "records/traffic_filter.h"
#include "status/main_window.h"
#include "status/status_texts.h"

#include "support/child_process.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A real factor below 10 is padded to two characters, and -1 in both halves, which stands for no
// factor, gives two blanks, so the field keeps its width. The soft half follows the slash at real
// 30 and 5 but is left out at 45 and 50.
TEST(QualityText, Forms)
{
    EXPECT_EQ(gf_qualityText({-1, -1}), "  ");
    EXPECT_EQ(gf_qualityText({50, 20}), "50");
    EXPECT_EQ(gf_qualityText({45, 3}), "45");
    EXPECT_EQ(gf_qualityText({30, 20}), "30/20");
    EXPECT_EQ(gf_qualityText({5, 20}), " 5/20");
}

// Holds four stands in two pairs, despite its name. The stands of a pair lie 60 m apart and differ
// between the pairs in their radii: 30 + 40 m for A, 30 + 30 m for B. The pairs are 0.005 degrees
// of latitude apart, some 550 m, so no A stand reaches a B stand.
AirportFileBuilder lf_twoStands()
{
    AirportFileBuilder file;
    file.parameter("altitude", "364").parameter("RT_traffic_week", "7").parameter("Qf_real", "30").parameter("Qf_soft",
                                                                                                               "20");
    file.stand(gf_stand("A1", 50.0450, 8.5600, 30.0));
    // A degree of latitude has 60 minutes of one nautical mile, 1852 m, each, so 60 m is 60 / 1852
    // / 60, about 0.00054 degrees.
    file.stand(gf_stand("A2", 50.0450 + 60.0 / 1852.0 / 60.0, 8.5600, 40.0));  // 60 m north of A1
    file.stand(gf_stand("B1", 50.0400, 8.5600, 30.0));
    file.stand(gf_stand("B2", 50.0400 + 60.0 / 1852.0 / 60.0, 8.5600, 30.0));
    return file;
}

TEST_F(ParkAirportTest, LocalFileWithoutLearnedFile)
{
    // The flag and the filter's elevation of 111 start out different from what the checks below
    // expect, so a load that left them alone would fail.
    g_staticParkingActive = false;
    gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 111.0});
    EXPECT_EQ(load(lf_twoStands()), "");
    ASSERT_EQ(g_stands.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_stands[i].number, i + 1);
    // 30 + 40 m overlap at 60 m (70 > 66), 30 + 30 m do not (60 < 66).
    EXPECT_EQ(g_stands[0].adjacent, std::vector<std::int32_t>{2});
    // Neighbours are listed by stand number, which starts at 1, not by index: A2 at index 1 names
    // stand 1.
    EXPECT_EQ(g_stands[1].adjacent, std::vector<std::int32_t>{1});
    EXPECT_TRUE(g_stands[2].adjacent.empty());
    EXPECT_EQ(g_stands[2].adjacent.capacity(), 0u);

    EXPECT_EQ(qf, (QualityFactors{30, 20}));
    EXPECT_EQ(info.altitude, 364);
    EXPECT_EQ(info.publisher, "stock");
    EXPECT_EQ(info.airportName, "Test Airport");
    EXPECT_EQ(info.learnedPath, fs::path(kLearned));
    EXPECT_EQ(g_rtTrafficWeek, 7);
    EXPECT_EQ(g_parkAirport.alt, 364.0);
    EXPECT_EQ(g_trafficReader.parkElevationNow(), 364.0);
    EXPECT_EQ(gf_parkAirportFilter().elevation, 364.0);
    EXPECT_TRUE(g_staticParkingActive);
    EXPECT_EQ(parking_percentage.value, 30);
    EXPECT_EQ(g_mainWindow.standCount, 4);
    EXPECT_EQ(gf_statusText(&MainWindow::qualityText), "30/20");
    EXPECT_EQ(gf_statusText(&MainWindow::airportFileSource), "stock");
    EXPECT_TRUE(log.contains("parking_percentage      : 30%"));
    EXPECT_TRUE(log.contains("Airport file read from \"airports/my_ORBX/EDDF.xml\" for Test Airport"));
    EXPECT_TRUE(log.contains("quality factor          : 30/20"));
    // The simulator link's thread sees the loaded stands: the user on the ground at B1 stands at B1.
    g_userOnGround = true;
    EXPECT_EQ(gf_nearestStandName({50.0400, 8.5600}), "B1");
    // TearDown does not reset this flag, so it is put back here, or later tests would find the
    // user on the ground.
    g_userOnGround = false;
}

TEST_F(ParkAirportTest, FailuresAndTheirTexts)
{
    struct Case {
        std::string name;
        std::string content;  // written to the source
        std::string result;
    };
    AirportFileBuilder noMeta = lf_twoStands();
    noMeta.meta = false;
    // These failures come back as text, compared by its beginning, since more words may follow.
    // The binary case gives its length 4 because it begins with a null byte, where a plain literal
    // would end.
    const std::vector<Case> cases = {
        {"broken XML", "<meta><info", std::string(kSource) + " could not be loaded: "},
        {"binary", std::string("\x00\x01\xff\xfe", 4), std::string(kSource) + " could not be loaded: "},
        {"no meta block", noMeta.text(), std::string(kSource) + " but refused to load, copyright problem"},
        {"no stands", AirportFileBuilder{}.text(), "no stands found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stands.clear();
        fs::create_directories(fs::path(kSource).parent_path());
        // The unnamed stream is closed at the end of the statement, so the content is on disk
        // before the next line reads it.
        std::ofstream(kSource, std::ios::binary) << c.content;
        EXPECT_TRUE(gf_readApf(kSource, info, qf).starts_with(c.result));
    }
    g_parkAirport = {};
    EXPECT_EQ(gf_readApf(kSource, info, qf), "gf_readApf, no park airport set");
}

TEST_F(ParkAirportTest, MissingAltitudeAndRepeatedIdAreThrown)
{
    AirportFileBuilder noAltitude = lf_twoStands();
    noAltitude.withoutParameter("altitude");
    try {
        load(noAltitude);
        ADD_FAILURE() << "no exception";
    } catch (const vtl::UserErrorException& e) {
        EXPECT_STREQ(e.what(), "65: Parameter altitude not found");
    }
    AirportFileBuilder repeated = lf_twoStands();
    // Other coordinates than the first A1: the id alone makes it a repeat.
    repeated.stand(gf_stand("A1", 50.0, 8.0));
    g_stands.clear();
    EXPECT_THROW(load(repeated), vtl::UserErrorException);
}

TEST_F(ParkAirportTest, AnArchivedFileThatCannotBeFetched)
{
    const std::string result = gf_readApf("archive/stock/EDDF.xml", info, qf);
    EXPECT_TRUE(result.starts_with("failed to download: \"")) << result;
    EXPECT_TRUE(g_stands.empty());
}

TEST_F(ParkAirportTest, WithALearnedFileTheFactorsAreComputed)
{
    AirportFileBuilder learned;
    learned.parameters = {{"airport_name", "Test Airport"}};
    BuiltStand a1;
    a1.id = "A1";
    a1.idOnly = true;
    a1.uses = {gf_use("DLH", "A320", "D-AIZZ", 2, "20", "DLH1")};
    learned.stand(a1);
    // Must be on disk before the load. Its one use goes to the local file's A1, and the computed
    // 16/0 takes the place of the 30/20 that the local file states.
    learned.write(kLearned);
    EXPECT_EQ(load(lf_twoStands()), "");
    // One real use on one of four 30..40 m stands: round(10122 / 4 * 0.00625) = 16.
    EXPECT_EQ(qf, (QualityFactors{16, 0}));
    EXPECT_EQ(g_stands[0].options.size(), 1u);
    EXPECT_TRUE(log.contains("Read from learned airport file: \"airports/learned/simaddon/EDDF.xml\""));
}

// The demo's archived EDDF as the demo run loads it: whole, with its learned uses.
TEST_F(ParkAirportTest, TheDemoAirportFileLoadsWhole)
{
    // copy_file neither makes the folder nor, by default, overwrites a file.
    fs::create_directories("airports/my_ORBX");
    fs::copy_file(gf_sourceDir() / "demo/update-server/P3D/archive/stock/EDDF.xml", kSource);
    EXPECT_EQ(gf_readApf(kSource, info, qf), "");
    EXPECT_EQ(g_stands.size(), 39u);
    EXPECT_EQ(info.airportName, "Frankfurt am Main (demo)");
    EXPECT_GE(qf.real, 0);
    EXPECT_FALSE(log.contains("===> ")) << "no error line";
    std::size_t uses = 0;
    for (const Stand& s : g_stands) uses += s.options.size();
    EXPECT_GT(uses, 0u);
}

} // namespace
