// The data base reader over files built from plain tables: the standard data
// base, the variants of a file's layout that must read the same, the sections
// that must not be missing, the entries that are skipped, and the download.
#include "aircraft/dbase.h"
#include "aircraft/dbase_queries.h"
#include "foundation/exceptions.h"

#include "support/dbase_builder.h"
#include "support/http_server.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tables give spans in metres and the reader turns them into half spans in nautical miles:
// 79.8 m is half of 39.9 m, and 39.9 / 1852 is about 0.02154 nm.
constexpr double kNmPerMeter = 1.0 / 1852.0;

// The reader fills global tables, so a test would otherwise start with what the one before it
// read; emptying them in TearDown keeps the tests independent of their order. read() lets the
// reader's exceptions through, so a failing read can be checked by type and text.
class Dbase : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory("input"); }
    void TearDown() override { gf_clearDbase(); }

    // Writes the sections as input/temp2.xml and reads it.
    bool read(const std::vector<DbaseSection>& sections)
    {
        // A successful read removes the file, so it is written anew for each read, also within one
        // test.
        gf_writeFile(g_dbaseTempPath, gf_dbaseXml(sections));
        return gf_readDbaseFile(g_dbaseTempPath);
    }
    bool read(const DbaseTables& tables) { return read(gf_dbaseSections(tables)); }

    LogCapture log;
};

TEST_F(Dbase, StandardDataBaseFillsEveryTableAndRemovesTheFile)
{
    ASSERT_TRUE(read(gf_standardDbase()));
    EXPECT_FALSE(fs::exists(g_dbaseTempPath));
    EXPECT_EQ(g_knownModels.size(), 20u);
    EXPECT_TRUE(g_knownModels.contains("C172"));
    EXPECT_TRUE(g_heavyModels.contains("B77W"));
    EXPECT_TRUE(g_rotorcraftModels.contains("EC35"));
    EXPECT_THAT(g_similarModels, ElementsAre(ElementsAre("A320", "A321"), ElementsAre("B744", "B748", "B77W"),
                                             ElementsAre("C172", "DR40", "PA28")));
    EXPECT_EQ(g_icaoAirlines.size(), 12u);
    EXPECT_TRUE(g_icaoAirlines.contains("DLH"));
    // Groups in the byte order of their texts, the names in their own order.
    EXPECT_THAT(g_publishers, ElementsAre(ElementsAre("Aerosoft", "Aerosoft GmbH"), ElementsAre("FlyTampa"),
                                          ElementsAre("Orbx", "ORBX", "FullTerrain")));
    EXPECT_NEAR(g_halfWingspans.at("A388"), 79.8 * 0.5 * kNmPerMeter, 1e-12);
    EXPECT_NEAR(g_maxHalfWingspan, 79.8 * 0.5 * kNmPerMeter, 1e-12);
    EXPECT_EQ(g_modelFixes.at("A20N"), "A320");
    EXPECT_EQ(g_simaddonAirports, (std::set<std::string>{"EDDF", "EDDM", "LOWW"}));
    ASSERT_EQ(g_thirdParties.size(), 2u);
    EXPECT_EQ(g_thirdParties[0].publisher, "FlyTampa");
    EXPECT_THAT(g_thirdParties[0].airports, ElementsAre("EHAM240", "LFPG310"));
    ASSERT_EQ(g_dbaseRegcodes.size(), 12u);
    // A record holds airline and type, then the operator, then the cargo flag. D-E is only the
    // start of a registration, but it is a key like a full one, with type and operator empty.
    EXPECT_EQ(g_dbaseRegcodes.at("D-ABTK"), (DbaseRegcode{{"GEC", "B744"}, "GEC", true}));
    EXPECT_EQ(g_dbaseRegcodes.at("D-E"), (DbaseRegcode{{"PVT", ""}, "", false}));
}

