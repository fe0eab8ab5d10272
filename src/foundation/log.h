#pragma once
// The program log "Log.txt" in the program folder, kept with two older
// generations (Log0.txt, Log00.txt). Every line is written under g_logMutex and
// flushed at once; lines end in CR LF. Writers do nothing while the log is closed.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

extern std::mutex g_logMutex;
extern std::ofstream g_logFile;

// Rotates "Log.txt", opens it afresh and writes the header line.
// Throws vtl::SysErrorException 40 when the file cannot be opened.
void lf_openLog();
// Closes the log (the final exit); later writes do nothing.
void gf_closeLog();
// Keeps two older generations of a file: name.ext -> name0.ext -> name00.ext.
// name0.ext is renamed over name00.ext and the file is copied whole over
// name0.ext (it stays as it is); a kept copy is never emptied or cut. A failed
// step throws std::filesystem::filesystem_error.
void gf_rotateFile(const std::filesystem::path& path);

void gf_log(std::string_view text);
void gf_log(const std::string& text);
void gf_log(const char* text);
// "===> " and the text: errors and warnings.
void gf_logError(std::string_view text);
// Ten blanks and the text: continuation lines.
void gf_logIndented(std::string_view text);

// A title line of stars around a text, as used in the log and in reports.
std::string gf_bannerLine(std::int64_t width, std::int64_t extra, bool leadBreak, bool trailBreak,
                          const std::string& text);

// The line end of every text file the program writes.
inline constexpr std::string_view kLineEnd = "\r\n";
