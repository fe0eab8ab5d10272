// Linking scanned airports to archived airport files and the hand-over to
// generation, on fixture data-base tables: publishers from paths, redirect
// files, archived position counts, unsafe publishers, failed and refused writes.
#include "scan_fixture.h"

#include "airports/airport_lookup.h"
#include "airports/airport_paths.h"
#include "foundation/xml.h"

namespace scan_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Builds an airport as a scan would hand it over, with all stands at one place. The names count
// down, so 3 stands come as g3, g2, g1: a test that finds g1 in front knows that they were sorted.
// Helipads follow and are marked as such.
AirportFile decoded(const std::string& code, int stands, int helipads = 0)
{
    AirportFile a;
    a.code = code;
    const auto add = [&](std::string name, bool heli) {
        a.stands.emplace_back(std::move(name), std::vector<StandOption>{}, StandPlace{47.0, 8.0, 1.0}, 20.0, false,
                              true, heli);
    };
    for (int i = 0; i < stands; ++i) add("g" + std::to_string(stands - i), false);
    for (int i = 0; i < helipads; ++i) add("helipad" + std::to_string(i + 1), true);
    return a;
}

class ScanAirportFilesTest : public ScanFixture {};

// The names are looked for in the path without regard to case, so FLYTAMPA gives Fly Tampa. An
// empty name would be found in any text and has to be passed over, or /data/Other would not come
// out as unknown.
TEST_F(ScanAirportFilesTest, PublisherFromThePathAsPlainTextWithoutEmptyNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\Scenery\\orbx\\EGLL\\EGLL.bgl", "simaddon"},
        {"/data/FLYTAMPA/EDDF/EDDF.bgl", "Fly Tampa"},
        {"/data/Fly Tampa/x.bgl", "Fly Tampa"},
        {"/data/c++ sim/KSEA.bgl", "C++ Sim"},  // no pattern: "+" is a plain character
        {"/data/Other/LSZH.bgl", "unknown"},    // the empty name of a group matches nothing
    };
    for (const auto& [path, publisher] : cases) EXPECT_EQ(gf_publisherFromFileName(path), publisher) << path;
    EXPECT_THAT(report(), Contains("from filename => publisher  simaddon"));
}

TEST_F(ScanAirportFilesTest, ArchivedAirportsAreLinkedByARedirectFile)
{
    // The publisher found in the path decides the folder and, with the code, the archived file.
    // The hand-over also writes the publisher and the path into the object passed in.
    AirportFile orbx = decoded("EGLL", 3);
    gf_handOverScannedAirport(orbx, "/s/Orbx/EGLL/EGLL.bgl");
    EXPECT_EQ(fileText(g_simaddonFolder / "EGLL.txt"), "archive/simaddon/EGLL.xml\r\n");
    EXPECT_EQ(orbx.publisher, "simaddon");
    EXPECT_EQ(orbx.bglPath, "/s/Orbx/EGLL/EGLL.bgl");
    EXPECT_TRUE(g_airportScanSucceeded);

    // more stands than the archived file: linked and generated as well
    AirportFile tampa = decoded("EDDF", 3);
    gf_handOverScannedAirport(tampa, "/s/FlyTampa/EDDF.bgl");
    EXPECT_EQ(fileText(g_thirdPartyFolder / "EDDF.txt"), "archive/thirdparty/Fly%20Tampa/EDDF.xml\r\n");

    // a count after blanks; a bare code: an error line, linked with 0 positions
    AirportFile munich = decoded("EDDM", 3);
    gf_handOverScannedAirport(munich, "/s/FlyTampa/EDDM.bgl");
    AirportFile seattle = decoded("KSEA", 1);
    gf_handOverScannedAirport(seattle, "/s/C++ Sim/KSEA.bgl");
    EXPECT_TRUE(fs::exists(g_thirdPartyFolder / "KSEA.txt"));
    // The count could not be read, so it is taken as 0, and the airport's 1 stand is more than
    // that: it is linked and generated too.
    EXPECT_TRUE(log.contains("===> C++ Sim KSEA KSEA stoi"));

    const auto lines = report();
    EXPECT_THAT(lines, Contains("simaddon airport EGLL linked to archive/simaddon/EGLL.xml"));
    // EGLL is linked only: a file is generated beside a link when the scan has more stands than
    // the archive.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Generated EGLL.xml"))));
    EXPECT_THAT(lines, Contains("thirdparty airport EDDF linked to archive/thirdparty/Fly%20Tampa/EDDF.xml"));
    EXPECT_THAT(lines, Contains("===> EDDF has 3 parkpos while archived one has 2"));
    EXPECT_THAT(lines, Contains("Generated EDDF.xml: 3 positions"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("EDDM has"))));
    EXPECT_THAT(lines, Contains("===> KSEA has 1 parkpos while archived one has 0"));
    EXPECT_THAT(lines, Contains("Generated KSEA.xml: 1 position"));
}

