#include "frame/restart.h"

#include "foundation/options.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/services.h"
#include "frame/start_up.h"

void lf_resetForRestart(int reason) {
    auto& sv = gf_frameServices();
    sv.clearErrorText();
    sv.clearMessage();
    sv.resetReaderState();
    if (reason != EXIT_RESTART_IPP) {
        SCAN_LIVERIES.value = false;
        SCAN_LIVERIES.save();
        SCAN_AIRPORTS.value = false;
        SCAN_AIRPORTS.save();
    }
    // g_exiting stays set until the new start-up is posted, so that no second exit
    // can start while this one resets and counts down.
    g_finalExit = false;
    g_startingUp = true;
    sv.setRtProfessional(false);
    gf_resetMainLoopState();
    gf_setStockAirportsPath({});

    LATERAL_RANGE.value = LATERAL_RANGE.clamp(LATERAL_RANGE.value);
    gf_setRange(LATERAL_RANGE.value);

    sv.resetSimLinkState();
    sv.resetTraffic();
    sv.resetStatusWindow();
    g_exitReason = EXIT_NOT_YET_SET;
}
