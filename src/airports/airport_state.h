#pragma once
// What the airports unit holds for a traffic run, back to its start for a
// restart: the park airport and its stands (with the stand snapshot of the
// link), the file information, the park airport list, the reserved stand, the
// soft-learning slots and the stand-data update count. The world airport list
// stays (it is read once per process).
//
// Threads: the exit thread at a restart, once the main loop and the link have
// ended; test fixtures.
void gf_resetAirportState();