TEST_F(ScanAirportFilesTest, AirportsWithoutArchiveAreGenerated)
{
    AirportFile notArchived = decoded("EGKK", 2, 1);
    // The publisher is known but has no archived EGKK, so no redirect is written and a file is
    // generated instead.
    gf_handOverScannedAirport(notArchived, "/s/ORBX/EGKK.bgl");
    AirportFile unknown = decoded("LSZH", 0, 1);
    gf_handOverScannedAirport(unknown, "/s/Other/LSZH.bgl");
    // Without a stand or helipad there is nothing to write, and no file is generated.
    AirportFile none = decoded("LSGG", 0);
    gf_handOverScannedAirport(none, "/s/Other/LSGG.bgl");

    EXPECT_FALSE(fs::exists(g_simaddonFolder / "EGKK.txt"));
    EXPECT_EQ(unknown.publisher, "unknown");
    const auto lines = report();
    EXPECT_THAT(lines, Contains("EGKK does not exist as simaddon"));
    EXPECT_THAT(lines, Contains("Generated EGKK.xml: 3 positions, of which 1 helipad"));
    EXPECT_THAT(lines, Contains("Generated LSZH.xml: 1 position, of which 1 helipad"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Generated LSGG"))));
    // stands are written in name order
    EXPECT_EQ(notArchived.stands.front().name, "g1");
}

TEST_F(ScanAirportFilesTest, TheGeneratedFileIsAnAirportFileTheReadersTake)
{
    AirportFile airport = decoded("LSZH", 2, 1);
    airport.airportName = "Zurich";
    airport.altitude = 1416;
    gf_handOverScannedAirport(airport, "/s/Other/LSZH.bgl");

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((g_thirdPartyFolder / "LSZH.xml").c_str()));
    EXPECT_EQ(lf_readStringParameter(doc, "airport_name"), "Zurich");
    EXPECT_EQ(lf_readStringParameter(doc, "publisher"), "unknown");
    EXPECT_EQ(lf_readStringParameter(doc, "BGLpath"), "/s/Other/LSZH.bgl");
    EXPECT_EQ(lf_readIntParameter(doc, "altitude"), 1416);
    EXPECT_EQ(lf_readIntParameter(doc, "num_parkpos"), 3);
    std::vector<Stand> stands;
    lf_readParkPositions(doc, stands);
    ASSERT_EQ(stands.size(), 3u);
    EXPECT_EQ(stands[0].name, "g1");
    EXPECT_EQ(stands[2].name, "helipad1");
    EXPECT_TRUE(stands[2].heli);
    EXPECT_NEAR(stands[0].lat, 47.0, 1e-6);
    // The reader gives the radius in nautical miles, so it is turned back into metres; the 0.05 m
    // allow for rounding on the way through the file.
    EXPECT_NEAR(stands[0].radius * kMetersPerNauticalMile, 20.0, 0.05);
    EXPECT_TRUE(g_airportScanSucceeded);
}

TEST_F(ScanAirportFilesTest, OneAirportInTwoFilesKeepsTheFileWithMoreStandsATieTheLaterPath)
{
    // Loads the file anew at each call, since the hand-overs in between may replace it. A missing
    // file gives -1 and an empty path.
    const auto written = [] {
        pugi::xml_document doc;
        doc.load_file((g_thirdPartyFolder / "LSZH.xml").c_str());
        return std::pair(lf_readIntParameter(doc, "num_parkpos").value_or(-1),
                         lf_readStringParameter(doc, "BGLpath").value_or(""));
    };
    AirportFile large = decoded("LSZH", 5);
    gf_handOverScannedAirport(large, "/s/Other/b/LSZH.bgl");
    AirportFile small = decoded("LSZH", 2);
    gf_handOverScannedAirport(small, "/s/Other/c/LSZH.bgl");
    EXPECT_EQ(written(), std::pair(5, std::string("/s/Other/b/LSZH.bgl")));
    EXPECT_THAT(report(), Contains("===> airports/my_thirdparty/LSZH.xml was generated from /s/Other/b/LSZH.bgl with "
                                   "5 positions, kept"));

    // equal counts: the scenery file later in path order, whichever comes first
    AirportFile earlier = decoded("LSZH", 5);
    // The order of the hand-overs must not matter: a is handed over after b and loses, d is handed
    // over after b and wins, both by path alone.
    gf_handOverScannedAirport(earlier, "/s/Other/a/LSZH.bgl");
    EXPECT_EQ(written().second, "/s/Other/b/LSZH.bgl");
    AirportFile later = decoded("LSZH", 5);
    gf_handOverScannedAirport(later, "/s/Other/d/LSZH.bgl");
    EXPECT_EQ(written().second, "/s/Other/d/LSZH.bgl");

    // a new scan forgets what the last one generated
    gf_resetGeneratedCodes();
    // With the codes reset, the file on disk no longer counts in the comparison, and 2 stands
    // replace 5.
    AirportFile next = decoded("LSZH", 2);
    gf_handOverScannedAirport(next, "/s/Other/b/LSZH.bgl");
    EXPECT_EQ(written().first, 2);
}

TEST_F(ScanAirportFilesTest, TheGeneratedFileIsWellFormedWhateverBytesItsTextsHold)
{
    AirportFile airport = decoded("LSZH", 1);
    // The name is cleaned by the test before the hand-over; the path goes in raw and is cleaned on
    // its way into the file. In the name the byte 0xFC becomes its UTF-8 pair C3 BC, in the path
    // 0xE4 becomes C3 A4, and the control bytes, the line feed among them, are dropped.
    airport.airportName = gf_xmlSafeText("Z\xFCrich\x01");
    gf_handOverScannedAirport(airport, "/s/Other/Pista \xE4\x0A\x02/LSZH.bgl");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((g_thirdPartyFolder / "LSZH.xml").c_str()));
    EXPECT_EQ(lf_readStringParameter(doc, "airport_name"), "Z\xC3\xBCrich");
    EXPECT_EQ(lf_readStringParameter(doc, "BGLpath"), "/s/Other/Pista \xC3\xA4/LSZH.bgl");
}

