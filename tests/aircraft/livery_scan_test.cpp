// The livery scan over fixture trees: manual and automatic mode with the
// livery file, the reports and the log summary; the livery file's round trip
// and its errors; a scan cut short by an exit request and one that finds
// nothing; the bound on running tasks; and the order of the registration sources.
#include "aircraft/addon_packages.h"
#include "aircraft/cfg_reader.h"
#include "aircraft/dbase.h"
#include "aircraft/liveries_file.h"
#include "aircraft/livery_scan.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/scan_reports.h"
#include "foundation/exceptions.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/program_folders.h"
#include "foundation/run_state.h"
#include "foundation/workers.h"
#include "status/main_window.h"
#include "support/wait_for.h"

#include "support/dbase_builder.h"
#include "support/livery_tree.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <semaphore>
#include <thread>

#include <fmt/format.h>

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The read and write functions work on the global g_liveries, so TearDown empties it to keep one
// test's liveries out of the next. SetUp makes the "output" folder, which is relative to the
// current directory.
class LiveryFile : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories("output"); }
    void TearDown() override { g_liveries.clear(); }
    LogCapture log;
};

TEST_F(LiveryFile, RoundTripInLiveryOrder)
{
    // The list already stands in livery order: airline, then type, then title, with "Zeta" before
    // "alpha" because capitals sort before small letters. One livery has a registration and one is
    // cargo, so both optional attributes get written.
    g_liveries = {LiveryData("AAL", "B738", "Zeta", "N1", 1, false), LiveryData("AAL", "B738", "alpha", "", 2, true),
                  LiveryData("AAL", "B739", "a", "", 3, false)};
    // Copied before the call, so that the comparison after reading does not depend on what writing
    // does to g_liveries.
    const std::list<LiveryData> written = g_liveries;
    ASSERT_TRUE(lf_writeLiveriesScanned());
    EXPECT_TRUE(log.contains("3 liveries in " + g_liveriesScannedPath.string()));
    const std::vector<std::string> lines = readLines(g_liveriesScannedPath);
    // The whole line is compared, which fixes the attribute order and shows that cargo is left out
    // when false, just as atcid is left out when empty in the next check.
    EXPECT_THAT(lines, Contains("\t<liv airl=\"AAL\" type=\"B738\" title=\"Zeta\" atcid=\"N1\" />"));
    EXPECT_THAT(lines, Contains("\t<liv airl=\"AAL\" type=\"B738\" cargo=\"true\" title=\"alpha\" />"));
    g_liveries.clear();
    lf_readLiveriesScanned();
    // The written liveries have priorities 1, 2 and 3 and those read back have 0, so this equality
    // can hold only while comparing two LiveryData leaves the priority out. The priority is not
    // kept in the file.
    EXPECT_EQ(g_liveries, written);
    for (const LiveryData& livery : g_liveries) EXPECT_EQ(livery.priority, 0);
    EXPECT_TRUE(log.contains("3 liveries read from " + g_liveriesScannedPath.string()));
}

TEST_F(LiveryFile, BrokenFilesAreTheirErrors)
{
    // Each text breaks at a different stage: XML that ends inside a tag, a liveries element that
    // is not the root, and an element name in the wrong case. The number is the error code that
    // must appear in the message.
    const std::pair<const char*, int> cases[] = {
        {"<liveries><liv airl=\"A\"", 51},
        {"<other><liveries><liv airl=\"AAL\" /></liveries></other>", 52},
        {"<liveries><LIV airl=\"AAL\" /></liveries>", 533},
    };
    for (const auto& [text, code] : cases) {
        gf_writeFile(g_liveriesScannedPath, text);
        try {
            lf_readLiveriesScanned();
            ADD_FAILURE() << text;
        } catch (const vtl::UserErrorException& e) {
            EXPECT_THAT(e.what(), HasSubstr(std::to_string(code))) << text;
        }
        // A failed read must leave no liveries behind, or a caller that catches the error would go
        // on with a partial list.
        EXPECT_TRUE(g_liveries.empty());
    }
    // A missing file is an error as well, not an empty list.
    fs::remove(g_liveriesScannedPath);
    EXPECT_THROW(lf_readLiveriesScanned(), vtl::UserErrorException);
    // Out of order, other elements skipped, cargo spellings.
    gf_writeFile(g_liveriesScannedPath, "<liveries><liv airl=\"UAL\" type=\"B738\" title=\"b\" cargo=\"yes\"/><x/>"
                                        "<liv airl=\"DLH\" type=\"A320\" title=\"a\" cargo=\"no\"/></liveries>");
    lf_readLiveriesScanned();
    // UAL comes first in the file but DLH first in the list, so the reader puts the liveries in
    // order itself and does not rely on the file. "yes" reads as cargo and "no" as not cargo.
    EXPECT_THAT(g_liveries, ElementsAre(LiveryData("DLH", "A320", "a", "", 0, false),
                                        LiveryData("UAL", "B738", "b", "", 0, true)));
}

