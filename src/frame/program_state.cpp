// The program's wiring and the reset of its global state (see program_state.h).
// Called from the GUI thread at start, the exit thread at a restart, and test
// fixtures while no other thread of the program runs.
#include "frame/program_state.h"

#include "foundation/message_line.h"
#include "foundation/program_folders.h"
#include "foundation/run_state.h"
#include "foundation/week_time.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/services.h"
#include "frame/start_up.h"
#include "airports/stand_learning.h"
#include "parking/static_parking.h"
#include "traffic/removal_rules.h"
#include "traffic/rt_server.h"
#include "traffic/traffic_step.h"
#include "status/status_counts.h"
#include "status/messages.h"
#include "update/downloads.h"
#include "update/version_check.h"
#include "foundation/parameter_file.h"

void gf_connectUnits() {
    gf_setExitRequestHandler(&gf_requestExit);
    gf_setMessageLineWriter(&gf_showMessage);
    gf_setWeekTimeFeedClock(&gf_professionalFeedSeconds);
    gf_setAfterLoadStep(&gf_updateProgramVersion);
    gf_setDownloadAbortCheck([] { return gf_exitPending(); });
    gf_setParkedCounters(&gf_countParkedLive, &gf_countParkedStatic);
    gf_connectAirports();
    gf_connectTraffic();
    gf_connectStaticParking();
}

void gf_resetRunState(const FrameServices& calls) {
    calls.clearErrorText();
    calls.clearMessage();
    calls.resetReaderState();
    // g_exiting stays as it is: during a restart it stays set until the new
    // start-up is posted, so that no second exit can start meanwhile.
    g_finalExit = false;
    g_startingUp = true;
    calls.setRtProfessional(false);
    gf_resetMainLoopState();
    gf_setStockAirportsPath({});
    calls.resetSimLinkState();
    calls.resetTraffic();
    calls.resetStatusWindow();
    g_exitReason = EXIT_NOT_YET_SET;
}

void gf_resetProgramState() {
    gf_resetFrameServices();
    gf_connectUnits();
    g_exiting = false;
    g_exitEnded = false;
    g_restarting = false;
    g_startUpActive = false;
    g_mainLoopRunning = false;
    g_dbaseRead = false;
    gf_exitTimings() = ExitTimings{};
    g_reReadRequest = false;
    g_flushStaticRequest = false;
    g_flushMatchingCache = false;
    g_clearLiveryTablesRequest = false;
    gf_resetRunState(gf_frameServices());
}
