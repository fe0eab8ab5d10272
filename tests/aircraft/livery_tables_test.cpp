// The livery tables from "LiveriesScanned.xml": the tables by airline and type
// and by type, their log lines, the category report with its option switching,
// the generic types, odd files, a file that does not read, and the similar-type
// tables built on top of them.
#include "aircraft/dbase.h"
#include "aircraft/liveries_file.h"
#include "aircraft/livery_tables.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/similar_models.h"
#include "foundation/exceptions.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/program_folders.h"
#include "platform/headless_shell.h"
#include "status/main_window.h"
#include "ui/option_controls.h"

#include "support/dbase_builder.h"
#include "support/livery_tables_builder.h"
#include "support/livery_tree.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <pugixml.hpp>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// Writes the text as it is, without escaping, so it suits only values free of quotes, ampersands
// and angle brackets. The test with odd titles builds its file through pugixml instead. cargo and
// atcid are left out when false or empty.
std::string lf_livElement(const LiveryData& l)
{
    return "<liv airl=\"" + l.airl + "\" type=\"" + l.type + "\"" + (l.cargo ? " cargo=\"true\"" : "") + " title=\"" +
           l.title + "\"" + (l.atcid.empty() ? "" : " atcid=\"" + l.atcid + "\"") + "/>";
}

// The tables and the flag that they are built live as long as the process, so they are cleared
// before and after each test. Otherwise a second test would find its processing skipped and see
// the first one's liveries.
class LiveryTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(log.folder() / "data");
        gf_setDataFolder(log.folder() / "data");
        for (const char* folder : {"input", "output/info", "output/errors"}) fs::create_directories(folder);
        gf_loadStandardDbaseForTest();
        gf_clearLiveryTablesForTest();
        // Processing can switch these options off when a category has no liveries, so both SetUp
        // and TearDown put them back on.
        LIGHT_AIRCRAFT.value = HIGH_PERF_AIRCRAFT.value = HELICOPTERS.value = true;
    }
    void TearDown() override
    {
        gf_clearLiveryTablesForTest();
        gf_clearDbase();
        LIGHT_AIRCRAFT.value = HIGH_PERF_AIRCRAFT.value = HELICOPTERS.value = true;
        gf_setDataFolder({});
    }
    void writeLiveries(const std::vector<LiveryData>& liveries)
    {
        std::string xml = "<liveries>";
        for (const LiveryData& l : liveries) xml += lf_livElement(l);
        gf_writeFile(g_liveriesScannedPath, xml + "</liveries>");
    }
    // Reads the parameter file from disk, to tell a saved option from one changed only in memory.
    // A missing file or parameter gives an empty string, because pugixml passes null nodes
    // through.
    std::string storedValue(const std::string& key) const
    {
        pugi::xml_document doc;
        doc.load_file((log.folder() / "data" / "parameters.xml").c_str());
        return doc.select_node(("//parameter[@name='" + key + "']").c_str()).node().attribute("value").value();
    }

    LogCapture log;
};