TEST(ScanReports, CorrectionsFromTheRegistrationTable)
{
    LogCapture log;
    gf_loadStandardDbaseForTest();
    // D-ABTK: GEC B744 cargo; its entry without a type must not blank the type.
    g_dbaseRegcodes["DNOTYP"] = {{"", ""}, "", false};
    // The 90-character title shows that the correction lines carry a title at full length, neither
    // cut nor padded.
    LiveryData livery("DLH", "A320", std::string(90, 't'), "DABTK", 1, false);
    lf_applyDbaseCorrections(livery);
    EXPECT_EQ(livery, LiveryData("GEC", "B744", std::string(90, 't'), "DABTK", 1, true));
    // One correction gives up to three lines, in the fixed order cargo, airline, type, each with
    // the old and the new value. All three differ here: false to true, DLH to GEC, A320 to B744.
    EXPECT_THAT(g_dbaseCorrections, ElementsAre(std::string(90, 't') + " DABTK cargo false => true",
                                                std::string(90, 't') + " DABTK airl DLH => GEC",
                                                std::string(90, 't') + " DABTK model A320 => B744"));
    // The entry for DNOTYP has an empty airline and type and the same cargo flag as the livery.
    // Empty fields count as not known, so DLH and A320 stay.
    LiveryData untouched("DLH", "A320", "t", "DNOTYP", 1, false);
    lf_applyDbaseCorrections(untouched);
    EXPECT_EQ(untouched, LiveryData("DLH", "A320", "t", "DNOTYP", 1, false));
    // There is no fixture here, so the test clears the global reports and data base itself. The
    // checks above are EXPECTs, which carry on after a failure and so still reach these lines.
    lf_clearScanReports();
    gf_clearDbase();
}

