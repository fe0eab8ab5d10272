#pragma once
// Lines the platform code writes to the program log (a malformed message from
// the simulator, a bad SimConnect.cfg). The log unit hands its writer down when
// the log opens; before that, as for the log itself, the lines go nowhere.
#include <string_view>

using PlatformLogWriter = void (*)(std::string_view line, bool error);

// A log line; any thread.
void gf_platformLog(std::string_view line);
// A log line of an error or warning ("===> " in front).
void gf_platformLogError(std::string_view line);
// Sets the writer; returns the one before.
PlatformLogWriter gf_setPlatformLogWriter(PlatformLogWriter writer);