TEST_F(Dbase, SectionOrderAndRepeatedSectionsDoNotMatter)
{
    ASSERT_TRUE(read(gf_standardDbase()));
    // Copies, because the second read empties and refills the globals; references would compare
    // the new tables with themselves.
    const auto known = g_knownModels;
    const auto regcodes = g_dbaseRegcodes;
    const auto publishers = g_publishers;

    std::vector<DbaseSection> sections = gf_dbaseSections(gf_standardDbase());
    std::reverse(sections.begin(), sections.end());
    // A later element of a section's name is ignored.
    DbaseTables other;
    // If the reader merged a repeated section, ZZZZ and X-XXX would join the standard entries; if
    // the last one won, they would be the only entries left. In both cases the comparisons below
    // fail.
    other.known = {"ZZZZ"};
    other.registrations = {{"X-XXX", "BAW", "A320", "", "", false}};
    for (const DbaseSection& s : gf_dbaseSections(other)) {
        if (s.name == "aircrafts" || s.name == "dbase") sections.push_back(s);
    }
    ASSERT_TRUE(read(sections));
    EXPECT_EQ(g_knownModels, known);
    EXPECT_EQ(g_dbaseRegcodes, regcodes);
    EXPECT_EQ(g_publishers, publishers);
}

TEST_F(Dbase, RequiredSectionMissingOrEmptyFailsWithItsNames)
{
    struct Case {
        const char* section;
        const char* message;
    };
    // Each round takes one section out of an otherwise full file, so the error can only come from
    // that section. The message names the section, its child element and the attribute with the
    // list: heavy, hvy and types, for example.
    for (const Case& c : {
             Case{"aircrafts", "61: In an xml file section aircrafts aircraft types is empty "},
             Case{"heavy", "61: In an xml file section heavy hvy types is empty "},
             Case{"cargo_types", "61: In an xml file section cargo_types cargo_type types is empty "},
             Case{"ICAO_airlines", "61: In an xml file section ICAO_airlines ICAO codes is empty "},
             Case{"cargo_operators", "61: In an xml file section cargo_operators ICAO codes is empty "},
             Case{"simaddonsP3D", "61: In an xml file section simaddonsP3D simaddonP3D arpts is empty "},
         }) {
        SCOPED_TRACE(c.section);
        try {
            read(gf_withoutSection(gf_dbaseSections(gf_standardDbase()), c.section));
            ADD_FAILURE() << "no error";
        } catch (const vtl::UserErrorException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_TRUE(fs::exists(g_dbaseTempPath));
    }
    // A section of only empty lists counts as empty; the sets read before it stay.
    auto sections = gf_dbaseSections(gf_standardDbase());
    // This list splits into blank and empty items only. None is stored, so the set stays empty and
    // the read fails as for a missing section. A failed read does not undo what it has filled so
    // far, which is why the high performance types are there.
    gf_putSection(sections, gf_rawListSection("heavy", "hvy", "types", " , ,"));
    EXPECT_THROW(read(sections), vtl::UserErrorException);
    EXPECT_FALSE(g_highPerfModels.empty());
    EXPECT_TRUE(g_heavyModels.empty());
}

TEST_F(Dbase, OptionalSectionsMayBeMissing)
{
    auto sections = gf_dbaseSections(gf_standardDbase());
    for (const char* name : {"similar_types", "publishers", "wingspans", "fixes", "thirdpartiesP3D", "dbase"})
        sections = gf_withoutSection(sections, name);
    ASSERT_TRUE(read(sections));
    EXPECT_TRUE(g_similarModels.empty());
    EXPECT_TRUE(g_publishers.empty());
    EXPECT_TRUE(g_halfWingspans.empty());
    EXPECT_TRUE(g_modelFixes.empty());
    EXPECT_TRUE(g_thirdParties.empty());
    EXPECT_TRUE(g_dbaseRegcodes.empty());
    // Without any wing span every average and the maximum are 0, never NaN.
    EXPECT_EQ(g_maxHalfWingspan, 0.0);
    for (double average : g_categoryHalfSpans) EXPECT_EQ(average, 0.0);
    // A320 is a known type without a span of its own, so it falls back on its category's average,
    // and that on the average of all spans. With no span at all the result is 0, not 0 / 0.
    EXPECT_EQ(gf_halfWingspanNm("A320"), 0.0);
}

TEST_F(Dbase, EmptyListItemsAreSkipped)
{
    DbaseTables t = gf_standardDbase();
    t.large.push_back("");
    // Empty items are dropped but their group stays, so this one becomes just A320. With the empty
    // group added next, the three standard groups become five.
    t.similar.push_back({"", "A320", ""});
    t.similar.push_back({});
    auto sections = gf_dbaseSections(t);
    gf_putSection(sections, gf_rawListSection("ICAO_airlines", "ICAO", "codes",
                                              gf_scrambleAirline("DLH") + ", ," + gf_scrambleAirline("BAW") + ","));
    ASSERT_TRUE(read(sections));
    EXPECT_FALSE(g_largeModels.contains(""));
    EXPECT_EQ(g_icaoAirlines, (std::set<std::string>{"BAW", "DLH"}));
    ASSERT_EQ(g_similarModels.size(), 5u);
    EXPECT_THAT(g_similarModels[3], ElementsAre("A320"));
    EXPECT_TRUE(g_similarModels[4].empty());  // an element without types adds an empty group
}

TEST_F(Dbase, StoredAirlineCodesOfThreeOrOtherLengths)
{
    auto sections = gf_dbaseSections(gf_standardDbase());
    // A code of three characters is taken as it stands, with a log line, while a scrambled one is
    // unscrambled, so both kinds can share one list.
    gf_putSection(sections, gf_rawListSection("ICAO_airlines", "ICAO", "codes", "KLM," + gf_scrambleAirline("DLH")));
    ASSERT_TRUE(read(sections));
    EXPECT_EQ(g_icaoAirlines, (std::set<std::string>{"DLH", "KLM"}));
    EXPECT_TRUE(log.contains("===> Unencrypted airline KLM in decrypt airl?"));

    // Four characters are neither a plain nor a scrambled code, and the read ends with an
    // exception instead of skipping the item.
    gf_putSection(sections, gf_rawListSection("cargo_operators", "ICAO", "codes", "ABCD"));
    try {
        read(sections);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "decrypt airl \"ABCD\" error");
    }
}

