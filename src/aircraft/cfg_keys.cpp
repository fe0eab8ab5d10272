/*
 * Reads single lines of an aircraft configuration file and checks the numbering of its sections.
 * The accessors for the separate keys all rest on lf_keyValue, which matches the key and cuts out
 * the value. The section check turns each line into a header number text, collects the numbers and
 * compares them, sorted, with 0, 1, 2 and so on. No state is kept between calls.
 */
#include "aircraft/cfg_keys.h"

#include "aircraft/scan_reports.h"
#include "foundation/log.h"
#include "foundation/strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

bool lf_isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

char lf_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` begins at `at` with `word`, ignoring ASCII case.
bool lf_startsNoCase(std::string_view text, std::size_t at, std::string_view word)
{
    // `at` must not lie beyond the end of the text, or the unsigned difference wraps round. The
    // callers get it from lf_skipBlanks, which stops at the size.
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lf_lower(text[at + i]) != lf_lower(word[i])) return false;
    }
    return true;
}

std::size_t lf_skipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && lf_isBlank(text[at])) ++at;
    return at;
}

} // namespace

// For "  Title = A320 CFM " and the key "title", the key starts at 2, "=" stands at 8 and the
// value runs from 10 up to 18, giving "A320 CFM".
std::string lf_keyValue(std::string_view line, std::string_view key)
{
    std::size_t at = lf_skipBlanks(line, 0);
    if (!lf_startsNoCase(line, at, key)) return {};
    at = lf_skipBlanks(line, at + key.size());
    // Requiring "=" next, after blanks at most, keeps a longer key that begins the same way from
    // matching: "titles=x" is no title line.
    if (at >= line.size() || line[at] != '=') return {};
    at = lf_skipBlanks(line, at + 1);
    std::size_t end = line.size();
    while (end > at && lf_isBlank(line[end - 1])) --end;
    return std::string(line.substr(at, end - at));
}

namespace {
// `out` is written only on success, so a caller can try line after line and keep the value found
// before.
bool lf_keyLine(std::string_view line, std::string_view key, std::string& out)
{
    std::string value = lf_keyValue(line, key);
    if (value.empty()) return false;
    out = std::move(value);
    return true;
}
} // namespace

bool lf_titleLine(std::string_view line, std::string& out) { return lf_keyLine(line, "title", out); }
bool lf_simLine(std::string_view line, std::string& out) { return lf_keyLine(line, "sim", out); }
bool lf_modelLine(std::string_view line, std::string& out) { return lf_keyLine(line, "model", out); }
bool lf_textureLine(std::string_view line, std::string& out) { return lf_keyLine(line, "texture", out); }
bool lf_atcIdLine(std::string_view line, std::string& out) { return lf_keyLine(line, "atc_id", out); }
bool lf_atcParkingTypesLine(std::string_view line, std::string& out)
{
    return lf_keyLine(line, "atc_parking_types", out);
}
// Differs from the other accessors in that an empty first item still counts as found: the result
// is true with `out` empty.
bool lf_atcParkingCodesLine(std::string_view line, std::string& out)
{
    const std::string value = lf_keyValue(line, "atc_parking_codes");
    if (value.empty()) return false;
    const std::vector<std::string> items = gf_splitComma(value);
    out = items.empty() ? std::string() : items.front();
    return true;
}
std::string lf_atcModelValue(std::string_view line) { return lf_keyValue(line, "atc_model"); }

std::string lf_fltsimHeaderNumber(std::string_view line)
{
    if (line.size() >= 2 && line.substr(0, 2) == "//") return {};
    std::size_t at = lf_skipBlanks(line, 0);
    if (lf_startsNoCase(line, at, "[fltsim.")) {
        // "[fltsim." has 8 characters. "[fltsim.12]" gives "12", and only blanks may follow the
        // bracket.
        const std::size_t digits = at + 8;
        std::size_t end = digits;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
        if (end > digits && end < line.size() && line[end] == ']' && lf_skipBlanks(line, end + 1) == line.size())
            return std::string(line.substr(digits, end - digits));
    }
    // Reached by headers such as "[fltsim.]", "[fltsim.x]" or one with text after its bracket.
    if (line.find("[fltsim.") != std::string_view::npos || line.find("[FLTSIM.") != std::string_view::npos)
        return "10000";
    return {};
}

bool lf_checkFltsimNumbers(const std::vector<std::string>& lines, const std::filesystem::path& file)
{
    std::vector<std::int32_t> numbers;
    for (const std::string& line : lines) {
        const std::string digits = lf_fltsimHeaderNumber(line);
        if (digits.empty()) continue;
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The text holds digits only, so what fails here is a number too large for 32 bits. It
        // ends the check at once.
        if (error != std::errc() || end != digits.data() + digits.size()) {
            gf_logError(fmt::format("fltsim num {} incorrect", line));
            return false;
        }
        numbers.push_back(number);
    }
    if (numbers.empty()) {
        lf_reportNoFltsimSection(file);
        return true;
    }
    // After sorting, the order of the sections in the file no longer matters, and each number must
    // equal its index. A gap (0, 2) fails at index 1 and names 2; a duplicate (0, 1, 1) fails at
    // index 2 and names 1. Only the first mismatch is reported.
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == static_cast<std::int32_t>(i)) continue;
        lf_reportInvalidCfgFile(file.string() + " contains " +
                                (numbers[i] == 10000 ? std::string("a [fltsim.] section without a number")
                                                     : fmt::format("non-consecutive [fltsim.x] numbers at .x={}",
                                                                   numbers[i])));
        return false;
    }
    return true;
}
