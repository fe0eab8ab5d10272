#pragma once
// A line of the simulator's package lists that switches its section on.
#include <string_view>

// The line holds "Active", "ACTIVE" or "active" and also "True", "TRUE" or "true".
bool gf_lineIsActiveTrue(std::string_view line);
