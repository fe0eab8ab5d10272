#include "foundation/log.h"

#include "foundation/durable_write.h"
#include "foundation/exceptions.h"
#include "foundation/version.h"
#include "foundation/week_time.h"
#include "platform/diagnostics.h"
#include "platform/durable_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <system_error>

std::mutex g_logMutex;
std::ofstream g_logFile;

namespace {
void lf_writeLine(std::string_view prefix, std::string_view text) {
    std::lock_guard lock(g_logMutex);
    if (!g_logFile.is_open()) return;
    g_logFile << prefix;
    // A text with line breaks of its own (the banners) is written as several
    // lines, each ending in CR LF like every other line of the file.
    for (std::size_t start = 0;;) {
        const std::size_t lf = text.find('\n', start);
        std::string_view part = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
        g_logFile << part << kLineEnd;
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    g_logFile.flush();
}

// The platform code's lines go into this log.
void lf_platformLine(std::string_view line, bool error) { lf_writeLine(error ? "===> " : "", line); }
} // namespace

void gf_rotateFile(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const std::string text = path.string();
    const auto dot = text.rfind('.');
    if (dot == std::string::npos) return;
    const fs::path first = text.substr(0, dot) + "0" + text.substr(dot);
    const fs::path second = text.substr(0, dot) + "00" + text.substr(dot);
    // Each kept copy is replaced in one step, never emptied: the first moves
    // over the second, and the file is copied to a temporary file renamed over
    // the first. A kill between the steps leaves no first copy for a moment,
    // but every copy that is there is whole.
    if (fs::exists(first) && !gf_renameDurably(first, second))
        throw fs::filesystem_error("rename", first, second, std::error_code(errno, std::generic_category()));
    if (fs::exists(path) && !gf_copyFileDurably(path, first))
        throw fs::filesystem_error("copy_file", path, first, std::error_code(errno, std::generic_category()));
}

void lf_openLog() {
    const std::filesystem::path logPath = "Log.txt";
    // A log that cannot be rotated is still opened; the line after the header says why.
    std::string rotateError;
    try {
        gf_rotateFile(logPath);
    } catch (const std::filesystem::filesystem_error& e) {
        rotateError = e.what();
    }
    {
        std::lock_guard lock(g_logMutex);
        if (g_logFile.is_open()) g_logFile.close();
        g_logFile.clear();
        // The previous run's log is never destroyed: when it could not be kept
        // as Log0.txt, this run is appended to it.
        const auto mode = rotateError.empty() ? std::ios::trunc : std::ios::app;
        g_logFile.open(logPath, std::ios::out | mode | std::ios::binary);
        if (!g_logFile.is_open()) throw vtl::SysErrorException(40, "Failed to write file " + logPath.string());
    }
    gf_setPlatformLogWriter(&lf_platformLine);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const Version& v = g_programVersion();
    gf_log(fmt::format("{} (utc) {} version {} for {}", gf_asctimeUtc(now), "Vantrell_P3D",
                       fmt::format("{}.{}.{}", v.major, v.minor, v.patch), "Prepar3D v5/v6"));
    if (!rotateError.empty())
        gf_logError(fmt::format("older logs not rotated ({}): this log goes on after the previous one", rotateError));
}

void gf_closeLog() {
    std::lock_guard lock(g_logMutex);
    if (g_logFile.is_open()) g_logFile.close();
}

void gf_log(std::string_view text) { lf_writeLine({}, text); }
void gf_log(const std::string& text) { lf_writeLine({}, text); }
void gf_log(const char* text) { lf_writeLine({}, text); }
void gf_logError(std::string_view text) { lf_writeLine("===> ", text); }
void gf_logIndented(std::string_view text) { lf_writeLine("          ", text); }

std::string gf_bannerLine(std::int64_t width, std::int64_t extra, bool leadBreak, bool trailBreak,
                          const std::string& text) {
    std::int64_t k = width + extra;
    if (k % 2 != 0) ++k;
    std::string out = leadBreak ? "\n" : "";
    const auto stars = [](std::int64_t n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), '*'); };
    if (text.empty())
        out += stars(k);
    else if (static_cast<std::int64_t>(text.size()) + 2 < k)
        out += stars(k / 2 - 1) + " " + text + " " + stars(k / 2 - 1);
    else
        out += text;
    if (trailBreak) out += "\n";
    return out;
}