TEST_F(Dbase, WingSpans)
{
    DbaseTables t = gf_standardDbase();
    // Light: C172 11.0 and PA28 10.7 (DR40 has none). Rotorcraft: only EC35.
    // High performance: F16; buzjet: C680 only; GLF6 has none.
    t.wingspans.push_back({"A320", "90.0"});   // a second span of a type: the first stays, the maximum rises
    t.wingspans.push_back({"XXXX", "20.0"});   // not a known type
    t.wingspans.push_back({"", "20.0"});       // no type
    t.wingspans.push_back({"DR40", ""});       // no metres: half span 0
    // Spans that are no length are skipped: they would spoil the averages and the largest span.
    const std::pair<const char*, const char*> bad[] = {{"C172", "nan"}, {"C172", "inf"}, {"C172", "-12.0"}, {"B744", "1e999"}};
    // The texts stand for not a number, infinity, a negative length and a number too large for a
    // double. Both types are known, so it is the length that gets each entry skipped.
    for (const auto& [type, meters] : bad) t.wingspans.push_back({type, meters});
    ASSERT_TRUE(read(t));
    for (const auto& [type, meters] : bad)
        EXPECT_TRUE(log.contains(std::string("===> wingspan ") + meters + " of " + type + " incorrect, skipped")) << meters;
    EXPECT_NEAR(g_halfWingspans.at("A320"), 35.8 * 0.5 * kNmPerMeter, 1e-12);
    // 90 m is more than the 79.8 m of the A388, so this maximum can only come from the second A320
    // entry, although the type itself keeps 35.8 m.
    EXPECT_NEAR(g_maxHalfWingspan, 90.0 * 0.5 * kNmPerMeter, 1e-12);
    EXPECT_EQ(g_halfWingspans.at("DR40"), 0.0);
    EXPECT_TRUE(log.contains("===> wingspan model XXXX is no valid model, skipped"));
    EXPECT_TRUE(log.contains("===> wingspan model  is no valid model, skipped"));
    // The 0 of DR40 counts as a third span: 21.7 / 3 is 7.233 m, half of that 3.617 m, about
    // 0.001953 nm. Without it the average would be 10.85 m.
    EXPECT_NEAR(g_categoryHalfSpans[0], (11.0 + 10.7 + 0.0) / 3 * 0.5 * kNmPerMeter, 1e-12);
    // A known type without a span gets its category's average.
    EXPECT_NEAR(gf_halfWingspanNm("GLF6"), 22.0 * 0.5 * kNmPerMeter, 1e-12);
    EXPECT_NEAR(gf_halfWingspanNm("C680"), 22.0 * 0.5 * kNmPerMeter, 1e-12);

    // 36 m is a half span of 18 / 1852 nm.
    t.wingspans = {{"A320", "36"}, {"B744", "64.0"}};
    ASSERT_TRUE(read(t));
    EXPECT_NEAR(g_halfWingspans.at("A320"), 0.0097192, 1e-7);
    // Categories without a span get the average of all spans; the tables were emptied first.
    const double overall = (36.0 + 64.0) / 2 * 0.5 * kNmPerMeter;
    EXPECT_EQ(g_halfWingspans.size(), 2u);
    // Neither category 0 nor category 5 has a span now, so both take the overall average: (36 +
    // 64) / 2 is 50 m, half of it 25 m, about 0.0135 nm.
    EXPECT_NEAR(g_categoryHalfSpans[0], overall, 1e-12);
    EXPECT_NEAR(g_categoryHalfSpans[5], overall, 1e-12);
    // Half of the B744's 64 m; the 90 m of the first read no longer counts, so the maximum starts
    // afresh with each read.
    EXPECT_NEAR(g_maxHalfWingspan, 32.0 * kNmPerMeter, 1e-12);
    for (double average : g_categoryHalfSpans) EXPECT_FALSE(std::isnan(average));
}

