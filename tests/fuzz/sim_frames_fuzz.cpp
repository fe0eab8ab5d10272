// libFuzzer target: bytes as the simulator would send them on the connection,
// cut into frames, decoded and handed to the link's dispatch one by one as the
// connection's dispatch call does. A frame the dispatch cannot take is logged
// and skipped; the user errors it raises (a version mismatch) end the link
// thread in the program and are caught here.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/run_state.h"
#include "platform/sim_wire.h"
#include "platform/simconnect_connection.h"
#include "simlink/sim_events.h"
#include "simlink/sim_internal.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"

namespace {

int lf_noExit(int, int) { return 0; }

void lf_resetLink()
{
    gf_clearSimConnectQueues();
    gf_resetSimConnectState();
    lf_resetQuitReceived();
    std::lock_guard lock(g_simEventMutex);
    g_simEvents.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        gf_setExitRequestHandler(&lf_noExit);
        gf_initSimConnectQueues(5);
        return true;
    }();
    (void)ready;
    std::vector<std::uint64_t> storage;
    std::span<const std::uint8_t> rest(data, size);
    try {
        simwire::FrameHeader header;
        while (simwire::peekFrame(rest, header) == simwire::FrameStatus::complete) {
            SIMCONNECT_RECV* message =
                gf_decodeSimMessage(storage, header, rest.subspan(simwire::kHeaderSize, header.size - simwire::kHeaderSize));
            rest = rest.subspan(header.size);
            if (message != nullptr) lf_dispatch(message, message->dwSize, nullptr);
        }
    } catch (const vtl::UserErrorException&) {
    }
    lf_resetLink();
    return 0;
}
