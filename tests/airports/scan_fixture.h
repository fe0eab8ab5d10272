/*
 * Each test derived from ScanFixture starts from the same fresh state: SetUp builds the folders,
 * points the global options and paths at them, resets the scan's flags, loads the archive index
 * and empties the report. A test then writes its airports with putBgl, runs the scan, and reads
 * the outcome through report, scanLog or fileText. The scan's state is global, so TearDown has to
 * undo what SetUp set, or the next test would see it. Relative paths work because the log capture
 * has already changed the current folder when SetUp runs.
 */
#pragma once
// A program folder for the add-on airport scan's tests: made current, with
// airports/my_ORBX and airports/my_thirdparty, its own data folder for
// parameters.xml, a simulator install whose Scenery folder is the stock
// scenery, an archive index of fixture publishers, and BGL files written into
// an add-on scenery tree.
#include "airports/airport_paths.h"
#include "airports/airport_scan.h"
#include "airports/scan_airport_files.h"
#include "airports/scan_report.h"
#include "airports/scan_written_files.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/program_folders.h"
#include "foundation/run_state.h"
#include "foundation/sim_detect.h"
#include "foundation/workers.h"
#include "support/bgl_writer.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace scan_test {

namespace fs = std::filesystem;

// thirdParties refers to a publisher by the first string of its entry, so a name changed in one
// list has to be changed in the other.
inline ArchiveIndex fixtureIndex()
{
    ArchiveIndex index;
    index.publishers = {{"Fly Tampa", "FlyTampa"}, {""}, {"C++ Sim"}, {"../evil", "EvilSoft"}};
    index.simaddonAirports = {"EGLL", "YBBN"};
    index.thirdParties = {{"Fly Tampa", {"EDDF2", "EDDM 40"}}, {"C++ Sim", {"KSEA"}}, {"../evil", {"EVIL10"}}};
    return index;
}

// Binary mode keeps line ends as they are on disk; a file that can't be opened gives an empty
// string, not an error.
inline std::string fileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline bglw::Airport airportWithStands(const std::string& icao, int stands)
{
    bglw::Airport a;
    a.icao = icao;
    std::vector<bglw::ParkingItem> items;
    for (int i = 1; i <= stands; ++i) items.push_back({10, 8, i, 20.0f, 90.0f, 47.0 + i * 0.001, 8.0, 0});
    a.subrecords.push_back(bglw::parkingSubrecord(items, false));
    return a;
}

class ScanFixture : public ::testing::Test {
protected:
    LogCapture log;  // the program folder, made current
    fs::path scenery;
    fs::path install;

    void SetUp() override
    {
        const fs::path root = log.folder();
        fs::create_directories(root / "appdata");
        gf_setDataFolder(root / "appdata");
        fs::create_directories(g_simaddonFolder);
        fs::create_directories(g_thirdPartyFolder);
        // A relative path, so it lands in the capture's folder only while that is current.
        fs::create_directories("output/info");
        install = root / "Prepar3D v5";
        fs::create_directories(install / "Scenery");
        SIM_INSTALL_PATH.setValue(install.string());
        gf_setStockAirportsPath(install / "Scenery");
        scenery = root / "addons";
        fs::create_directories(scenery);
        for (Parameter<std::string>* option : gf_airportFolderOptions()) option->setValue("");
        AFG_AUTOMATIC.value = false;
        SCAN_AIRPORTS.value = true;
        g_airportScanSucceeded = false;
        g_runningWorkers = 0;
        g_workerLimit = 2;
        g_exiting = false;
        g_finalExit = false;
        gf_setArchiveIndex(fixtureIndex());
        gf_resetGeneratedCodes();
        gf_loadScanWrittenList();
        // The lock is held until SetUp returns, which is why this stays the last step.
        const std::lock_guard<std::mutex> lock(g_scanReportMutex);
        g_scanReportLines.clear();
    }

    void TearDown() override
    {
        gf_setArchiveIndex({});
        gf_setDataFolder({});
        gf_setStockAirportsPath({});
        SIM_INSTALL_PATH.setValue("");
        for (Parameter<std::string>* option : gf_airportFolderOptions()) option->setValue("");
        g_workerLimit = 1;
    }

    // Needs SetUp to have set scenery. The returned path is the full one, for comparing with what
    // the scan reports.
    fs::path putBgl(const std::string& relative, const std::vector<bglw::Airport>& airports)
    {
        const fs::path p = scenery / relative;
        bglw::write(p, bglw::airportsFile(airports));
        return p;
    }

    static std::vector<std::string> report() { return gf_scanReportCopy(); }

    static std::vector<std::string> scanLog() { return readLines(g_scanLogPath); }
};

} // namespace scan_test
