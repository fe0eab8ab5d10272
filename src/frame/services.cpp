// The frame's table of calls: built from the list in frame_calls.h, each entry
// set to its program:: function (program_calls.cpp).
#include "frame/services.h"

namespace {

FrameServices lf_programServices() {
    FrameServices s;
#define VNTR_FRAME_WIRE(role, Ret, name, params) s.name = &program::name;
    VNTR_FRAME_CALLS(VNTR_FRAME_WIRE)
#undef VNTR_FRAME_WIRE
    return s;
}

} // namespace

FrameServices& gf_frameServices() {
    static FrameServices services = lf_programServices();
    return services;
}

void gf_resetFrameServices() { gf_frameServices() = lf_programServices(); }