// Runs whole scans over a small tree of aircraft folders below the log capture's folder. The scan
// is steered by global options, so SetUp gives each one a known value and TearDown puts them back
// for the other tests in the process.
class LiveryScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(log.folder() / "data");
        gf_setDataFolder(log.folder() / "data");
        for (const char* folder : {"input", "output/info", "output/errors"}) fs::create_directories(folder);
        ::setenv("VNTR_APPDATA", (log.folder() / "appdata").c_str(), 1);
        gf_loadStandardDbaseForTest();
        // A fixed limit of 2 makes the task counts in the tests below independent of the machine's
        // number of cores.
        g_workerLimit = 2;
        // A completed scan switches this option off, so it has to be set again for each test.
        SCAN_LIVERIES.value = true;
        LIG_AUTOMATIC.value = false;
        LIG_PRIORITIZE.value = false;
        // With all ten folders blank, a test scans only those it sets itself.
        for (auto* folder : lfolders()) folder->setValue("");
        writeTree();
    }
    void TearDown() override
    {
        for (auto* folder : lfolders()) folder->setValue("");
        LIG_AUTOMATIC.value = true;
        LIG_PRIORITIZE.value = false;
        SCAN_LIVERIES.value = true;
        // One test raises the exit flag. Left set, it would cut short the scans of the tests that
        // follow.
        g_exiting = false;
        g_workerLimit = gf_hardwareThreads();
        gf_setDataFolder({});
        ::unsetenv("VNTR_APPDATA");
        lf_clearScanReports();
        g_liveries.clear();
        gf_clearDbase();
    }
    // Pointers to the ten folder parameters, so that SetUp and TearDown can reset them in one
    // loop. A folder parameter missing from this list would keep its value from test to test.
    static std::vector<Parameter<std::string>*> lfolders()
    {
        return {&lfolder0, &lfolder1, &lfolder2, &lfolder3, &lfolder4,
                &lfolder5, &lfolder6, &lfolder7, &lfolder8, &lfolder9};
    }
    // Builds three roots: "one" and "two" for most tests, and "three" for the priority test alone.
    // The files differ in encoding and in the case of their names, and some must be passed over by
    // the scan.
    void writeTree()
    {
        gf_writeAircraft(one / "A320" / "aircraft.cfg", "A320",
                         {{"A320 DLH", "atc_parking_codes=DLH", "atc_id=D-ABCD"}, {"A320 BAW", "atc_parking_codes=BAW"}},
                         CfgEncoding::utf16le);
        // This folder name is one the scan does not enter, so the title "Not read" must never turn
        // up in a result.
        gf_writeAircraft(one / "airport_things" / "aircraft.cfg", "A320", {{"Not read", "atc_parking_codes=DLH"}},
                         CfgEncoding::ansi);
        // The file name is in capitals in part, and its second section repeats the title "A320
        // DLH" from "one". When both roots are scanned, that section is the duplicate that gets
        // reported.
        gf_writeAircraft(two / "B738" / "SIM.cfg", "B738",
                         {{"B738 UAL", "atc_parking_codes=UAL"}, {"A320 DLH", "atc_parking_codes=DLH"}},
                         CfgEncoding::utf8Bom);
        // A backup beside a real file: the name only begins like aircraft.cfg, so it must not be
        // read.
        gf_writeAircraft(two / "B738" / "aircraft.cfg.bak", "B738", {{"Backup", "atc_parking_codes=UAL"}},
                         CfgEncoding::ansi);
        gf_writeAircraft(three / "A320" / "aircraft.cfg", "A320", {{"A320 DLH far", "atc_parking_codes=DLH"}},
                         CfgEncoding::ansi);
    }
    // Reads the titles back from the file the scan wrote, so the tests check the stored result and
    // not what is left in memory. They come in livery order, and g_liveries is emptied again
    // afterwards.
    std::vector<std::string> scannedTitles()
    {
        lf_readLiveriesScanned();
        std::vector<std::string> titles;
        for (const LiveryData& livery : g_liveries) titles.push_back(livery.title);
        g_liveries.clear();
        return titles;
    }

    LogCapture log;
    // Members are initialised in the order of their declaration, so log must stay above these
    // paths, which call log.folder().
    fs::path one = log.folder() / "one", two = log.folder() / "two", three = log.folder() / "three";
};

TEST_F(LiveryScan, ManualModeWritesTheLiveriesReportsAndSummary)
{
    lfolder0.setValue(one.string());
    // The missing folder stands between two good ones, to show that the scan logs it and goes on
    // to the next.
    lfolder1.setValue((log.folder() / "missing").string());
    lfolder2.setValue(two.string());
    // A report left from an earlier scan. This scan has nothing to put in it, so the file must be
    // gone afterwards and not pass for a new result.
    gf_writeFile("output/errors/Fixes.txt", "old report");
    gf_scanLiveries();
    // The two roots hold four sections that can be read, two in each. The second "A320 DLH" is
    // refused as a duplicate, which leaves 2 from "one", 1 from "two" and 3 in total.
    EXPECT_THAT(scannedTitles(), ElementsAre("A320 BAW", "A320 DLH", "B738 UAL"));
    EXPECT_TRUE(log.contains("++++++++++++++++++++++++ liveries scan manual starts"));
    EXPECT_TRUE(log.contains("2 liveries found in " + one.string()));
    EXPECT_TRUE(log.contains(log.folder().string() + "/missing does not exist, skipped!"));
    EXPECT_TRUE(log.contains("1 liverie found in " + two.string()));
    EXPECT_TRUE(log.contains("3 in total"));
    EXPECT_TRUE(log.contains("1 incomplete [fltsim.x] sections, see output/errors/IncompleFltsimSections.txt"));
    EXPECT_THAT(readLines("output/errors/IncompleFltsimSections.txt"),
                ElementsAre(HasSubstr("title \"A320 DLH\" already exists")));
    EXPECT_FALSE(fs::exists("output/errors/Fixes.txt"));
    // A completed scan withdraws the request for one, and the set of titles used to find
    // duplicates is emptied, so that a later scan does not take its own titles for repeats.
    EXPECT_FALSE(SCAN_LIVERIES.value);
    EXPECT_TRUE(g_scannedTitles.empty());
}

