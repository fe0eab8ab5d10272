// Linking scanned airports to archived airport files and the hand-over to
// generation, on fixture data-base tables: publishers from paths, redirect
// files, archived position counts, unsafe publishers, failed and refused writes.
#include "scan_fixture.h"

namespace scan_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

DecodedAirport decoded(const std::string& code, int stands, int helipads = 0)
{
    DecodedAirport a;
    a.code = code;
    for (int i = 0; i < stands; ++i) a.stands.push_back(DecodedStand{"g" + std::to_string(stands - i)});
    for (int i = 0; i < helipads; ++i) {
        DecodedStand h{"helipad" + std::to_string(i + 1)};
        h.heli = true;
        a.stands.push_back(h);
    }
    return a;
}

class ScanAirportFilesTest : public ScanFixture {};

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
    DecodedAirport orbx = decoded("EGLL", 3);
    gf_handOverScannedAirport(orbx, "/s/Orbx/EGLL/EGLL.bgl");
    EXPECT_EQ(fileText(g_scanSimaddonFolder / "EGLL.txt"), "archive/simaddon/EGLL.xml\r\n");
    EXPECT_EQ(orbx.publisher, "simaddon");
    EXPECT_EQ(orbx.bglPath, "/s/Orbx/EGLL/EGLL.bgl");
    EXPECT_TRUE(g_airportScanSucceeded);

    // more stands than the archived file: linked and generated as well
    DecodedAirport tampa = decoded("EDDF", 3);
    gf_handOverScannedAirport(tampa, "/s/FlyTampa/EDDF.bgl");
    EXPECT_EQ(fileText(g_scanThirdPartyFolder / "EDDF.txt"), "archive/thirdparty/Fly%20Tampa/EDDF.xml\r\n");

    // a count after blanks; a bare code: an error line, linked with 0 positions
    DecodedAirport munich = decoded("EDDM", 3);
    gf_handOverScannedAirport(munich, "/s/FlyTampa/EDDM.bgl");
    DecodedAirport seattle = decoded("KSEA", 1);
    gf_handOverScannedAirport(seattle, "/s/C++ Sim/KSEA.bgl");
    EXPECT_TRUE(fs::exists(g_scanThirdPartyFolder / "KSEA.txt"));
    EXPECT_TRUE(log.contains("===> C++ Sim KSEA KSEA stoi"));

    const auto lines = report();
    EXPECT_THAT(lines, Contains("simaddon airport EGLL linked to archive/simaddon/EGLL.xml"));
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
    DecodedAirport notArchived = decoded("EGKK", 2, 1);
    gf_handOverScannedAirport(notArchived, "/s/ORBX/EGKK.bgl");
    DecodedAirport unknown = decoded("LSZH", 0, 1);
    gf_handOverScannedAirport(unknown, "/s/Other/LSZH.bgl");
    DecodedAirport none = decoded("LSGG", 0);
    gf_handOverScannedAirport(none, "/s/Other/LSGG.bgl");

    EXPECT_FALSE(fs::exists(g_scanSimaddonFolder / "EGKK.txt"));
    EXPECT_EQ(unknown.publisher, "unknown");
    const auto lines = report();
    EXPECT_THAT(lines, Contains("EGKK does not exist as simaddon"));
    EXPECT_THAT(lines, Contains("Generated EGKK.xml: 3 positions, of which 1 helipad"));
    EXPECT_THAT(lines, Contains("Generated LSZH.xml: 1 position, of which 1 helipad"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Generated LSGG"))));
    // stands are written in name order
    EXPECT_EQ(notArchived.stands.front().name, "g1");
}

TEST_F(ScanAirportFilesTest, AnUnsafePublisherNeverReachesAPath)
{
    DecodedAirport evil = decoded("EVIL", 2);
    gf_handOverScannedAirport(evil, "/s/EvilSoft/EVIL.bgl");
    EXPECT_EQ(evil.publisher, "../evil");
    EXPECT_THAT(report(), Contains("===> publisher \"../evil\" is no safe folder name, EVIL is not linked"));
    EXPECT_FALSE(fs::exists(g_scanThirdPartyFolder / "EVIL.txt"));
    EXPECT_FALSE(fs::exists("airports/evil"));

    const std::pair<const char*, bool> names[] = {{"Fly Tampa", true}, {"C++ Sim", true}, {"", false},
                                                  {"..", false},       {"a/b", false},     {"a\\b", false},
                                                  {"C:", false},       {" x", false},      {"x.", false},
                                                  {"100%", false},     {"a\tb", false}};
    for (const auto& [name, safe] : names) EXPECT_EQ(lf_isSafePublisherName(name), safe) << name;
}

TEST_F(ScanAirportFilesTest, AFailedRedirectIsNotALinkAndAUsersFileIsKept)
{
    // my_ORBX is a file: the redirect cannot be written
    fs::remove_all(g_scanSimaddonFolder);
    std::ofstream(g_scanSimaddonFolder) << "not a folder";
    DecodedAirport failed = decoded("YBBN", 1);
    EXPECT_THROW(gf_handOverScannedAirport(failed, "/s/Orbx/YBBN.bgl"), fs::filesystem_error);  // generation cannot make the folder
    EXPECT_THAT(report(), Contains("===> airports/my_ORBX/YBBN.txt could not be written, YBBN is not linked"));
    EXPECT_THAT(report(), Not(Contains(HasSubstr("linked to"))));
    EXPECT_FALSE(g_airportScanSucceeded);

    // a redirect file the user put there is neither overwritten nor counted
    std::ofstream(g_scanThirdPartyFolder / "EDDF.txt") << "airports\\my_thirdparty\\mine\\EDDF.xml";
    DecodedAirport tampa = decoded("EDDF", 1);
    gf_handOverScannedAirport(tampa, "/s/FlyTampa/EDDF.bgl");
    EXPECT_EQ(fileText(g_scanThirdPartyFolder / "EDDF.txt"), "airports\\my_thirdparty\\mine\\EDDF.xml");
    EXPECT_THAT(report(), Contains("===> airports/my_thirdparty/EDDF.txt was not written by a scan: kept, not overwritten"));
}

} // namespace
} // namespace scan_test
