// The whole add-on airport scan over a temporary scenery tree with real BGL
// files and real decoding threads: folders, the file choice, the report, the
// redirect files, the user's own files, the errors of the options, the exit
// flag and the worker throttle.
#include "scan_fixture.h"

#include "foundation/exceptions.h"
#include "foundation/run_state.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace scan_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class AirportScanTest : public ScanFixture {
protected:
    // Looks for the text inside any line, so a check does not depend on the order in which the
    // worker threads reported.
    static bool reportHas(const std::vector<std::string>& lines, const std::string& part)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

// One scan over every kind of input at once. EGLL and EDDF end as redirects into the archive, LSZH
// gets a generated xml, and the others are passed over or fail. The failure of one file and two
// unusable folder options must not keep the scan from finishing as successful.
TEST_F(AirportScanTest, ScansTheChosenFilesLinksAndReports)
{
    putBgl("Orbx/EGLL/scenery/EGLL.bgl", {airportWithStands("EGLL", 2)});
    putBgl("FlyTampa/EDDF/EDDF.BGL", {airportWithStands("EDDF", 1)});
    putBgl("Other/LSZH/lszh.bgl", {airportWithStands("LSZH", 2)});
    putBgl("Other/statics/STAT.bgl", {airportWithStands("STAT", 1)});
    putBgl("Other/_heliports/HELI.bgl", {airportWithStands("HELI", 1)});
    // The mixed-case extension is the point here: only .bgl and .BGL are accepted, so this file is
    // never opened for decoding.
    putBgl("Other/MIXD.Bgl", {airportWithStands("MIXD", 1)});
    bglw::File other = bglw::airportsFile({airportWithStands("OTHR", 1)});
    // With its only section changed to type 5 the file has no airport section, so the pre-test
    // drops it before a task is started.
    other.sections[0].type = 5;
    bglw::write(scenery / "Other/OTHR.bgl", other);
    bglw::File cut = bglw::airportsFile({airportWithStands("CUTT", 4)});
    // The file is built once whole to learn its size and then written 20 bytes shorter, so its
    // decoding runs beyond the end and throws inside the worker.
    cut.truncateTo = bglw::build(cut).size() - 20;
    bglw::write(scenery / "Other/CUTT.bgl", cut);
    afolder0.setValue(scenery.string());
    // A missing folder and, in the next option, a file instead of a folder are each logged and
    // skipped, while the scan goes on with the usable one.
    afolder3.setValue((scenery / "missing").string());
    afolder4.setValue((scenery / "Other/LSZH/lszh.bgl").string());

    gf_scanAddonAirports(fixtureIndex());

    EXPECT_EQ(fileText(g_simaddonFolder / "EGLL.txt"), "archive/simaddon/EGLL.xml\r\n");
    EXPECT_EQ(fileText(g_thirdPartyFolder / "EDDF.txt"), "archive/thirdparty/Fly%20Tampa/EDDF.xml\r\n");
    const auto lines = scanLog();
    EXPECT_THAT(lines, Contains("Scanning for addon airports in " + scenery.string()));
    EXPECT_THAT(lines, Contains("Generated LSZH.xml: 2 positions"));
    for (const char* skipped : {"STAT", "HELI", "MIXD", "OTHR"}) EXPECT_FALSE(reportHas(lines, skipped)) << skipped;
    // The exception of CUTT.bgl may be collected at either of two places, depending on when its
    // task ends, so both wordings are accepted.
    EXPECT_TRUE(reportHas(lines, "===> airports search in " + scenery.string() + " aborted, futs outer error:") ||
                reportHas(lines, "futs inner"));
    EXPECT_TRUE(report().empty());  // written and emptied

    EXPECT_TRUE(log.contains("airports scan manual starts"));
    EXPECT_TRUE(log.contains("Exception in lf_toParkingPositions: " + (scenery / "Other/CUTT.bgl").string()));
    EXPECT_TRUE(log.contains((scenery / "missing").string() + " does not exist, skipped!"));
    EXPECT_TRUE(log.contains("lszh.bgl is not a folder name, skipped!"));
    EXPECT_TRUE(log.contains("Airports scan successful"));
    EXPECT_TRUE(log.contains("airports scan ends"));
    // A finished scan switches its own option off, in memory and in the saved parameters.
    EXPECT_FALSE(SCAN_AIRPORTS.value);
    EXPECT_THAT(fileText(log.folder() / "appdata" / "parameters.xml"), HasSubstr("\"SCAN_AIRPORTS\" value=\"false\""));
    // Each task must have counted itself out again, the one that threw included.
    EXPECT_EQ(g_runningWorkers, 0);
    // nothing was worth learning off line: no TBLO
    EXPECT_FALSE(fs::exists(g_offlineLearningFolder));
    EXPECT_EQ(g_offlineLearningCount, 0);
}