TEST_F(LiveryScan, PrioritiesKeepTheNearestFolderOfAnAirlineAndType)
{
    LIG_PRIORITIZE.value = true;
    // Both folders have an A320 of DLH under different titles, so it is the priority and not the
    // duplicate check that drops the farther one. BAW is found only in "one" and stays.
    lfolder0.setValue(one.string());
    lfolder1.setValue(three.string());
    gf_scanLiveries();
    EXPECT_THAT(scannedTitles(), ElementsAre("A320 BAW", "A320 DLH"));  // "A320 DLH far" is DLH A320 of priority 2
}

TEST_F(LiveryScan, AutomaticModeReadsThePackagesOfTheSimulator)
{
    LIG_AUTOMATIC.value = true;
    const fs::path package = log.folder() / "package";
    // The simulator's package list is written below the VNTR_APPDATA folder set in SetUp. The keys
    // vary in case, and the second package is inactive, so just one package may be counted.
    gf_writeCfgFile(log.folder() / "appdata" / "Lockheed Martin" / "Prepar3D v5" / "add-ons.cfg",
                    {"[Package.0]", "PATH=" + package.string(), "ACTIVE=true", "Required=true", "[Package.1]",
                     "Path=" + (log.folder() / "inactive").string(), "Active=false"},
                    CfgEncoding::utf16le);
    gf_writeCfgFile(package / "add-on.xml",
                    {"<SimBase.Document>", "<AddOn.Component>", "<Category>SimObjects</Category>", "<Path>aircraft</Path>",
                     "</AddOn.Component>", "</SimBase.Document>"},
                    CfgEncoding::ansi);
    // The tree moves to the "aircraft" folder that add-on.xml names relative to its package. "A320
    // DLH" is accepted this time, because "one" is not scanned and the title is no repeat.
    fs::rename(two, package / "aircraft");
    gf_scanLiveries();
    EXPECT_THAT(scannedTitles(), ElementsAre("A320 DLH", "B738 UAL"));
    EXPECT_TRUE(log.contains("path found:" + package.string()));
    EXPECT_TRUE(log.contains("1 AI add-on package found"));
}

TEST_F(LiveryScan, NothingFoundKeepsThePreviousLiveryFile)
{
    gf_writeFile(g_liveriesScannedPath, "previous");
    // With every folder blank the scan fails before it looks at a disk folder. The second attempt
    // below has a folder, but one without aircraft, and fails with another message.
    EXPECT_THROW(gf_scanLiveries(), vtl::UserErrorException);  // 48: no folder set
    fs::create_directories(log.folder() / "empty");
    lfolder0.setValue((log.folder() / "empty").string());
    try {
        gf_scanLiveries();
        ADD_FAILURE();
    } catch (const vtl::UserErrorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("no liveries found"));
    }
    // Neither failure may overwrite the last good livery file, and the option stays on, so the
    // scan is still asked for.
    EXPECT_EQ(readLines(g_liveriesScannedPath), std::vector<std::string>{"previous"});
    EXPECT_EQ(g_mainWindow.liveryCount.load(), 0);
    EXPECT_TRUE(SCAN_LIVERIES.value);
}

TEST_F(LiveryScan, ExitRequestLeavesTheScanAskedFor)
{
    gf_writeFile(g_liveriesScannedPath, "previous");
    // This folder does hold liveries, so the unchanged file below is due to the exit request and
    // not to an empty result. Unlike an empty scan, an interrupted one returns without an
    // exception.
    lfolder0.setValue(one.string());
    g_exiting = true;
    gf_scanLiveries();
    EXPECT_TRUE(SCAN_LIVERIES.value);
    EXPECT_EQ(readLines(g_liveriesScannedPath), std::vector<std::string>{"previous"});
    EXPECT_FALSE(log.contains("liveries scan ends"));
}

