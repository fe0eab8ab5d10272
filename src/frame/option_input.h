#pragma once
// What the option edit boxes do on Enter: numbers are read, clamped, stored and
// saved; a callsign is blocked or unblocked, a destination set, the simulator's
// install path taken (with a restart); and the request that recomputes the
// static parking after a parking setting changed.
//
// Threads: the Enter procedures and the text-box operations run on the GUI
// thread; gf_setDestination also runs on the start-up thread and
// gf_requestParkingAdjustment on the GUI and main-loop threads. What the main
// loop owns is only reached through the atomic requests it serves.
#include <string>

#include "foundation/geometry.h"
#include "foundation/parameter.h"
#include "ui/option_controls.h"

// The three Enter procedures, with the box's option.
void lf_intBoxProc(ParameterControl& control);
void lf_textBoxProc(ParameterControl& control);
void lf_maxFitBoxProc(ParameterControl& control);
// The three for gf_createControls.
EditBoxProcs gf_editBoxProcs();
// Enter in the edit box with this id (nothing for another id or a disabled box).
void gf_editBoxEnter(int controlId);

// Reads the int box and applies the value; true when the value was set.
bool procesTbInt(TextBoxParameter<int>& option);
// Reads the MAX_FIT_FL box (hours) and sets MAX_FIT from it; true when set.
bool procesTbFloat(TextBoxParameter<float>& option);

// Applies the install-path box's text.
void gf_setInstallPath(const std::string& text);
// Applies the block-callsign box; the Unblock button's action.
void gf_processBlockCallsign();
void gf_unblockCallsign();
// Applies the destination box; sets a known destination (also at start-up).
void gf_processDestination();
void gf_setDestination(const std::string& code, LatLon position);

// After a parking setting changed: asks the main loop for a static parking
// renewal at its next 15-second mark.
void gf_requestParkingAdjustment();