TEST_F(Dbase, RegistrationEntries)
{
    DbaseTables t = gf_standardDbase();
    // The texts are registration, airline, type, operator and cargo. "yes", "True" and "1" mean
    // cargo; "no", "0", "false" and an empty text do not. D-AAAA comes twice with different
    // values, and one entry has no registration.
    t.registrations = {
        {"D-AAAA", "DLH", "A320", "", "yes", false},  {"D-AAAB", "DLH", "A320", "", "True", false},
        {"D-AAAC", "DLH", "A320", "", "1", false},    {"D-AAAD", "DLH", "A320", "", "no", false},
        {"D-AAAE", "DLH", "A320", "", "0", false},    {"D-AAAF", "DLH", "A320", "", "false", false},
        {"D-AAAG", "DLH", "A320", "", "", false},     {"D-AAAA", "BAW", "B738", "", "", false},
        {"D-AAAH", "", "A320", "CLX", "", true},     {"", "PVT", "", "", "", false},
        {"D-E", "PVT", "", "", "", false},
    };
    ASSERT_TRUE(read(t));
    // D-AAAA being cargo also shows that its second entry changed nothing, since the empty cargo
    // text there would give false.
    for (const char* reg : {"D-AAAA", "D-AAAB", "D-AAAC"}) EXPECT_TRUE(g_dbaseRegcodes.at(reg).cargo) << reg;
    for (const char* reg : {"D-AAAD", "D-AAAE", "D-AAAF", "D-AAAG"}) EXPECT_FALSE(g_dbaseRegcodes.at(reg).cargo) << reg;
    // A registration seen twice keeps its first record.
    EXPECT_EQ(g_dbaseRegcodes.at("D-AAAA").airlineModel.airl, "DLH");
    EXPECT_TRUE(log.contains("regcode D-AAAA already exists"));
    // No airline: empty, nothing unscrambled.
    EXPECT_EQ(g_dbaseRegcodes.at("D-AAAH"), (DbaseRegcode{{"", "A320"}, "CLX", false}));
    // No registration: skipped with a line, so no title takes "" as its private prefix.
    EXPECT_FALSE(g_dbaseRegcodes.contains(""));
    EXPECT_TRUE(log.contains("regcode entry without a registration, skipped"));
    // The entry D-E is found at the start of D-EFGH, while no private entry fits N12345, so that
    // result is empty.
    EXPECT_EQ(gf_privatePrefixInTitle("Cessna 172 D-EFGH"), "D-E");
    EXPECT_EQ(gf_privatePrefixInTitle("Cessna 172 N12345"), "");
}

