/*
 * Carries the program on one thread from its first checks to the main loop. lf_startUpVNTR guards
 * the run and hands exceptions to gf_reportException, lf_startUp orders the steps, and
 * lf_initialise prepares options, folders and data. The order matters: parameters are loaded
 * before the controls and paths that depend on them are set, and folders are created before the
 * scans run. A restart takes the same path, where g_restarting and g_dbaseRead skip the work done
 * once per process.
 */
#include "frame/start_up.h"

#include "airports/airport_paths.h"
#include "foundation/durable_write.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/run_state.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/run_phase.h"
#include "frame/services.h"
#include "foundation/workers.h"
#include "platform/folders.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

std::atomic<bool> g_dbaseRead{false};

namespace {

constexpr const char* kProductName = "Vantrell_P3D";

// The file status; a failure other than "not found" throws filesystem_error with `what`.
fs::file_status lf_status(const fs::path& path, const char* what) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // fs::status can set ec for a missing path as well. That case passes, so that callers can test
    // for existence, while denied access, for instance, throws.
    if (ec && status.type() != fs::file_type::not_found) throw fs::filesystem_error(what, path, ec);
    return status;
}

void lf_createFolder(const fs::path& path) {
    std::error_code ec;
    // An existing folder is no error here, but a missing parent is, as only the last level is
    // created.
    fs::create_directory(path, ec);
    if (ec) throw fs::filesystem_error("create_directory", path, ec);
}

void lf_enableControls() {
    CUSTOM_MAX_PARK.enable(true);
    parking_percentage.value = 30;
    parking_percentage.setText(fmt::format("{}", parking_percentage.value));
    AUTO_RANGE.enable(true);
    LATERAL_RANGE.enable(!AUTO_RANGE.value);
    COLLISION_USER_AIR.enable(true);
    COLLISION_LIVE_PARKED_GND.enable(true);
    GUID_CHANGES.enable(true);
    LEARN_SOFT.enable(false);
    BLOCK_CALLSIGN.enable(true);
    AUTO_RANGE_ABOVE_HEIGHT.enable(AUTO_RANGE.value);
    MAX_LIVE.enable(true);
    g_unblockButton.enable(!BLOCK_CALLSIGN.getValue().empty());
}

void lf_detectRealTraffic() {
    const fs::path jar = gf_appDataFolder() / "InsideSystems" / "RealTraffic.jar";
    const bool found = fs::exists(lf_status(jar, "exists"));
    // lf_runSteps reads this, together with AEROWINX, to choose between starting the RealTraffic
    // server and skipping the handshake.
    g_realTrafficOnThisPc = found;
    gf_frameServices().showMessage(fmt::format("RealTraffic {}detected at this PC", found ? "" : "not "), true);
}

// The steps of the start-up thread; exceptions go to the thread's handler.
void lf_startUp() {
    auto& sv = gf_frameServices();
    // Checked before lf_initialise, which creates folders relative to the current one: started
    // elsewhere, the program stops before it leaves any there.
    if (!fs::is_directory(lf_status(g_docsFolder, "status")))
        throw vtl::UserErrorException(41, fmt::format("{} must be run from the {} folder!", kProductName, kProductName));
    lf_initialise();
    lf_setStockAirportsPath();
    sv.setWorkerLimit(gf_hardwareThreads());

    if (!fs::exists(lf_status(g_liveriesScannedPath, "exists")) && !SCAN_LIVERIES.value) {
        sv.showMessage(fmt::format("File {} is gone, rescan liveries", g_liveriesScannedPath.string()), true);
        SCAN_LIVERIES.store(true);
        // Saved as well as set, so that a start-up cut short before the scan still finds the
        // option on next time.
        SCAN_LIVERIES.save();
        SCAN_LIVERIES.showValue();
        sv.repaintOptionsArea();
    }
    // exchange reads and clears the request in one step, so it is served once, and before the
    // scan.
    if (g_clearLiveryTablesRequest.exchange(false)) sv.clearLiveryTables();
    sv.scanLiveries();
    if (gf_exitPending()) return;

    const fs::path airports{"airports"};
    if (SCAN_AIRPORTS.value) {
        sv.showAirportFileCounts(0, 0);
        sv.scanAddonAirports();
    }
    sv.showAirportFileCounts(sv.countFilesInFolder(airports / "my_ORBX"),
                             sv.countFilesInFolder(airports / "my_thirdparty"));
    if (gf_exitPending()) {
        gf_requestExit(EXIT_USER_CLOSED_SIM, 1);
        return;
    }

    sv.createFlightPlanFolder();
    sv.readMyParkAirports();
    g_reReadButton.enable(true);
    const std::string destination = DESTINATION.getValue();
    if (!destination.empty()) {
        if (const auto airport = sv.findAirport(destination)) sv.setDestination(destination, *airport);
    }
    sv.setTopmost(ALWAYS_ON_TOP.value);
    if (AUTO_RANGE.value) {
        sv.autoRange();
        LATERAL_RANGE.enable(false);
    }
    // Runs on this same thread and returns only after the main loop or an exit, so g_startUpActive
    // stays set all that time.
    run();
}

} // namespace