TEST_F(LiveryTables, ProcessingBuildsEveryTableOnceAProcess)
{
    // Twelve liveries that between them cover pax and cargo of one type, an airline with cargo
    // only, a generic livery under ZZZ, and types in several categories. "A320 DLH 2" comes before
    // "A320 DLH 1" to show that the tables are sorted.
    writeLiveries({gf_livery("DLH", "A320", "A320 DLH 2", false, "D-ABCD"), gf_livery("DLH", "A320", "A320 DLH 1"),
                   gf_livery("DLH", "A320", "A320 DLH cargo", true), gf_livery("GEC", "B744", "B744 GEC", true),
                   gf_livery("BAW", "A320", "A320 BAW"), gf_livery("PVT", "C172", "C172 private"),
                   gf_livery("ZZZ", "C680", "C680 generic"), gf_livery("PVT", "C680", "C680 a"),
                   gf_livery("PVT", "C680", "C680 b"), gf_livery("BCS", "C680", "C680 c1", true),
                   gf_livery("BCS", "GLF6", "GLF6 c2", true), gf_livery("BCS", "GLF6", "GLF6 c3", true)});
    gf_processScannedLiveries();
    EXPECT_EQ(g_mainWindow.liveryCount.load(), 12);
    // The list read from the file is emptied once the tables are built.
    EXPECT_TRUE(g_liveries.empty());
    EXPECT_TRUE(g_liveriesProcessed);
    // Titles of one airline and type in title order; pax and cargo apart.
    ASSERT_TRUE(g_airlineLiveries.contains("DLH"));
    const auto& dlh = g_airlineLiveries.at("DLH").at("A320");
    // An ASSERT, because the next line reads the first element and must not run on an empty list.
    ASSERT_EQ(dlh.size(), 3u);
    EXPECT_EQ(dlh[0].title, "A320 DLH 1");
    EXPECT_THAT(g_paxAirlineLiveries.at("DLH").at("A320"), ElementsAre("A320 DLH 1", "A320 DLH 2"));
    EXPECT_THAT(g_cargoAirlineLiveries.at("DLH").at("A320"), ElementsAre("A320 DLH cargo"));
    EXPECT_FALSE(g_paxAirlineLiveries.contains("GEC")) << "an airline of cargo liveries only";
    // The table by type joins the airlines and sorts by title alone; the cargo livery of DLH is
    // not in it.
    EXPECT_THAT(g_paxModelLiveries.at("A320"), ElementsAre("A320 BAW", "A320 DLH 1", "A320 DLH 2"));
    EXPECT_EQ(g_regcodeTitles.at("D-ABCD"), "A320 DLH 2");
    EXPECT_EQ(g_regcodeTitles.at("D-ABCD").data(), lf_findLiveryTitle("A320 DLH 2").data()) << "a view, not a copy";
    // The lookup wants the whole title: the beginning of a stored one finds nothing.
    EXPECT_TRUE(lf_findLiveryTitle("A320 DLH").empty());
    EXPECT_THAT(gf_liveryAirlineCodes(), UnorderedElementsAre("DLH", "GEC", "BAW", "PVT", "ZZZ", "BCS"));
    EXPECT_TRUE(gf_airlineHasModel("PVT", "C680"));
    EXPECT_FALSE(gf_airlineHasModel("PVT", "A320"));
    // B744 has a cargo livery only, and that is enough to count as having one.
    EXPECT_TRUE(gf_modelHasLivery("B744"));
    EXPECT_FALSE(gf_modelHasLivery("B748"));
    // GLF6 is listed although both its liveries are cargo, and C680 appears once in spite of its
    // four.
    EXPECT_THAT(g_buzjetLiveryModels, ElementsAre("C680", "GLF6"));
    EXPECT_THAT(g_lightLiveryModels, ElementsAre("C172"));
    // Pax types are A320, C172 and C680; cargo types are A320, B744, C680 and GLF6. Large has the
    // three pax A320s and one cargo, and the business jets have three C680 pax and three cargo.
    // With one Light and one Heavy that makes twelve.
    for (const char* line : {"12 liveries read from output/LiveriesScanned.xml", "1 registration codes",
                             "6 airlines, 3 pax aircraft models and 4 cargo aircraft models",
                             "1 model have a generic livery", "  C680", "Category Light: 1 pax liverie",
                             "Category Buzjets: 3 pax liveries and 3 cargo liveries", "  C680,GLF6",
                             "Category Large: 3 pax liveries and 1 cargo liverie", "Category Heavy: 0 pax liveries and 1 cargo liverie",
                             "Category HighPerf: No livery found", "Category Rotorcraft: No livery found"})
        EXPECT_TRUE(log.contains(line)) << line;

    // A restart keeps the tables and does not read the file again.
    fs::remove(g_liveriesScannedPath);
    // With the file gone, a second read would throw. The left-over livery must be dropped without
    // reaching the tables.
    g_liveries = {gf_livery("UAL", "B738", "left over")};
    gf_processScannedLiveries();
    EXPECT_TRUE(log.contains("Processing scanned liveries skipped; already done in previous start-up"));
    EXPECT_TRUE(g_liveries.empty());
    EXPECT_FALSE(g_airlineLiveries.contains("UAL"));

    gf_clearLiveryTables();
    // The flag goes down together with the tables; if it stayed up, the next processing would be
    // skipped and the tables would remain empty.
    EXPECT_FALSE(g_liveriesProcessed);
    EXPECT_TRUE(g_airlineLiveries.empty() && g_paxModelLiveries.empty() && g_regcodeTitles.empty());
    EXPECT_TRUE(g_buzjetLiveryModels.empty());
}

