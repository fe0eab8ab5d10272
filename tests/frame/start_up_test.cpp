// The start-up thread against recorded services: the program-folder check, the
// order of its steps, the folders, the differences of a restart, RealTraffic's
// detection and the ends of the start-up on errors and exit requests.
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/program_state.h"
#include "frame/start_up.h"
#include "frame_recorder.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The tests run lf_startUpVNTR on their own thread with its outside services replaced by
// recorders, then check the recorded call texts, the files in temporary folders and the global
// flags. SetUp puts options, folders and services into a known state. Each test changes what it
// needs and calls startUp, which returns because the recorded startSimClient raises g_exiting. A
// test may call startUp again to play a second start or a restart, clearing the recorder in
// between when only the later calls matter. TearDown waits for exit threads before it gives the
// services back.
class StartUpTest : public ::testing::Test {
protected:
    // Options, flags and the service table are globals shared by the tests of the process, so they
    // are set anew here rather than trusted to be at their defaults.
    void SetUp() override {
        gf_resetProgramState();
        ::setenv("VNTR_APPDATA", appData.path().c_str(), 1);
        gf_setDataFolder(appData.path() / "Vantrell_P3D");
        fs::create_directories(appData.path() / "Vantrell_P3D");
        fs::create_directory(log.folder() / "docs");
        fs::create_directory(log.folder() / "input");
        gf_useRecordingServices(rec, clock);
        // The start-up ends where the run phase starts the simulator link.
        gf_frameServices().startSimClient = [this] {
            rec.add("startSimClient");
            // Without this the start-up would go on into the run phase and the test would not get
            // control back.
            g_exiting = true;
        };
        // With the switches off, a scan or range call in the record comes from what the test or
        // the start-up itself changed.
        SCAN_LIVERIES.value = false;
        SCAN_AIRPORTS.value = false;
        AUTO_RANGE.value = false;
        ALWAYS_ON_TOP.value = false;
        // An empty install path makes the start-up call detectP3d; a test that sets a path expects
        // that call to be absent.
        SIM_INSTALL_PATH.setValue("");
        DESTINATION.setValue("");
        MAX_FIT.value = 47;
    }
    void TearDown() override {
        g_exiting = false;
        EXPECT_FALSE(g_startUpActive.load());
        // An exit thread may still be calling services that record into this fixture, so it has to
        // finish before they are reset and the members destroyed.
        EXPECT_TRUE(waitFor([] { return g_exitThreadsRunning.load() == 0; }, 10s));
        gf_resetFrameServices();
        gf_setDataFolder({});
        ::unsetenv("VNTR_APPDATA");
    }
    void startUp() {
        lf_startUpVNTR();
        // The flag raised by startSimClient would otherwise make the next start-up return at once,
        // as the last test shows.
        g_exiting = false;
    }

    TempDir appData;
    // Its folder acts as the program folder: the tests reach the same files through log.folder()
    // and through relative paths.
    LogCapture log;
    CallRecorder rec;
    VirtualClock clock;
};

TEST_F(StartUpTest, NotRunFromTheProgramFolder) {
    fs::remove(log.folder() / "docs");
    // A plain file named docs shows that the check wants a folder, not just an existing name.
    std::ofstream(log.folder() / "docs") << "a file, not a folder";
    startUp();
    // The whole record is compared, so not even loadParameters may run before the folder check
    // fails.
    EXPECT_EQ(rec.calls(), std::vector<std::string>{
                               "showError(41: Vantrell_P3D must be run from the Vantrell_P3D folder!)"});
    EXPECT_FALSE(g_exiting.load()) << "a user error keeps the program open";
}

