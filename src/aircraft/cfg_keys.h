#pragma once
// The key lines of an aircraft configuration file and its [fltsim.N] headers.
// A key line is, in any letter case, optional blanks, the key, optional
// blanks, "=", and a value; the value runs from its first to its last
// non-blank character and keeps everything between (comments too).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The value of a line of the key, or "" (also for another key or an empty value).
std::string lf_keyValue(std::string_view line, std::string_view key);

// True, with the value in `out`, when the line is that key's line with a value.
bool lf_titleLine(std::string_view line, std::string& out);
bool lf_simLine(std::string_view line, std::string& out);
bool lf_modelLine(std::string_view line, std::string& out);
bool lf_textureLine(std::string_view line, std::string& out);
bool lf_atcIdLine(std::string_view line, std::string& out);
bool lf_atcParkingTypesLine(std::string_view line, std::string& out);
// The first ',' item of the value (trimmed; it may be empty).
bool lf_atcParkingCodesLine(std::string_view line, std::string& out);
// The atc_model value, or "".
std::string lf_atcModelValue(std::string_view line);

// The number of a section header as written, "10000" for a header without a
// usable number, "" for any other line (and a "//" comment).
std::string lf_fltsimHeaderNumber(std::string_view line);
// The headers are numbered 0, 1, 2, ...; a file without any is listed as such
// (and is fine). A fault is reported and gives false.
bool lf_checkFltsimNumbers(const std::vector<std::string>& lines, const std::filesystem::path& file);
