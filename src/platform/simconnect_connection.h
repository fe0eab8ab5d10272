// Inside of the simulator connection client, shared by its units
// (simconnect_client.cpp, simconnect_calls.cpp, simconnect_decode.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/sim_wire.h"
#include "platform/simconnect.h"

// Sends one request frame on the connection (assigning its packet id).
HRESULT gf_sendSimRequest(HANDLE h, simwire::Writer& request);

// Sends one request frame of kind `op` whose payload `fill` writes; inside
// a dispatch handler the frame is built in place in the handler's batch.
using SimFill = void (*)(void* context, simwire::Writer& w);
HRESULT gf_sendSimRequestBuilt(HANDLE h, simwire::Op op, SimFill fill, void* context);

template <typename Fill>
HRESULT gf_sendSimRequestWith(HANDLE h, simwire::Op op, Fill&& fill)
{
    using F = std::remove_reference_t<Fill>;
    return gf_sendSimRequestBuilt(
        h, op, [](void* context, simwire::Writer& w) { (*static_cast<F*>(context))(w); },
        const_cast<void*>(static_cast<const void*>(&fill)));
}

inline simwire::Writer gf_simRequest(simwire::Op op)
{
    return simwire::Writer(static_cast<std::uint32_t>(op));
}

// A text argument: present and shorter than the limit (NUL included).
bool gf_simTextOk(const char* s, std::size_t limit);

// The message of one received frame, built in `storage`; nullptr when the
// payload of a known kind does not decode. An unknown kind gives a bare
// SIMCONNECT_RECV with that kind.
SIMCONNECT_RECV* gf_decodeSimMessage(std::vector<std::uint64_t>& storage, const simwire::FrameHeader& header,
                                     std::span<const std::uint8_t> payload);
