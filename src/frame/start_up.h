#pragma once
// The start-up thread: prepares everything and then runs the main loop.
void lf_startUpVNTR();
