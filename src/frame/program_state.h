#pragma once
// The program's wiring and the one reset of its global state, used by the
// restart and by every test fixture.
struct FrameServices;

// Hands the frame's own calls down to the units below it: exit requests
// (foundation/run_state.h), the message line (foundation/message_line.h) and
// the feed's clock of the week time. Called when the window starts, and by
// gf_resetProgramState.
void gf_connectUnits();

// What a traffic run built up, back to its start, through the given calls (the
// restart passes the frame's table, so that tests see each step): error and
// message line, readers, RealTraffic's edition, the main loop, the stock
// airports path, the simulator link, the aircraft tables, the status window and
// the exit reason. Options and the data base stay.
void gf_resetRunState(const FrameServices& calls);

// The whole program as a fresh process has it, but for the options: the frame's
// table back to the program's own, the units connected, no exit pending or
// ended, the exit's waits at their defaults, no request of the main loop
// pending, the data base unread, then gf_resetRunState with the program's calls.
// Every test fixture that runs frame, link or traffic code starts with it.
void gf_resetProgramState();
