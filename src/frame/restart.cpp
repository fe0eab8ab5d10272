// The reset before a restart: the run state through the frame's table, then the
// options a restart changes.
#include "frame/restart.h"

#include "foundation/options.h"
#include "frame/exit.h"
#include "frame/program_state.h"
#include "frame/services.h"

void lf_resetForRestart(int reason) {
    gf_resetRunState(gf_frameServices());
    LATERAL_RANGE.value = LATERAL_RANGE.clamp(LATERAL_RANGE.value);
    gf_setRange(LATERAL_RANGE.value);
    if (reason != EXIT_RESTART_IPP) {
        SCAN_LIVERIES.store(false);
        SCAN_LIVERIES.save();
        SCAN_AIRPORTS.store(false);
        SCAN_AIRPORTS.save();
        SCAN_LIVERIES.showValue();  // their check boxes follow
        SCAN_AIRPORTS.showValue();
    }
}
