// Inside of the simulator connection client, shared by its units
// (simconnect_client.cpp, simconnect_calls.cpp, simconnect_decode.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/sim_wire.h"
#include "platform/simconnect.h"

// Sends one request frame on the connection (assigning its packet id).
HRESULT gf_sendSimRequest(HANDLE h, simwire::Writer& request);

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