TEST_F(ScanAirportFilesTest, AUsersOwnAirportFileStaysInUse)
{
    // the user's own EDDF.xml in my_thirdparty: no redirect beside it, no generated file over it
    std::ofstream(g_thirdPartyFolder / "EDDF.xml") << "<mine/>";
    // Three stands against 2 archived would otherwise bring both a redirect and a generated file.
    // The user's EDDF.xml holds back both.
    AirportFile tampa = decoded("EDDF", 3);
    gf_handOverScannedAirport(tampa, "/s/FlyTampa/EDDF.bgl");
    EXPECT_FALSE(fs::exists(g_thirdPartyFolder / "EDDF.txt"));
    EXPECT_EQ(fileText(g_thirdPartyFolder / "EDDF.xml"), "<mine/>");
    EXPECT_EQ(gf_findAirportFile("EDDF"), (g_thirdPartyFolder / "EDDF.xml").string());
    EXPECT_THAT(report(), Contains("===> airports/my_thirdparty/EDDF.xml is the user's own airport file: kept in use, "
                                   "EDDF not linked to archive/thirdparty/Fly%20Tampa/EDDF.xml"));

    // the user's own file in my_ORBX: nothing of the scan's goes before it in the lookup
    std::ofstream(g_simaddonFolder / "LSZH.xml") << "<mine/>";
    // LSZH has no known publisher, so its file would go into my_thirdparty; the user's file in the
    // other folder stops that as well.
    AirportFile other = decoded("LSZH", 2);
    gf_handOverScannedAirport(other, "/s/Other/LSZH.bgl");
    EXPECT_FALSE(fs::exists(g_thirdPartyFolder / "LSZH.xml"));
    EXPECT_THAT(report(), Contains("===> airports/my_ORBX/LSZH.xml is the user's own airport file: kept in use, "
                                   "airports/my_thirdparty/LSZH.xml not written"));
    std::ofstream(g_simaddonFolder / "EGLL.xml") << "<mine/>";
    AirportFile orbx = decoded("EGLL", 2);
    gf_handOverScannedAirport(orbx, "/s/Orbx/EGLL.bgl");
    EXPECT_FALSE(fs::exists(g_simaddonFolder / "EGLL.txt"));
    EXPECT_EQ(gf_findAirportFile("EGLL"), (g_simaddonFolder / "EGLL.xml").string());
}

