#pragma once
// Shared between the files of the simulator link only.
#include <string>

#include "foundation/geometry.h"
#include "platform/simconnect.h"

// The dispatch procedure handed to SimConnect_CallDispatch (link thread).
void lf_dispatch(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);
// The simulator's answer to the open: name and version checks.
void lf_onOpen(const SIMCONNECT_RECV_OPEN& open);
// Registers every id on g_hSimConnect, in the fixed order.
void lf_registerSimConnect();
// Closes the connection; unless an exit is already pending the program then
// ends with reason 1 ("SIM WAS CLOSED").
void lf_closeSimConnect();
// Closes the connection without asking for an exit (a stop request).
void lf_closeConnection();
// True once the simulator said it quits; reset by each open.
bool lf_quitReceived();
void lf_resetQuitReceived();

// Every exit or restart the link asks for goes through here, to the frame's
// handler (foundation/run_state.h); tests set their own handler to watch the
// requests without running the exit sequence.
int lf_requestExit(int reason, int delaySeconds);

// Status window fields the link sets (each repaints the status band).
void lf_showSimConnected(bool connected);
void lf_showFlightRunning(bool running);
void lf_showSimText(const std::string& text);
void lf_showUserStandName(const std::string& name);
void lf_showUserAircraftTitle(const std::string& title);
void lf_showWingSpanKnown(bool known);

// RealTraffic reported its professional edition (the simulator time is then kept).
bool lf_rtProfessional();
// The handed-down stand calls (gf_setLinkStandCalls): "" / nothing while unset.
std::string lf_nearestStandName(const LatLon& position);
void lf_updateReservedStand();