// The file tasks wait at a gate that the test opens one task at a time, and
// only once as many tasks as the limit are inside: a scan that started more
// at once would be seen with more inside.
TEST_F(LiveryScan, NeverMoreTasksThanTheLimit)
{
    constexpr int kMany = 24;
    for (int i = 0; i < kMany; ++i)
        gf_writeAircraft(one / ("many" + std::to_string(i)) / "aircraft.cfg", "A320",
                         {{"Many " + std::to_string(i), "atc_parking_codes=DLH"}}, CfgEncoding::ansi);
    constexpr int kTasks = kMany + 1;  // and one/A320; nothing below one/airport_things is read
    // Counts the tasks waiting at the gate now and the highest number seen at one time.
    std::atomic<int> inside{0}, most{0};
    std::counting_semaphore<kTasks> gate(0);
    const LiveryFileTask standard = gf_setLiveryFileTask(
        [&](int priority, const fs::path& file, bool ivao, const FolderEntries& entries) {
            const int now = ++inside;
            // Raises the maximum without a lock. When another task changes it first, the exchange
            // fails and loads the new value into prev, and the loop ends once that value is no
            // smaller than now.
            for (int prev = most.load(); now > prev && !most.compare_exchange_weak(prev, now);) {
            }
            gate.acquire();
            --inside;
            return standard(priority, file, ivao, entries);  // set before any file is read
        });
    lfolder0.setValue(one.string());
    // The scan needs its own thread, because it cannot finish until this one opens the gate.
    std::thread scan([] { gf_scanLiveries(); });
    for (int k = 0; k < kTasks; ++k) {
        // Near the end fewer tasks remain than the limit: for k = 23 two are expected, for k = 24
        // only one. This is an EXPECT because an ASSERT would leave the test with the scan thread
        // unjoined, which ends the program.
        EXPECT_TRUE(waitFor([&] { return inside.load() >= std::min(g_workerLimit, kTasks - k); })) << k;
        gate.release();
    }
    scan.join();
    // The replacement task refers to local variables of this test, so it must be taken out before
    // they go, and only after the scan has been joined.
    gf_setLiveryFileTask(standard);
    // Equality checks both sides: never more than 2 tasks at the gate, and 2 really were there
    // together.
    EXPECT_EQ(most.load(), g_workerLimit);
    // 24 titles from the added folders and 2 from one/A320.
    EXPECT_EQ(scannedTitles().size(), 26u);
}

// The first file of the walk takes long: it holds up neither the other files
// nor the walk, and its liveries are still taken.
TEST_F(LiveryScan, ASlowFileDoesNotHoldUpTheOthers)
{
    constexpr int kMany = 12;
    for (int i = 0; i < kMany; ++i)
        gf_writeAircraft(one / ("many" + std::to_string(i)) / "aircraft.cfg", "A320",
                         {{"Many " + std::to_string(i), "atc_parking_codes=DLH"}}, CfgEncoding::ansi);
    std::atomic<bool> first{true};
    std::atomic<int> others{0};
    std::binary_semaphore gate(0);
    const LiveryFileTask standard = gf_setLiveryFileTask(
        [&](int priority, const fs::path& file, bool ivao, const FolderEntries& entries) {
            // The exchange returns true to exactly one caller, so one task waits at the gate and
            // the others only count themselves, whichever thread they run on.
            if (first.exchange(false))
                gate.acquire();
            else
                ++others;
            return standard(priority, file, ivao, entries);  // set before any file is read
        });
    lfolder0.setValue(one.string());
    std::thread scan([] { gf_scanLiveries(); });
    // The gate is still closed here, so all 12 others must get through on the one worker that is
    // left of the limit of 2.
    EXPECT_TRUE(waitFor([&] { return others.load() == kMany; }));  // 13 files: the first, and 12 others
    gate.release();
    scan.join();
    gf_setLiveryFileTask(standard);
    // 12 added titles and the 2 of one/A320. The slow file's liveries are among the 14, so the
    // scan waited for it before writing and counting.
    EXPECT_EQ(scannedTitles().size(), kMany + 2u);
    EXPECT_TRUE(log.contains(fmt::format("{} liveries found in {}", kMany + 2, one.string())));
}

// Stands in for the livery lookup. The view points into the vector and not at the argument, so it
// stays valid as long as the vector is unchanged, even if the title passed in was a temporary. An
// unknown title gives an empty view.
std::string_view lf_titleOf(const std::vector<std::string>& titles, const std::string& title)
{
    for (const std::string& t : titles) {
        if (t == title) return t;
    }
    return {};
}