TEST_F(AirportScanTest, ASecondScanThatFindsNothingWarns)
{
    putBgl("Orbx/EGLL.bgl", {airportWithStands("EGLL", 1)});
    afolder0.setValue(scenery.string());
    gf_scanAddonAirports(fixtureIndex());
    ASSERT_TRUE(g_airportScanSucceeded);

    // Only the add-on folder goes. The scenery root that afolder0 names stays, so the second scan
    // runs normally and finds nothing, instead of stopping on an unusable option.
    fs::remove_all(scenery / "Orbx");
    gf_scanAddonAirports(fixtureIndex());
    EXPECT_FALSE(g_airportScanSucceeded);
    EXPECT_TRUE(log.contains("Warning: Scan has not found any add-on airports"));
    // the first scan's redirect went with the second scan
    EXPECT_FALSE(fs::exists(g_simaddonFolder / "EGLL.txt"));
}

TEST_F(AirportScanTest, OnlyFilesOfEarlierScansAreRemoved)
{
    putBgl("Orbx/EGLL.bgl", {airportWithStands("EGLL", 1)});
    afolder0.setValue(scenery.string());
    gf_scanAddonAirports(fixtureIndex());
    ASSERT_TRUE(fs::exists(g_simaddonFolder / "EGLL.txt"));

    // Put down by hand between the scans, so these two files are not in the list of files the scan
    // wrote. The clean-up goes by that list and not by folder or extension, and must leave them
    // alone.
    std::ofstream(g_simaddonFolder / "KJFK.xml") << "<mine/>";
    std::ofstream(g_thirdPartyFolder / "README.txt") << "my notes";
    fs::remove_all(scenery / "Orbx");
    putBgl("Orbx/YBBN.bgl", {airportWithStands("YBBN", 1)});
    gf_scanAddonAirports(fixtureIndex());
    EXPECT_FALSE(fs::exists(g_simaddonFolder / "EGLL.txt"));
    EXPECT_TRUE(fs::exists(g_simaddonFolder / "YBBN.txt"));
    EXPECT_EQ(fileText(g_simaddonFolder / "KJFK.xml"), "<mine/>");
    EXPECT_EQ(fileText(g_thirdPartyFolder / "README.txt"), "my notes");
}

TEST_F(AirportScanTest, TheReportNamesTheFileWhoseTaskFailedOnOneLine)
{
    // Seven files for three slots, so results are collected while other files still wait for a
    // worker.
    g_workerLimit = 3;
    for (int i = 0; i < 6; ++i) putBgl("Other/F" + std::to_string(i) + ".bgl", {airportWithStands("KAA" + std::to_string(i), 2)});
    bglw::File cut = bglw::airportsFile({airportWithStands("CUTT", 4)});
    cut.truncateTo = bglw::build(cut).size() - 20;
    // The name differs from the good F2.bgl by one letter, so a report line that named another
    // task's file would fail the comparison below.
    bglw::write(scenery / "Other/F2x.bgl", cut);
    afolder0.setValue(scenery.string());
    gf_scanAddonAirports(fixtureIndex());

    const auto lines = scanLog();
    const auto failed = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("futs") != std::string::npos; });
    ASSERT_NE(failed, lines.end());
    EXPECT_THAT(*failed, HasSubstr("beyond the readable end"));
    // The path must close the same line that holds the error text. A path or message split over
    // two lines fails here or in the count of one that follows.
    EXPECT_THAT(*failed, ::testing::EndsWith((scenery / "Other/F2x.bgl").string()));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("futs") != std::string::npos; }), 1);
    // No line may consist of digits alone, such as a bare number printed on a line of its own.
    for (const std::string& line : lines) EXPECT_FALSE(!line.empty() && std::all_of(line.begin(), line.end(), ::isdigit)) << line;
    // Finding the word at position 0 means that the line starts with it. All six whole files are
    // generated despite the failed one.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Generated", 0) == 0; }), 6);
}

