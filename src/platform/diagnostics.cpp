// The hand-down of the platform code's log lines (see diagnostics.h).
#include "platform/diagnostics.h"

#include <atomic>

namespace {
std::atomic<PlatformLogWriter> g_platformLogWriter{nullptr};

void lf_write(std::string_view line, bool error) {
    if (const PlatformLogWriter writer = g_platformLogWriter.load()) writer(line, error);
}
} // namespace

void gf_platformLog(std::string_view line) { lf_write(line, false); }

void gf_platformLogError(std::string_view line) { lf_write(line, true); }

PlatformLogWriter gf_setPlatformLogWriter(PlatformLogWriter writer) { return g_platformLogWriter.exchange(writer); }
