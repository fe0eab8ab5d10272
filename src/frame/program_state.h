#pragma once
// The program's wiring and the reset of its global state.

// Hands the frame's own calls down to the units below it: exit requests
// (foundation/run_state.h), the message line (foundation/message_line.h) and
// the feed's clock of the week time. Called when the window starts, and by the
// reset below.
void gf_connectUnits();