// Three files offer LSZH with three stands each, so the stand count cannot decide. The winner must
// follow from the paths, here the last one in order, and not from which thread finishes first.
// Several rounds with four workers give the finishing order a chance to vary.
TEST_F(AirportScanTest, EqualStandCountsGiveTheSameFileOnEveryScan)
{
    g_workerLimit = 4;
    for (const char* folder : {"B", "A", "C"}) putBgl(std::string(folder) + "/LSZH.bgl", {airportWithStands("LSZH", 3)});
    afolder0.setValue(scenery.string());
    for (int scan = 0; scan < 6; ++scan) {
        gf_scanAddonAirports(fixtureIndex());
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((g_thirdPartyFolder / "LSZH.xml").c_str()));
        EXPECT_EQ(lf_readStringParameter(doc, "BGLpath"), (scenery / "C/LSZH.bgl").string()) << scan;
    }
}

TEST_F(AirportScanTest, AUsersOwnAirportFileIsKeptInUseAndTheScannedOneNotLinked)
{
    // Not in the list of written files, so it counts as the user's. A redirect beats an xml in the
    // same folder during lookup, so writing EDDF.txt beside it would put the user's file out of
    // use. The scan therefore leaves the link out and says so in the report.
    std::ofstream(g_thirdPartyFolder / "EDDF.xml") << "<mine/>";
    putBgl("FlyTampa/EDDF/EDDF.BGL", {airportWithStands("EDDF", 3)});
    afolder0.setValue(scenery.string());
    gf_scanAddonAirports(fixtureIndex());
    EXPECT_FALSE(fs::exists(g_thirdPartyFolder / "EDDF.txt"));
    EXPECT_EQ(fileText(g_thirdPartyFolder / "EDDF.xml"), "<mine/>");
    EXPECT_THAT(scanLog(), Contains("===> airports/my_thirdparty/EDDF.xml is the user's own airport file: kept in use, "
                                    "EDDF not linked to archive/thirdparty/Fly%20Tampa/EDDF.xml"));
}

TEST_F(AirportScanTest, ALostListOfWrittenFilesIsRecoveredFromTheirContent)
{
    putBgl("Orbx/EGLL.bgl", {airportWithStands("EGLL", 1)});
    putBgl("Other/LSZH.bgl", {airportWithStands("LSZH", 2)});
    afolder0.setValue(scenery.string());
    gf_scanAddonAirports(fixtureIndex());
    ASSERT_TRUE(fs::exists(g_simaddonFolder / "EGLL.txt"));
    ASSERT_TRUE(fs::exists(g_thirdPartyFolder / "LSZH.xml"));

    // Without the list the scan has to tell its own files from the user's by what is in them. If
    // it took them for the user's, the stale EGLL.txt would stay and LSZH.xml would not be
    // replaced.
    fs::remove(g_scanWrittenListPath);
    fs::remove_all(scenery / "Orbx");
    // Raising the stands from two to four shows in num_parkpos that the xml was written again and
    // not just left in place.
    putBgl("Other/LSZH.bgl", {airportWithStands("LSZH", 4)});
    gf_scanAddonAirports(fixtureIndex());
    EXPECT_FALSE(fs::exists(g_simaddonFolder / "EGLL.txt"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((g_thirdPartyFolder / "LSZH.xml").c_str()));
    EXPECT_EQ(lf_readIntParameter(doc, "num_parkpos"), 4);
    EXPECT_THAT(fileText(g_scanWrittenListPath), HasSubstr("airports/my_thirdparty/LSZH.xml"));
}

TEST_F(AirportScanTest, UnusableFolderOptionsStopTheScanBeforeAnythingIsRemoved)
{
    std::ofstream(g_simaddonFolder / "EGLL.txt") << "archive/simaddon/EGLL.xml";
    // Entered in the list as a scan's own file, so a scan that got as far as its clean-up would
    // delete it. That it still exists at the end proves that the options are checked first.
    gf_noteScanWritten(g_simaddonFolder / "EGLL.txt");
    // No afolder option is set yet. FAIL leaves the test when nothing is thrown, and an exception
    // of another type is not caught here and fails the test as well.
    try {
        gf_scanAddonAirports(fixtureIndex());
        FAIL() << "no error 49";
    } catch (const vtl::UserErrorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("49: Set afolder parameter(-s) to your add-on airports first"));
    }
    afolder2.setValue((install / "scenery" / "World").string());  // the stock folder, named in another case
    try {
        gf_scanAddonAirports(fixtureIndex());
        FAIL() << "no error 42";
    } catch (const vtl::UserErrorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("42: parameter afolder2 points to stock airports instead of add-on airports!"));
    }
    EXPECT_TRUE(fs::exists(g_simaddonFolder / "EGLL.txt"));
    // A scan stopped by its options does not switch itself off, so it remains requested.
    EXPECT_TRUE(SCAN_AIRPORTS.value);
}