TEST_F(LiveryTables, AFileThatDoesNotReadBuildsNothing)
{
    // Cut off inside an attribute, so the parser rejects the file before a livery is taken from
    // it.
    gf_writeFile(g_liveriesScannedPath, "<liveries><liv airl=\"DLH\" type=\"A3");
    try {
        gf_processScannedLiveries();
        ADD_FAILURE();
    } catch (const vtl::UserErrorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("51"));
    }
    // The flag is still down after the failure, so a later attempt is not skipped as already done.
    EXPECT_FALSE(g_liveriesProcessed);
    EXPECT_TRUE(g_airlineLiveries.empty());
    EXPECT_TRUE(g_liveries.empty());
}

TEST_F(LiveryTables, OddFilesStillBuildTables)
{
    // An empty airline, an empty type, one title used by two airlines, and a title with accents
    // and XML special characters. None of these may stop the tables from being built.
    std::vector<LiveryData> odd = {gf_livery("", "A320", "no airline"), gf_livery("DLH", "", "no type"),
                                   gf_livery("DLH", "A320", "shared"), gf_livery("BAW", "A320", "shared"),
                                   gf_livery("BAW", "A320", "\xC3\xA9t\xC3\xA9 & <odd> \"bytes\"")};
    for (int i = 0; i < 3000; ++i) odd.push_back(gf_livery("UAL", "B738", "many " + std::to_string(i)));
    pugi::xml_document doc;
    pugi::xml_node liveries = doc.append_child("liveries");
    // pugixml escapes the special characters in the titles, which plain text joining would not do.
    for (const LiveryData& l : odd) lf_appendLiveryElement(liveries, l);
    ASSERT_TRUE(doc.save_file(g_liveriesScannedPath.c_str()));
    gf_processScannedLiveries();
    EXPECT_TRUE(g_liveriesProcessed);
    EXPECT_EQ(g_paxModelLiveries.at("B738").size(), 3000u);
    // An empty airline or type is kept as a key like any other.
    EXPECT_EQ(g_paxAirlineLiveries.at("").at("A320").size(), 1u);
    EXPECT_EQ(g_paxModelLiveries.at("").size(), 1u);
    // One title under two airlines: each airline has it; the lookup gives the first stored.
    EXPECT_EQ(lf_findLiveryTitle("shared"), "shared");
    // Four pax A320s: the one without an airline, "shared" once for each of its two airlines, and
    // the accented one.
    EXPECT_EQ(g_paxModelLiveries.at("A320").size(), 4u);
    EXPECT_EQ(lf_findLiveryTitle("\xC3\xA9t\xC3\xA9 & <odd> \"bytes\""), "\xC3\xA9t\xC3\xA9 & <odd> \"bytes\"");
    EXPECT_TRUE(log.contains("No generic liveries"));
}

TEST_F(LiveryTables, CategoryWithoutLiveriesSwitchesItsOptionOffAndSavesIt)
{
    gf_loadParameters();
    shell::HeadlessShell& window = shell::gf_useHeadlessShell();
    gf_createControls(window, {});
    // Set after the parameters are loaded, so the test starts from these values whatever was
    // loaded. One option is on and one off, and neither category will have a livery.
    HELICOPTERS.value = true;
    HIGH_PERF_AIRCRAFT.value = false;
    writeLiveries({gf_livery("DLH", "A320", "A320 DLH"), gf_livery("PVT", "C172", "C172 private")});
    gf_processScannedLiveries();
    EXPECT_FALSE(window.isEnabled(HELICOPTERS.controlId));
    EXPECT_FALSE(window.isChecked(HELICOPTERS.controlId));
    // The control is disabled although the option was off already; only the log line about
    // switching off is left out in that case.
    EXPECT_FALSE(window.isEnabled(HIGH_PERF_AIRCRAFT.controlId));
    EXPECT_TRUE(window.isEnabled(LIGHT_AIRCRAFT.controlId));
    window.reset();
    EXPECT_FALSE(HELICOPTERS.value);
    // The change has reached the parameter file and not just the option in memory.
    EXPECT_EQ(storedValue("HELICOPTERS"), "false");
    EXPECT_TRUE(log.contains("HELICOPTERS temporary switched off because you do not have Helicopters installed"));
    EXPECT_FALSE(HIGH_PERF_AIRCRAFT.value);
    EXPECT_TRUE(log.contains("Category HighPerf: No livery found"));
    EXPECT_FALSE(log.contains("HIGH_PERF_AIRCRAFT temporary switched off")) << "it was off already";
    EXPECT_TRUE(LIGHT_AIRCRAFT.value) << "light liveries exist";
}