TEST(RegcodeMerge, LaterSourcesWinExceptAmongInlineRegistrations)
{
    LogCapture log;
    fs::create_directories("output/errors");
    fs::create_directories("output/info");
    const std::vector<std::string> titles = {"A", "B", "C", "D"};
    const LiveryTitleLookup find = [&](const std::string& title) { return lf_titleOf(titles, title); };
    // Two liveries claim D-AAAA. Among registrations from the liveries themselves the first keeps
    // it, and the second goes to the report file.
    g_liveries = {LiveryData("DLH", "A320", "A", "D-AAAA", 0, false), LiveryData("DLH", "A320", "D", "D-AAAA", 0, false)};
    lf_collectInlineRegcodes(find);
    EXPECT_EQ(g_regcodeTitles.at("D-AAAA"), "A");
    EXPECT_THAT(readLines(g_inlineRegcodesPath), ElementsAre("D-AAAA \"D\" => already in use by \"A\""));

    g_regcodeReportLines.clear();
    // B takes D-AAAA from A and adds D-BBBB: one replaced, one new. "Unknown" is no installed
    // title, so D-CCCC is neither stored nor counted, and the title does not become special.
    lf_mergeRegcodes({{"B", {"D-AAAA", "D-BBBB"}, true}, {"Unknown", {"D-CCCC"}, true}}, find);
    EXPECT_EQ(g_regcodeTitles.at("D-AAAA"), "B");
    EXPECT_FALSE(g_regcodeTitles.contains("D-CCCC"));
    lf_mergeRegcodes({{"C", {"D-AAAA"}, false}}, find);
    EXPECT_EQ(g_regcodeTitles.at("D-AAAA"), "C");
    // B stays special after losing D-AAAA to C, and C, merged with the flag false, is not added.
    EXPECT_THAT(g_specialLiveryTitles, ElementsAre("B"));
    EXPECT_THAT(g_regcodeReportLines,
                ElementsAre("   regcode D-AAAA for \"B\", instead of the same for \"A\"",
                            "1 new regcode added, 1 regcode replaced, 1 regcode defined as special",
                            "   regcode D-AAAA for \"C\", instead of the same for \"B\"",
                            "0 new regcodes added, 1 regcode replaced"));
    // The lookup hands out views into the local titles, so the global tables are emptied before
    // that vector goes.
    g_regcodeTitles.clear();
    g_specialLiveryTitles.clear();
    g_regcodeReportLines.clear();
    g_liveries.clear();
}

TEST(AddOnPackages, SectionHeadersAndPathLines)
{
    // Case and surrounding blanks do not matter, but the name must be followed by a dot and a
    // number: "[Packages]" fails, and so does a path that merely contains the word.
    EXPECT_TRUE(lf_isSectionHeader(" [package.12] ", "Package"));
    EXPECT_TRUE(lf_isSectionHeader("[ENTRY.0]", "Entry"));
    EXPECT_FALSE(lf_isSectionHeader("Path=D:\\My Packages\\X", "Package"));
    EXPECT_FALSE(lf_isSectionHeader("[Packages]", "Package"));
    LogCapture log;
    // The base for relative paths: "SimObjects\AI Traffic" becomes a full path below this folder.
    SIM_INSTALL_PATH.setValue("D:\\P3D v5");
    std::vector<std::string> folders;
    for (const char* line : {"Path=SimObjects\\Airplanes", "Path=SimObjects\\AI Traffic", "Path=E:\\AI\\Aircraft",
                             "Path=E:\\AI\\SimObjects\\Airplanes", "Title=Flight Path Demo", "Path", "Path=",
                             "PATH = \t "})
        lf_takeSimObjectsPath(line, folders);
    // Two of the eight lines give a folder. SimObjects\Airplanes is left out, relative or
    // absolute; "Title=" is another key although its value contains "Path"; and the last three
    // name no folder.
    EXPECT_THAT(folders, ElementsAre("D:\\P3D v5\\SimObjects\\AI Traffic", "E:\\AI\\Aircraft"));
    SIM_INSTALL_PATH.setValue("");
}

// A Path line without a folder names none: never the program's own folder.
TEST(AddOnPackages, EmptyPathLinesNameNoFolder)
{
    LogCapture log;
    std::vector<std::string> packages;
    for (const char* line : {"Path=", "PATH =  ", "Path=E:\\Packages\\One"}) lf_takePackagePath(line, packages);
    EXPECT_THAT(packages, ElementsAre("E:\\Packages\\One"));
}

// A package folder the system cannot look into is passed over with a log line.
TEST(AddOnPackages, APackageFolderThatCannotBeReadIsPassedOver)
{
    LogCapture log;
    // A name of 300 characters is over the usual limit of 255, so the system reports an error and
    // not simply that the file is absent.
    const std::string tooLong = (log.folder() / std::string(300, 'p')).string();
    std::vector<std::string> folders;
    EXPECT_NO_THROW(lf_exploreAddOnXml(folders, tooLong));
    EXPECT_TRUE(folders.empty());
    EXPECT_TRUE(log.contains("add-on.xml cannot be read: File name too long"));
}

} // namespace