TEST_F(ScanAirportFilesTest, TheScansOwnFilesAreKnownByTheirContentWithoutTheList)
{
    AirportFile tampa = decoded("EDDF", 3);
    gf_handOverScannedAirport(tampa, "/s/FlyTampa/EDDF.bgl");
    AirportFile other = decoded("LSZH", 2);
    gf_handOverScannedAirport(other, "/s/Other/LSZH.bgl");
    std::ofstream(g_thirdPartyFolder / "KJFK.xml") << "<mine/>";
    std::ofstream(g_thirdPartyFolder / "KSEA.txt") << "airports\\my_thirdparty\\mine\\KSEA.xml";
    // The first line reads like a redirect of the scan, but the second makes it the user's: the
    // whole content has to match, not just its beginning.
    std::ofstream(g_thirdPartyFolder / "KBOS.txt") << "archive/stock/KBOS.xml\r\nmore";
    // a user's copy of a generated file with the mark taken out
    std::string copy = fileText(g_thirdPartyFolder / "LSZH.xml");
    // The copy differs from the generated file at the first "generator" alone, 9 letters long. If
    // the word were missing, find would return npos and replace would throw.
    copy.replace(copy.find("generator"), 9, "gen");
    std::ofstream(g_thirdPartyFolder / "LSGG.xml") << copy;

    // the list is lost
    fs::remove(g_scanWrittenListPath);
    // Loads the list with its file gone, so the content of the files is all that is left to tell
    // them by.
    gf_loadScanWrittenList();
    for (const char* name : {"EDDF.txt", "EDDF.xml", "LSZH.xml"}) {
        EXPECT_TRUE(gf_carriesScanMark(g_thirdPartyFolder / name)) << name;
        EXPECT_TRUE(gf_mayScanWrite(g_thirdPartyFolder / name)) << name;
    }
    for (const char* name : {"KJFK.xml", "KSEA.txt", "KBOS.txt", "LSGG.xml"}) {
        EXPECT_FALSE(gf_mayScanWrite(g_thirdPartyFolder / name)) << name;
    }
    // Removes the scan's three files and leaves the four of the user.
    EXPECT_EQ(gf_removeScanWrittenFiles(g_thirdPartyFolder), 3);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(g_thirdPartyFolder)) left.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"KBOS.txt", "KJFK.xml", "KSEA.txt", "LSGG.xml"}));
}

TEST_F(ScanAirportFilesTest, AnUnsafePublisherNeverReachesAPath)
{
    AirportFile evil = decoded("EVIL", 2);
    gf_handOverScannedAirport(evil, "/s/EvilSoft/EVIL.bgl");
    EXPECT_EQ(evil.publisher, "../evil");
    EXPECT_THAT(report(), Contains("===> publisher \"../evil\" is no safe folder name, EVIL is not linked"));
    EXPECT_FALSE(fs::exists(g_thirdPartyFolder / "EVIL.txt"));
    // This is where ../evil would lead from airports/my_thirdparty, the folder of the redirects.
    EXPECT_FALSE(fs::exists("airports/evil"));

    // Blanks and plus signs inside a name pass. Refused are an empty name, dots that lead upwards,
    // separators, a colon, a blank at the start, a dot at the end, a percent sign and a control
    // character such as the tab.
    const std::pair<const char*, bool> names[] = {{"Fly Tampa", true}, {"C++ Sim", true}, {"", false},
                                                  {"..", false},       {"a/b", false},     {"a\\b", false},
                                                  {"C:", false},       {" x", false},      {"x.", false},
                                                  {"100%", false},     {"a\tb", false}};
    for (const auto& [name, safe] : names) EXPECT_EQ(lf_isSafePublisherName(name), safe) << name;
}

TEST_F(ScanAirportFilesTest, AFailedRedirectIsNotALinkAndAUsersFileIsKept)
{
    // my_ORBX is a file: the redirect cannot be written
    fs::remove_all(g_simaddonFolder);
    // A plain file now has the folder's name, so neither the redirect nor a generated file can be
    // created under it. The first failure is only reported, the second is thrown.
    std::ofstream(g_simaddonFolder) << "not a folder";
    AirportFile failed = decoded("YBBN", 1);
    EXPECT_THROW(gf_handOverScannedAirport(failed, "/s/Orbx/YBBN.bgl"), fs::filesystem_error);  // generation cannot make the folder
    EXPECT_THAT(report(), Contains("===> airports/my_ORBX/YBBN.txt could not be written, YBBN is not linked"));
    EXPECT_THAT(report(), Not(Contains(HasSubstr("linked to"))));
    EXPECT_FALSE(g_airportScanSucceeded);

    // a redirect file the user put there is neither overwritten nor counted
    std::ofstream(g_thirdPartyFolder / "EDDF.txt") << "airports\\my_thirdparty\\mine\\EDDF.xml";
    AirportFile tampa = decoded("EDDF", 1);
    gf_handOverScannedAirport(tampa, "/s/FlyTampa/EDDF.bgl");
    // The user's redirect points to a file of their own; overwriting it would switch the airport
    // to the archived one.
    EXPECT_EQ(fileText(g_thirdPartyFolder / "EDDF.txt"), "airports\\my_thirdparty\\mine\\EDDF.xml");
    EXPECT_THAT(report(), Contains("===> airports/my_thirdparty/EDDF.txt was not written by a scan: kept, not overwritten"));
}

} // namespace
} // namespace scan_test
