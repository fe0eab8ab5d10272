// The program's wiring and the reset of its global state (see program_state.h).
#include "frame/program_state.h"

#include "foundation/message_line.h"
#include "foundation/run_state.h"
#include "foundation/week_time.h"
#include "frame/exit.h"
#include "traffic/rt_server.h"
#include "ui/messages.h"

void gf_connectUnits() {
    gf_setExitRequestHandler(&gf_requestExit);
    gf_setMessageLineWriter(&gf_showMessage);
    gf_setWeekTimeFeedClock(&gf_professionalFeedSeconds);
}