TEST_F(StartUpTest, FirstStartRunsItsStepsInOrder) {
    startUp();
    const std::vector<std::string> order{
        "loadParameters",
        "repaintStatusArea",
        "checkForNewVersion",
        "readDbase",
        "detectP3d",
        "repaintOptionsArea",
        "showMessage(RealTraffic not detected at this PC,true)",
        "readWorldAirports",
        "showMessage(Stock airports path does not exist: Scenery,true)",
        "setWorkerLimit",
        "showMessage(File output/LiveriesScanned.xml is gone, rescan liveries,true)",
        "scanLiveries",
        "showAirportFileCounts(0,0)",
        "scanAddonAirports",
        "createFlightPlanFolder",
        "readMyParkAirports",
        "setTopmost(false)",
        "showRealTrafficConnected(false)",
        "reserveTrafficContainers",
        "initSimConnectQueues(5)",
        "startSimClient",
    };
    // SCAN_AIRPORTS is off: no airport scan; the counts are shown once.
    std::vector<std::string> expected;
    for (const auto& c : order)
        if (c != "showAirportFileCounts(0,0)" && c != "scanAddonAirports") expected.push_back(c);
    // Only neighbours are compared, so other calls may come between them. With the two airport
    // entries filtered out, scanLiveries is paired directly with createFlightPlanFolder.
    for (std::size_t i = 1; i < expected.size(); ++i)
        EXPECT_TRUE(rec.before(expected[i - 1], expected[i])) << expected[i - 1] << " before " << expected[i];
    EXPECT_FALSE(rec.has("scanAddonAirports"));
    // SetUp switched this option off, so a true value can only have been set during the start-up.
    EXPECT_TRUE(SCAN_LIVERIES.value) << "the missing scanned file asks for a scan";

    // SetUp made just docs and input; these folders have to come from the start-up itself.
    for (const char* folder : {"output", "output/info", "output/errors", "airports", "airports/learned",
                               "airports/learned/stock", "airports/learned/simaddon", "airports/learned/thirdparty",
                               "airports/my_ORBX", "airports/my_thirdparty", "input/my_regcodes"})
        EXPECT_TRUE(fs::is_directory(log.folder() / folder)) << folder;
    EXPECT_EQ(PROGRAM_INSTALL_PATH.getValue(), fs::current_path().string());
    EXPECT_EQ(parking_percentage.value, 30);
    EXPECT_FLOAT_EQ(MAX_FIT_FL.value, 24.0f);
    EXPECT_TRUE(g_dbaseRead.load());
}

