#pragma once
#include <cstdint>

// A TCP port on the loopback interface that nothing listens on right now.
std::uint16_t gf_freeTcpPort();
