// Where the simulator connection goes: "SimConnect.cfg" in the current
// (program) folder when present, else 127.0.0.1:50500. The file format is
// described at the top of simconnect.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SimConnectAddress {
    std::string host;
    std::uint16_t port = 0;
};

// The address for configuration index `configIndex` from the text of a
// configuration file; unusable values keep the defaults and are described in
// `problems` (when given).
SimConnectAddress gf_parseSimConnectConfig(std::string_view text, std::uint32_t configIndex,
                                           std::vector<std::string>* problems = nullptr);

// The address from "SimConnect.cfg" in the current folder, or the default.
// Each distinct problem of the file is logged once.
SimConnectAddress gf_simConnectAddress(std::uint32_t configIndex);