TEST_F(LiveryTables, GenericTypesAreLoggedTwentyToALine)
{
    // Exactly one full line, and one type more than that.
    for (const int count : {20, 21}) {
        SCOPED_TRACE(count);
        std::list<LiveryData> liveries;
        std::vector<std::string> codes;
        for (int i = 0; i < count; ++i) {
            // Starting at 100 keeps all codes at three digits, so their text order is the same as
            // their number order.
            codes.push_back("G" + std::to_string(100 + i));
            liveries.push_back(gf_livery("ZZZ", codes.back(), "generic " + codes.back()));
        }
        gf_buildLiveryTablesForTest({liveries});
        // Taken after the build, so that lines logged by it, or by the round before, are not
        // compared.
        const std::size_t before = log.lines().size();
        lf_reportGenericLiveries();
        const std::vector<std::string> all = log.lines();
        const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        std::string first = "  ";
        // Twenty codes with a comma between them and none after the last, G119.
        for (int i = 0; i < 20; ++i) first += codes[static_cast<std::size_t>(i)] + (i < 19 ? "," : "");
        std::vector<std::string> expected = {fmt::format("{} models have a generic livery", count), first};
        // The 21st code, 100 + 20, goes on a line of its own. With 20 there must be no second
        // line, not even an empty one.
        if (count == 21) expected.push_back("  G120");
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(LiveryTables, SimilarTypesAreTheGroupMembersWithLiveries)
{
    // One group without any liveries, one with liveries for two of its three types, and one with
    // liveries for a single type.
    g_similarModels = {{"A320", "A321"}, {"B744", "B748", "B77W"}, {"C172", "PA28", "DR40"}};
    gf_buildLiveryTablesForTest({{gf_livery("DLH", "B77W", "B77W DLH"), gf_livery("UAE", "B744", "B744 UAE"),
                                  gf_livery("PVT", "DR40", "DR40 private")}});
    // B748 has no livery itself but still gets an entry, which is what makes the table useful. A
    // type is never listed as similar to itself, so B744 gets B77W alone.
    EXPECT_THAT(g_similarLiveryModels.at("B748"), ElementsAre("B744", "B77W"));
    EXPECT_THAT(g_similarLiveryModels.at("B744"), ElementsAre("B77W"));
    EXPECT_THAT(g_similarLiveryModels.at("C172"), ElementsAre("DR40"));
    EXPECT_FALSE(g_similarLiveryModels.contains("DR40")) << "none of its companions has liveries";
    EXPECT_FALSE(g_similarLiveryModels.contains("A320"));
    // The airline's own liveries narrow the choice: DLH has no B744 but does have B77W from the
    // same group. BAW, below, has no liveries and gets nothing.
    EXPECT_THAT(gf_airlineSimilarModels({"DLH", "B744"}), ElementsAre("B77W"));
    EXPECT_TRUE(gf_airlineSimilarModels({"DLH", "B77W"}).empty()) << "the airline has the type itself";
    EXPECT_TRUE(gf_airlineSimilarModels({"BAW", "B744"}).empty());
    // The five are B744, B748, B77W, C172 and PA28. A320 and A321 have no companion with liveries,
    // and neither does DR40.
    EXPECT_TRUE(log.contains("5 similar model definitions"));
    // Outside every group: one type of the category that has liveries, or nothing.
    EXPECT_THAT(gf_similarModels("PA28"), ElementsAre("DR40"));
    EXPECT_TRUE(gf_similarModels("DR41").empty()) << "a type the data base does not know has no category";
    EXPECT_TRUE(gf_similarModels("A388").empty());

    // A rebuild after a rescan starts afresh.
    gf_buildLiveryTablesForTest({{gf_livery("DLH", "B744", "B744 DLH")}});
    EXPECT_FALSE(g_similarLiveryModels.contains("C172"));
    // B744 of DLH is now the only livery, so it serves for B748, while a request for B744 itself
    // needs no substitute.
    EXPECT_THAT(gf_airlineSimilarModels({"DLH", "B748"}), ElementsAre("B744"));
    EXPECT_TRUE(gf_airlineSimilarModels({"DLH", "B744"}).empty());
}

} // namespace