void lf_startUpVNTR() {
    g_startUpActive = true;
    // The destructor clears the flag, so the early return, a normal end and a reported exception
    // all reset it.
    struct Ended {
        ~Ended() { g_startUpActive = false; }
    } ended;
    // Started while an exit is being handled: that exit decides what comes next.
    if (g_exiting) return;
    try {
        lf_startUp();
    } catch (...) {
        gf_reportException("lf_startUpVNTR");
    }
}

void lf_removeInterruptedWrites() {
    // The program folder, its input folder and the data folder hold files of
    // others beside the program's: only their own level is looked at.
    for (const fs::path& folder : {fs::path("."), fs::path("input"), fs::path(g_dataFolder)})
        gf_removeInterruptedWrites(folder, false);
    for (const fs::path& folder : {g_outputFolder, g_airportsFolder}) gf_removeInterruptedWrites(folder, true);
}

void lf_initialise() {
    auto& sv = gf_frameServices();
    // Nothing is being written yet: what a write left is from a process that ended during it.
    if (!g_restarting) lf_removeInterruptedWrites();
    sv.loadParameters();
    sv.repaintStatusArea();
    lf_createFolders();
    // Keeps the user's own limit; gf_closeParkAirport puts MAX_LIVE back to it when the two
    // differ.
    g_userMaxLive = MAX_LIVE.value;
    if (!g_restarting) sv.checkForNewVersion();
    lf_enableControls();
    PROGRAM_INSTALL_PATH.setAndSave(fs::current_path().string());
    g_weekTimeNow = sv.weekTime();
    // The flag is set only after readDbase returns: a read that throws is tried again at the next
    // start-up, while a restart after a completed read skips it.
    if (!g_dbaseRead) {
        sv.readDbase();
        g_dbaseRead = true;
    }
    const std::string installPath = SIM_INSTALL_PATH.getValue();
    ALL_INSTALL_PATH.setValue(installPath);
    ALL_INSTALL_PATH.enable(true);
    ALL_INSTALL_PATH.setText(installPath);
    if (installPath.empty()) sv.detectP3d();
    sv.repaintOptionsArea();
    lf_detectRealTraffic();

    LIG_PRIORITIZE.enable(true);
    parking_percentage.enable(false);
    parking_percentage.setText("");
    // A linear mapping: MAX_FIT 1 gives 1.0, 3 gives 2.0 and 4 gives 2.5.
    MAX_FIT_FL.value = static_cast<float>(MAX_FIT.value * 0.5 + 0.5);
    MAX_FIT_FL.enable(false);
    MAX_FIT_FL.setText("");
    for (CheckBoxParameter* option : {&SCAN_LIVERIES, &LIG_AUTOMATIC, &SCAN_AIRPORTS, &AFG_AUTOMATIC, &LIGHT_AIRCRAFT,
                                      &HELICOPTERS, &HIGH_PERF_AIRCRAFT})
        option->enable(true);
    DESTINATION.enable(false);
    AIRPORT_RANGE.enable(true);
    AIRPORT_HEIGHT.enable(true);
    g_savedLateralRange = LATERAL_RANGE.value;
    for (CheckBoxParameter* option : {&INITIAL_LOAD_ONLY, &PARK_SOFT, &STRAIGHT_PBS_ONLY, &PARK_FAKE, &WEEK})
        option->enable(true);
    g_flushStaticButton.enable(false);
    NAV_LIGHTS_WHILE_PARKED.enable(true);
    MATCHING_DEPTH.enable(true);
    COLLISION_USER_GND.enable(true);
    sv.readWorldAirports();
}

void lf_createFolders() {
    const fs::path airports{"airports"};
    const fs::path learned = airports / "learned";
    // Created when missing (the one folder, not its parents).
    for (const fs::path& folder : {g_outputFolder, g_infoFolder, g_errorsFolder, airports, learned, learned / "stock",
                                   learned / "simaddon", learned / "thirdparty"}) {
        if (!fs::exists(lf_status(folder, "exists"))) lf_createFolder(folder);
    }
    // Created whenever the path is not a folder.
    for (const fs::path& folder : {airports / "my_ORBX", airports / "my_thirdparty"}) {
        std::error_code ec;
        const auto status = fs::status(folder, ec);
        if (ec && status.type() != fs::file_type::not_found) throw fs::filesystem_error("status", folder, ec);
        // Unlike in the loop above, a plain file of this name does not count as present; creating
        // the folder is then tried, and an error throws.
        if (!fs::is_directory(status)) lf_createFolder(folder);
    }
    if (!fs::exists(lf_status(g_myRegcodesFolder, "exists"))) lf_createFolder(g_myRegcodesFolder);
}

void lf_setStockAirportsPath() {
    const fs::path path = fs::path(SIM_INSTALL_PATH.getValue()) / "Scenery";
    // The path is handed on even when it is missing; an empty install path makes it the relative
    // "Scenery". The error_code form below treats a failed check as missing instead of throwing.
    gf_setStockAirportsPath(path);
    std::error_code ec;
    if (!fs::exists(path, ec))
        gf_frameServices().showMessage(fmt::format("Stock airports path does not exist: {}", path.string()), true);
}
