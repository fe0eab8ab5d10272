#pragma once
// What a click on a check box or a push button of the options band does: the
// check box is toggled, its option stored and saved, the change applied and
// explained on the message line; the buttons file requests for the main loop.
//
// Threads: GUI thread. What belongs to the main loop (the aircraft tables, the
// automatic range, the removals of a lower MAX_LIVE) is only asked for through
// the atomic requests it serves at its next second; the livery tables are
// rebuilt by the restarted start-up, never cleared here.

// Handles the command of the control with this id; false when the id is not one
// of the 24 check boxes or 3 buttons (an edit box's id, an unknown id).
bool lf_onCommand(int controlId);

// The nav lights of the program's parked aircraft in the simulator (static
// ones, and live ones that have parked) switched on or off (main loop).
void gf_setParkedNavLights(bool on);
