#pragma once
// What the frame (start-up, run phase, main loop, exit thread) asks of the other
// units, as one table of calls built from the list in frame/frame_calls.h. The
// program uses the table as gf_resetFrameServices builds it from the program::
// functions; tests replace entries (a recorder, a clock in virtual time) and put
// the table back with gf_resetFrameServices(). Only the frame uses the table.
#include <functional>

#include "frame/frame_calls.h"

struct FrameServices {
#define VNTR_FRAME_MEMBER(role, Ret, name, params) std::function<Ret params> name;
    VNTR_FRAME_CALLS(VNTR_FRAME_MEMBER)
#undef VNTR_FRAME_MEMBER
};

// The process-wide table.
FrameServices& gf_frameServices();
// Puts every entry back to the program's own.
void gf_resetFrameServices();

// The program's own side of every entry (frame/program_calls.cpp): each forwards
// to the unit that serves it.
namespace program {
#define VNTR_FRAME_PROGRAM(role, Ret, name, params) Ret name params;
VNTR_FRAME_CALLS(VNTR_FRAME_PROGRAM)
#undef VNTR_FRAME_PROGRAM
} // namespace program
