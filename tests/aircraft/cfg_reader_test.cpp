// The aircraft configuration file reader: key lines, headers and their
// numbering, registration values, IVAO folder names as tables, and whole
// files with their sections and reports over a small fixture tree.
#include "aircraft/cfg_keys.h"
#include "aircraft/cfg_reader.h"
#include "aircraft/dbase.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/scan_reports.h"

#include "support/dbase_builder.h"
#include "support/livery_tree.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Tests the reading of aircraft configuration files, from single lines up to whole files. The
// table tests call the line and path functions directly, while the CfgFiles tests write files
// below a log folder, read them back and compare the returned liveries with the report lists.
// Those lists, the scanned titles and the data base are globals, so the fixture clears up after
// each test and some loops clear the reports between rounds.
TEST(CfgKeys, KeyLines)
{
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // A key matches whole and in any case: "ui_title" and "atc_id_color" are not "title" and
    // "atc_id". Blanks around the value and a trailing "\r" go, while a ";" inside it stays.
    const Case cases[] = {
        {"title=Airbus A320 DLH", "title", "Airbus A320 DLH"},
        {"  TiTlE  =  Airbus A320 ; old livery   ", "title", "Airbus A320 ; old livery"},
        {"title=", "title", ""},
        {"title =   \t", "title", ""},
        {"ui_title=Airbus", "title", ""},
        {"title Airbus", "title", ""},
        {"atc_id=D-ABCD", "atc_id", "D-ABCD"},
        {"atc_id_color=0xffffffff", "atc_id", ""},
        {"\tatc_parking_codes = DLH,CLH", "atc_parking_codes", "DLH,CLH"},
        {"model=", "model", ""},
        {"texture=DLH\r", "texture", "DLH"},
    };
    for (const Case& c : cases) EXPECT_EQ(lf_keyValue(c.line, c.key), c.value) << c.line;

    // The old text in out shows the difference: an empty title returns false and leaves it alone,
    // whereas parking codes with an empty first item return true and empty it. Only the first code
    // of a list is taken.
    std::string out = "kept";
    EXPECT_FALSE(lf_titleLine("title=", out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(lf_atcParkingCodesLine("atc_parking_codes=AAL, UAL", out));
    EXPECT_EQ(out, "AAL");
    EXPECT_TRUE(lf_atcParkingCodesLine("atc_parking_codes= ,UAL", out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(lf_atcModelValue("atc_model = B738"), "B738");
}

TEST(CfgKeys, HeaderNumbers)
{
    // A well-formed header gives its digits as text, so "007" keeps its zeros. A malformed one
    // gives "10000" when it contains "[fltsim." in lower case, even inside a title; "[FltSim.x]"
    // and the "//" line give an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"[fltsim.0]", "0"},       {"  [FLTSIM.12]  ", "12"},   {"[FltSim.007]", "007"},
        {"[fltsim.1] x", "10000"}, {"[fltsim.a]", "10000"},     {"[fltsim.]", "10000"},
        {"title=see [fltsim.3]", "10000"}, {"[FltSim.x]", ""}, {"//[fltsim.0]", ""},
        {"[General]", ""},         {"", ""},
    };
    for (const auto& [line, number] : cases) EXPECT_EQ(lf_fltsimHeaderNumber(line), number) << line;
}

class CfgFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_loadStandardDbaseForTest();
    }
    void TearDown() override
    {
        lf_clearScanReports();
        gf_clearDbase();
    }
    std::list<LiveryData> read(const fs::path& file)
    {
        // Priority 3 is handed in here and expected again in the priority of the records.
        return lf_searchLiveriesinFile(3, file);
    }
    LogCapture log;
    // Built from log, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    fs::path root = log.folder() / "liveries";
};

TEST_F(CfgFiles, NumberingFaultsRejectTheFile)
{
    struct Case {
        std::vector<std::string> headers;
        const char* report;
    };
    // Numbers must run 0, 1, 2 and so on, and the report names the first that does not fit: 0, 1,
    // 1 stops at the second 1, a file starting with 1 stops at once, and 0, 2 stops at 2. Text
    // behind the bracket counts as a missing number.
    const Case cases[] = {
        {{"[fltsim.0]", "[fltsim.1]", "[fltsim.1]"}, " contains non-consecutive [fltsim.x] numbers at .x=1"},
        {{"[fltsim.1]", "[fltsim.2]"}, " contains non-consecutive [fltsim.x] numbers at .x=1"},
        {{"[fltsim.0]", "[fltsim.2]"}, " contains non-consecutive [fltsim.x] numbers at .x=2"},
        {{"[fltsim.0]", "[fltsim.1] old"}, " contains a [fltsim.] section without a number"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n is raised here, before the titles are built, so the file in folder 0 holds titles
        // starting with "T1". Each case thus has its own folder and its own titles, and no case
        // can fail over a title of another.
        const fs::path file = root / std::to_string(n++) / "aircraft.cfg";
        std::vector<std::string> lines;
        for (const std::string& header : c.headers) {
            lines.push_back(header);
            lines.push_back("title=T" + std::to_string(n) + header);
        }
        gf_writeCfgFile(file, lines, CfgEncoding::ansi);
        EXPECT_THAT(read(file), IsEmpty());
        // A fatal check, because back() on an empty list is undefined.
        ASSERT_FALSE(g_invalidAircraftCfgFiles.empty());
        EXPECT_EQ(g_invalidAircraftCfgFiles.back(), file.string() + c.report);
    }
    const fs::path big = root / "big" / "aircraft.cfg";
    // 99999999999 is beyond a 32-bit int, whose largest value is 2147483647. This fault is looked
    // for in the log, not in the report list.
    gf_writeCfgFile(big, {"[fltsim.0]", "[fltsim.99999999999]"}, CfgEncoding::ansi);
    EXPECT_THAT(read(big), IsEmpty());
    EXPECT_TRUE(log.contains("fltsim num [fltsim.99999999999] incorrect"));
    const fs::path none = root / "none" / "aircraft.cfg";
    // A file without any [fltsim.x] section has a report list of its own, which holds the plain
    // path.
    gf_writeCfgFile(none, {"[General]", "atc_model=B738"}, CfgEncoding::ansi);
    EXPECT_THAT(read(none), IsEmpty());
    EXPECT_THAT(g_aircraftCfgWithNoFltsimSection, ElementsAre(none.string()));
}

TEST_F(CfgFiles, SectionsBecomeLiveriesInEveryEncoding)
{
    for (CfgEncoding encoding : {CfgEncoding::ansi, CfgEncoding::utf8Bom, CfgEncoding::utf16le}) {
        // Each round writes the same three titles. Without this call the reports of the round
        // before would remain and break the exact matches below.
        lf_clearScanReports();
        const fs::path file = root / std::to_string(static_cast<int>(encoding)) / "Aircraft.CFG";
        gf_writeAircraft(file, "B738",
                         {{"Boeing 737-800 UAL", "atc_parking_codes=UAL", "atc_id=N123AB;old"},
                          {"Boeing 737-800 AAL", "atc_parking_codes=AALX"},
                          {"Boeing 737-800 RYR", "atc_parking_codes=RYR", "atc_parking_types=gate,cargo"}},
                         encoding);
        const std::list<LiveryData> records = read(file);
        // Fatal, since front() and back() below need records to look at.
        ASSERT_EQ(records.size(), 2u) << static_cast<int>(encoding);  // AAL is no airline of the data base
        // Records come ordered by airline and not by section: RYR is the third section but the
        // first record. Its last flag is true because its parking types include cargo.
        EXPECT_EQ(records.front(), LiveryData("RYR", "B738", "Boeing 737-800 RYR", "", 0, true));
        // The registration ends at the ";", so "N123AB;old" arrives as "N123AB".
        EXPECT_EQ(records.back(), LiveryData("UAL", "B738", "Boeing 737-800 UAL", "N123AB", 0, false));
        EXPECT_EQ(records.front().priority, 3);
        // A large type without airline and registration is refused.
        EXPECT_THAT(g_incompleFltsimSections, ElementsAre(HasSubstr("has no airline and no regcode info")));
        // The code is padded to 12 characters, three letters and nine blanks. "AALX" from the file
        // shows up cut to "AAL".
        EXPECT_THAT(g_invalidAirlineCodes, ElementsAre("AAL" + std::string(9, ' ') + " in " + file.string() + " [fltsim.1]"));
    }
}

TEST_F(CfgFiles, SectionRules)
{
    const fs::path file = root / "rules" / "sim.cfg";
    g_dontUseTitles = {"Not this one"};
    // The ten sections are numbered 0 to 9 in this order, and six of them become records. The
    // duplicate title, the two atc_id keys, the RFO code and the excluded title give none.
    gf_writeAircraft(file, "C172",
                     {{"Dup title", "title=Dup title 2"},
                      {"Two ids", "atc_id=D-EVTA", "//atc_id=D-EFGH", "ui_type=x"},
                      {"Caps id", "atc_id=D-EVTA", "ATC_ID = D-EXXX"},
                      {"Wild", "atc_id=D-E*"},
                      {"Long", "atc_id=D-ABCDEFGHIJKL"},
                      {"Two regs", "atc_id=N1,N2"},
                      {"Generic", "atc_parking_codes=ZZZ", "atc_id=D-EVTA"},
                      {"Refuel", "atc_parking_codes=RFO"},
                      {"Not this one"},
                      {"Private D-EABC"}},
                     CfgEncoding::ansi);
    // ZZZ has to be a known airline before the file is read, or the Generic section would not be
    // kept under it.
    g_icaoAirlines.insert("ZZZ");
    const std::list<LiveryData> records = read(file);
    std::vector<std::string> seen;
    for (const LiveryData& r : records) seen.push_back(r.airl + "|" + r.title + "|" + r.atcid);
    // Ordered by airline, then title. A wild card, an overlong registration and a double one cost
    // only the registration, and the livery stays as PVT. "Private D-EABC" has no atc_id and gets
    // the prefix D-E from its title.
    EXPECT_THAT(seen, ElementsAre("PVT|Caps id|D-EVTA", "PVT|Long|", "PVT|Private D-EABC|D-E", "PVT|Two regs|",
                                  "PVT|Wild|", "ZZZ|Generic|"));
    // The second atc_id of "Two ids" counts although it stands behind "//", while "ATC_ID" in
    // capitals does not count as a second key, so "Caps id" is kept with D-EVTA.
    EXPECT_THAT(g_incompleFltsimSections,
                ElementsAre(HasSubstr("[fltsim.0] has more than one title key"),
                            HasSubstr(", [fltsim.1], has more than one atc_id key")));
    EXPECT_TRUE(log.contains("D-E* wild cards no longer supported"));
    // D-ABCDEFGHIJKL has 14 characters, two over the limit.
    EXPECT_TRUE(log.contains("regcode: D-ABCDEFGHIJKL, has more than 12 chars"));
}

TEST_F(CfgFiles, MissingFilesAndModelFixes)
{
    const fs::path file = root / "fix" / "aircraft.cfg";
    gf_writeAircraft(file, "A20N", {{"Airbus DLH", "atc_parking_codes=DLH"}}, CfgEncoding::ansi);
    const std::list<LiveryData> fixed = read(file);
    ASSERT_EQ(fixed.size(), 1u);
    // The record carries the corrected type, and the change is noted in g_fixes with the file it
    // came from.
    EXPECT_EQ(fixed.front().type, "A320");
    EXPECT_THAT(g_fixes, ElementsAre("Model fix: A20N found in " + file.string() + " changed into A320"));

    const fs::path bare = root / "bare" / "aircraft.cfg";
    // Only the configuration file is written, so there is no "model" folder beside it. The
    // lower-case "a320" is refused first, and the missing folder is not reported in this round.
    gf_writeCfgFile(bare, {"[fltsim.0]", "title=Bare", "atc_parking_codes=DLH", "[General]", "atc_model=a320"},
                    CfgEncoding::ansi);
    EXPECT_THAT(read(bare), IsEmpty());
    EXPECT_THAT(g_invalidAircraftCodes, ElementsAre("a320" + std::string(12, ' ') + " in " + bare.string()));
    // The same file with a valid code gets past the type check, and now the missing model folder
    // is what rejects the section.
    gf_writeCfgFile(bare, {"[fltsim.0]", "title=Bare", "atc_parking_codes=DLH", "[General]", "atc_model=A320"},
                    CfgEncoding::ansi);
    EXPECT_THAT(read(bare), IsEmpty());
    EXPECT_THAT(g_incompleFltsimSections, ElementsAre((bare.parent_path() / "model").string() +
                                                      " [fltsim.0] does not exist"));
}

TEST_F(CfgFiles, AFailedFileGivesItsTitlesBack)
{
    // The second section's model folder name is too long for the file system:
    // its status cannot be asked, and the whole file fails after its first
    // section had taken its title.
    const fs::path failing = root / "failing" / "aircraft.cfg";
    gf_writeAircraft(failing, "A320",
                     {{"Shared title", "atc_parking_codes=DLH"},
                      {"Other title", "atc_parking_codes=DLH", "model=" + std::string(300, 'm')}},
                     CfgEncoding::ansi);
    EXPECT_THROW(lf_searchLiveriesinFile(1, failing), std::exception);
    EXPECT_TRUE(log.contains("exception in lf_procesFltSimSection: "));
    EXPECT_TRUE(log.contains("exception in lf_searchLiveriesinFile " + failing.string() + ": "));

    const fs::path good = root / "good" / "aircraft.cfg";
    // The title is used again on purpose: it gives a record only when the failed file has released
    // it, and the empty report list shows that no duplicate was seen.
    gf_writeAircraft(good, "A320", {{"Shared title", "atc_parking_codes=DLH"}}, CfgEncoding::ansi);
    EXPECT_EQ(read(good).size(), 1u);
    EXPECT_THAT(g_incompleFltsimSections, IsEmpty());
}

TEST_F(CfgFiles, ARegistrationWithoutAirlineLosesNoLivery)
{
    // The data base knows the registration but names no airline for it: the
    // registration counts as not found, and a refused section keeps its title free.
    g_dbaseRegcodes.insert_or_assign("D-ENOA", DbaseRegcode{{"", "C172"}, "", false});
    struct Case {
        const char* type;
        const char* title;
        bool ivao;
        const char* kept;    // airline|title|registration, or "" for none
        const char* report;  // a part of the one report line, or "" for none
    };
    // One registration, four outcomes by type: the light C172 falls back to PVT, the large and the
    // heavy type are refused, and so is the IVAO file. That one passes no type, because its type
    // comes from the folder name IVAO_B738.
    const Case cases[] = {
        {"C172", "Small D-ENOA", false, "PVT|Small D-ENOA|D-ENOA", ""},
        {"B738", "Large D-ENOA", false, "", "has no airline and its regcode is not in my dbase"},
        {"B744", "Heavy D-ENOA", false, "", "has no airline and its regcode is not in my dbase"},
        {"", "Ivao D-ENOA", true, "", "misses airlinecode in title: Ivao D-ENOA, and regcode unknownD-ENOA"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        lf_clearScanReports();
        const fs::path folder = root / ("noairline" + std::to_string(n++));
        const fs::path file = c.ivao ? folder / "IVAO_MTL" / "IVAO_B738" / "aircraft.cfg" : folder / "aircraft.cfg";
        gf_writeAircraft(file, c.type, {{c.title, "atc_id=D-ENOA"}}, CfgEncoding::ansi);
        std::list<LiveryData> records;
        if (c.ivao) {
            records = lf_searchIvaoLiveriesInFile(2, file);
        } else {
            records = read(file);
        }
        std::vector<std::string> seen;
        for (const LiveryData& r : records) seen.push_back(r.airl + "|" + r.title + "|" + r.atcid);
        // An empty text means that nothing is expected, so its first character decides which check
        // runs.
        if (*c.kept)
            EXPECT_THAT(seen, ElementsAre(c.kept));
        else
            EXPECT_THAT(seen, IsEmpty());
        if (*c.report)
            EXPECT_THAT(g_incompleFltsimSections, ElementsAre(HasSubstr(c.report)));
        else
            EXPECT_THAT(g_incompleFltsimSections, IsEmpty());
        const std::lock_guard lock(g_scannedTitlesMutex);
        // The title must be taken exactly when the livery was kept; a refused section that held on
        // to it would block a later file with the same title.
        EXPECT_EQ(g_scannedTitles.contains(c.title), *c.kept != '\0');
    }
    // A record without an airline is never made and never takes its title.
    EXPECT_TRUE(lf_makeLiveryData(1, "", "C172", true, "Nobody's", "").empty());
    const std::lock_guard lock(g_scannedTitlesMutex);
    EXPECT_FALSE(g_scannedTitles.contains("Nobody's"));
}

TEST_F(CfgFiles, IvaoFolderNames)
{
    // The code is the four characters after "IVAO_" in the file's own folder, so "B738w" gives
    // B738. Both kinds of slash and any case of the folder names are accepted. "B7-8" gives
    // nothing, and neither does a path that starts with IVAO_MTL and has no folder before it.
    const std::pair<const char*, const char*> cases[] = {
        {"a/IVAO_MTL/IVAO_B738w/aircraft.cfg", "B738"}, {"a/IVAO_MTL/IVAO_B744F/aircraft.cfg", "B744"},
        {"a/ivao_mtl/IVAO_A320/Aircraft.cfg", "A320"},  {"a\\IVAO_MTL\\IVAO_C172\\aircraft.cfg", "C172"},
        {"a/IVAO_MTL/IVAO_B7-8/aircraft.cfg", ""},      {"IVAO_MTL/IVAO_A320/aircraft.cfg", ""},
        {"a/ivao_x-csl/B738/aircraft.cfg", ""},
    };
    for (const auto& [path, code] : cases) EXPECT_EQ(lf_ivaoModelCode(path), code) << path;
    // An empty code is padded to 16 blanks, the same width as "a320" with its 12 blanks in the
    // model reports.
    EXPECT_THAT(g_invalidAircraftCodes, ::testing::Contains(std::string(16, ' ') + " in a/ivao_x-csl/B738/aircraft.cfg"));
}

TEST_F(CfgFiles, IvaoSectionsTakeTheAirlineFromTheTitle)
{
    const fs::path file = root / "x" / "IVAO_MTL" / "IVAO_B738" / "aircraft.cfg";
    // Each title takes another path. "B738 UAL" names a known airline after the type; "B738XYZ"
    // names an unknown one and is reported; "Other N123AB" has none in the title and gets UAL
    // through its registration; "Plain" has neither and is reported as incomplete.
    gf_writeAircraft(file, "", {{"B738 UAL United"}, {"B738XYZ Nobody"}, {"Other N123AB", "atc_id=N123AB"}, {"Plain"}},
                     CfgEncoding::ansi);
    const std::list<LiveryData> records = lf_searchIvaoLiveriesInFile(2, file);
    std::vector<std::string> seen;
    for (const LiveryData& r : records) seen.push_back(r.airl + "|" + r.type + "|" + r.title);
    EXPECT_THAT(seen, ElementsAre("UAL|B738|B738 UAL United", "UAL|B738|Other N123AB"));
    EXPECT_THAT(g_invalidAirlineCodes, ElementsAre(HasSubstr("XYZ ")));
    EXPECT_THAT(g_incompleFltsimSections, ElementsAre(HasSubstr("misses airlinecode in title: Plain, and no regcode")));
}

} // namespace