TEST_F(AirportScanTest, StockSceneryIsNeverEntered)
{
    bglw::write(install / "Scenery/World/scenery/STCK.bgl", bglw::airportsFile({airportWithStands("STCK", 1)}));
    bglw::write(install / "Scenery Addons/ADDN.bgl", bglw::airportsFile({airportWithStands("ADDN", 1)}));
    // Named directly as a configured folder, the stock scenery gives no report at all.
    lf_scanConfiguredFolder((install / "Scenery").string());
    EXPECT_TRUE(report().empty());
    // Started one level higher, the walk meets both folders. "Scenery Addons" begins with the name
    // of the stock folder, so a plain comparison of path beginnings would wrongly leave it out
    // too.
    lf_scanFolder(install);
    const auto lines = report();
    EXPECT_FALSE(reportHas(lines, "STCK"));
    EXPECT_TRUE(reportHas(lines, "Generated ADDN.xml"));
}

TEST_F(AirportScanTest, APendingExitStartsNoTask)
{
    for (int i = 0; i < 3; ++i) putBgl("Many/F" + std::to_string(i) + ".bgl", {airportWithStands("AAA" + std::to_string(i), 1)});
    // Either flag alone must hold back the tasks. Both are global and are cleared again right
    // after the call, before the checks.
    for (std::atomic<bool>* flag : {&g_exiting, &g_finalExit}) {
        *flag = true;
        lf_scanFolder(scenery);
        *flag = false;
        EXPECT_EQ(g_runningWorkers, 0);
        EXPECT_FALSE(reportHas(report(), "Generated"));
        EXPECT_FALSE(fs::exists(g_thirdPartyFolder / "AAA0.xml"));
    }
    // The same folder with both flags clear, to show that it was the flag and not the files that
    // kept the earlier scans empty.
    lf_scanFolder(scenery);
    EXPECT_TRUE(fs::exists(g_thirdPartyFolder / "AAA0.xml"));
}

TEST_F(AirportScanTest, MoreFilesThanWorkerSlotsAreAllDecoded)
{
    // Eight times as many files as slots: a slot that is not given back, or a file dropped while
    // all are taken, shows in the count of 24.
    g_workerLimit = 3;
    for (int i = 0; i < 24; ++i) {
        // Gives KAAA, KBAA and so on up to KXAA, so no two files compete for one airport code.
        const std::string code = "K" + std::string(1, static_cast<char>('A' + i)) + "AA";
        putBgl("Many/" + code + ".bgl", {airportWithStands(code, 1 + i % 3)});
    }
    lf_scanFolder(scenery);
    EXPECT_EQ(g_runningWorkers, 0);
    const auto lines = report();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Generated", 0) == 0; }), 24);
}

TEST_F(AirportScanTest, AirportCodesAreTheFourCharacterXmlStems)
{
    for (const char* name : {"EDDF.xml", "KJFK.XML", "LONGER.xml", "ABC.xml", "EGLL.txt"}) {
        std::ofstream(g_thirdPartyFolder / name) << "x";
    }
    // A folder with a fitting name, which must not be taken for an airport file.
    fs::create_directories(g_thirdPartyFolder / "LSZH.xml");
    auto codes = gf_airportCodesInFolder(g_thirdPartyFolder);
    // Directory entries come in no defined order, so the codes are sorted before they are
    // compared.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"EDDF", "KJFK"}));
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(gf_airportCodesInFolder("airports/none").empty());
    EXPECT_TRUE(lf_isBglFile(".bgl") && lf_isBglFile(".BGL"));
    EXPECT_FALSE(lf_isBglFile(".Bgl") || lf_isBglFile("bgl"));
}

} // namespace
} // namespace scan_test