TEST_F(StartUpTest, AStartRemovesWhatAnInterruptedWriteLeftInTheProgramsFolders) {
    const fs::path data = appData.path() / "Vantrell_P3D";
    const std::vector<fs::path> leftovers = {
        "Log0.txt.tmp", "dbase.zip.part", "input/AIG-regcodes0.xml.tmp", "output/LiveriesScanned.xml.tmp",
        "output/errors/InvalidAirlineCodes.txt.tmp", "airports/my_park_airports.txt.tmp",
        "airports/my_thirdparty/EDDF.txt.tmp", "airports/learned/stock/EDDF.xml.tmp", data / "parameters.xml.tmp"};
    // The ending alone does not condemn a file: notes.tmp lies beside Log0.txt.tmp and stays, and
    // so does a .tmp file in input/my_regcodes.
    const std::vector<fs::path> kept = {"notes.tmp", "input/my_regcodes/mine.txt.tmp", "airports/my_thirdparty/EDDF.xml",
                                        data / "parameters.xml"};
    for (const fs::path& file : leftovers) {
        // A bare name such as Log0.txt.tmp has an empty parent path, which names no folder to
        // create, so the current folder is used.
        fs::create_directories(file.parent_path().empty() ? "." : file.parent_path());
        std::ofstream(file) << "cut";
    }
    for (const fs::path& file : kept) {
        fs::create_directories(file.parent_path().empty() ? "." : file.parent_path());
        std::ofstream(file) << "whole";
    }
    startUp();
    for (const fs::path& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(log.contains("\"airports/my_thirdparty/EDDF.txt.tmp\" left by an interrupted write, removed"));

    // A restart within the process leaves the folders alone.
    std::ofstream("airports/my_park_airports.txt.tmp") << "cut";
    g_restarting = true;
    startUp();
    EXPECT_TRUE(fs::exists("airports/my_park_airports.txt.tmp"));
}

TEST_F(StartUpTest, RestartSkipsVersionCheckAndDataBase) {
    startUp();
    // The absence of readDbase after the restart means something only if the first start did read
    // the data base.
    ASSERT_EQ(rec.count("readDbase"), 1);
    rec.clear();
    g_restarting = true;
    // This covers the airport scan that the first-start test leaves switched off.
    SCAN_AIRPORTS.value = true;
    startUp();
    EXPECT_FALSE(rec.has("checkForNewVersion"));
    EXPECT_FALSE(rec.has("readDbase"));
    EXPECT_TRUE(rec.has("loadParameters"));
    EXPECT_TRUE(rec.before("showAirportFileCounts(0,0)", "scanAddonAirports"));
    EXPECT_TRUE(rec.has("startSimClient"));
}

// SCAN_LIVERIES switched on during the start-up leaves the emptying of the
// livery tables to the restarted start-up, before its scan; once only.
TEST_F(StartUpTest, RestartAskedForByTheLiveryScanEmptiesTheTablesFirst) {
    g_clearLiveryTablesRequest = true;
    startUp();
    EXPECT_TRUE(rec.before("clearLiveryTables", "scanLiveries"));
    EXPECT_FALSE(g_clearLiveryTablesRequest.load());
    rec.clear();
    // The first run has used up the request, so this one must leave the tables alone.
    startUp();
    EXPECT_FALSE(rec.has("clearLiveryTables"));
}

TEST_F(StartUpTest, RealTrafficOnThisComputerAndAFoundScan) {
    fs::create_directories(appData.path() / "InsideSystems");
    // An empty file is enough, as detection goes by its presence.
    std::ofstream(appData.path() / "InsideSystems" / "RealTraffic.jar") << "";
    std::ofstream(log.folder() / "output" / "LiveriesScanned.xml");
    fs::create_directory(log.folder() / "output");
    std::ofstream(log.folder() / "output" / "LiveriesScanned.xml") << "<liveries/>";
    fs::create_directories(log.folder() / "airports" / "my_ORBX");
    std::ofstream(log.folder() / "airports" / "my_ORBX" / "EGLL.xml") << "";
    // A known path replaces the empty one from SetUp, and the stock airports are then looked for
    // in its Scenery folder.
    SIM_INSTALL_PATH.setValue(appData.path().string());
    fs::create_directory(appData.path() / "Scenery");
    startUp();
    EXPECT_TRUE(rec.has("showMessage(RealTraffic detected at this PC,true)"));
    EXPECT_TRUE(g_realTrafficOnThisPc.load());
    EXPECT_FALSE(rec.has("detectP3d")) << "an install path is known";
    EXPECT_TRUE(rec.withPrefix("showMessage(File").empty());
    EXPECT_TRUE(rec.withPrefix("showMessage(Stock").empty());
    // The single file in my_ORBX gives the 1, and the empty my_thirdparty gives the 0.
    EXPECT_TRUE(rec.has("showAirportFileCounts(1,0)"));
    EXPECT_EQ(gf_stockAirportsPath(), appData.path() / "Scenery");
}

TEST_F(StartUpTest, DestinationAndAutomaticRange) {
    auto& s = gf_frameServices();
    s.findAirport = [this](const std::string& code) -> std::optional<LatLon> {
        rec.add("findAirport(" + code + ")");
        if (code == "EGLL") return LatLon{51.47, -0.46};
        return std::nullopt;
    };
    DESTINATION.setValue("ZZZZ");
    startUp();
    EXPECT_TRUE(rec.has("findAirport(ZZZZ)"));
    EXPECT_TRUE(rec.withPrefix("setDestination").empty()) << "an unknown code is ignored";
    rec.clear();
    DESTINATION.setValue("EGLL");
    AUTO_RANGE.value = true;
    ALWAYS_ON_TOP.value = true;
    startUp();
    EXPECT_TRUE(rec.has("setDestination(EGLL)"));
    EXPECT_TRUE(rec.has("autoRange"));
    EXPECT_TRUE(rec.has("setTopmost(true)"));
}

TEST_F(StartUpTest, ExitDuringTheScansEndsTheStartUp) {
    gf_frameServices().scanLiveries = [this] {
        rec.add("scanLiveries");
        // The request arrives while a step is running; that step still returns normally, and the
        // start-up has to notice the flag afterwards.
        g_finalExit = true;
    };
    startUp();
    // startUp and TearDown clear only g_exiting, so this flag has to be lowered here.
    g_finalExit = false;
    EXPECT_TRUE(rec.has("scanLiveries"));
    EXPECT_FALSE(rec.has("scanAddonAirports"));
    // With the airport scan off, this is the next recorded step after the livery scan in a normal
    // start.
    EXPECT_FALSE(rec.has("createFlightPlanFolder"));
    EXPECT_FALSE(rec.has("startSimClient"));
}

TEST_F(StartUpTest, MissingInputFolderIsASystemError) {
    // The start-up makes input/my_regcodes with create_directory, which does not create missing
    // parents and so throws when input is gone.
    fs::remove_all(log.folder() / "input");
    startUp();
    const auto errors = rec.withPrefix("showError(lf_startUpVNTR: ");
    // The test must stop here if no error was recorded, because the next check reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("create_directory"), std::string::npos) << errors[0];
    // The exit is handled on a thread of its own, so postExit may be recorded only after startUp
    // has returned.
    ASSERT_TRUE(waitFor([this] { return rec.has("postExit"); }, 10s)) << "reason 5 ends the program";
    EXPECT_TRUE(log.contains("Exiting: SYSTEM ERROR"));
}

TEST_F(StartUpTest, StartedWhileAnExitIsHandledDoesNothing) {
    // The flag is up before the start-up begins, so it must return without a single service call,
    // not even loadParameters or an error message.
    g_exiting = true;
    lf_startUpVNTR();
    EXPECT_TRUE(rec.calls().empty());
    g_exiting = false;
}

} // namespace