TEST_F(Dbase, Fixes)
{
    DbaseTables t = gf_standardDbase();
    // The wrong code comes first, the right one second. A repeated wrong code keeps its first
    // entry, and the right code must be a known type, which B38M is not.
    t.fixes = {{"A20N", "A320"}, {"A20N", "A321"}, {"B38M", "B38M"}, {"", "B738"}};
    ASSERT_TRUE(read(t));
    EXPECT_EQ(g_modelFixes.at("A20N"), "A320");
    EXPECT_EQ(g_modelFixes.at(""), "B738");  // the wrong code is not checked
    EXPECT_FALSE(g_modelFixes.contains("B38M"));
    EXPECT_TRUE(log.contains("wrong part of fix: \"A20N\", already exists, skipped"));
    EXPECT_TRUE(log.contains("wrong fix B38M->B38M, the latter is not a valid model"));
}

TEST_F(Dbase, BrokenFileIsNotRead)
{
    gf_writeFile(g_dbaseTempPath, "<aircrafts><aircraft types=\"x\"></aircrafts");
    try {
        gf_readDbaseFile(g_dbaseTempPath);
        ADD_FAILURE() << "no error";
    } catch (const vtl::UserErrorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("60: \"input/temp2.xml\" not read because of "));
    }
    EXPECT_TRUE(fs::exists(g_dbaseTempPath));
}

TEST_F(Dbase, ReadingAgainAfterAFailureStartsFromEmptyTables)
{
    DbaseTables t = gf_standardDbase();
    EXPECT_THROW(read(gf_withoutSection(gf_dbaseSections(t), "simaddonsP3D")), vtl::UserErrorException);
    EXPECT_FALSE(g_similarModels.empty());
    ASSERT_TRUE(read(t));
    // Similar types and publishers are lists, where leftovers of the failed read would show up as
    // doubles; a set would hide them. The failed read had filled the similar types already, so
    // without emptying there would be six groups here.
    EXPECT_EQ(g_similarModels.size(), 3u);
    EXPECT_EQ(g_publishers.size(), 3u);
    EXPECT_NEAR(g_categoryHalfSpans[5], 10.2 * 0.5 * kNmPerMeter, 1e-12);
}

// Puts a local HTTP server in place of the download address. Members are built before SetUp runs,
// so the server exists when its address goes into the environment variable, while the folder it
// serves is created only in SetUp.
class DbaseDownload : public Dbase {
protected:
    void SetUp() override
    {
        Dbase::SetUp();
        fs::create_directory(serverFolder);
        ::setenv("VNTR_DOWNLOAD_BASE", server.url("downloads/").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("VNTR_DOWNLOAD_BASE");
        Dbase::TearDown();
    }
    fs::path serverFolder = log.folder() / "server";
    HttpServer server{log.folder() / "server"};
};

TEST_F(DbaseDownload, ReadsTheDownloadedArchive)
{
    fs::create_directory(serverFolder / "downloads");
    gf_writeZip(serverFolder / "downloads" / "dbase.zip", {{"temp2.xml", gf_dbaseXml(gf_standardDbase())}});
    ASSERT_TRUE(gf_readDbase());
    EXPECT_EQ(g_knownModels.size(), 20u);
    EXPECT_FALSE(fs::exists(g_dbaseTempPath));
    EXPECT_FALSE(fs::exists("dbase.zip"));
}

TEST_F(DbaseDownload, NoArchiveOnTheServer)
{
    try {
        // The downloads folder is not created in this test, so there is no archive to fetch. This
        // gives a system error, unlike the user errors for a faulty file, and a log line besides.
        gf_readDbase();
        ADD_FAILURE() << "no error";
    } catch (const vtl::SysErrorException& e) {
        EXPECT_STREQ(e.what(), "sys error 23: data base could not be read from on-line?");
    }
    EXPECT_TRUE(log.contains("===> downloading dbase failed?"));
}

} // namespace
