#include "foundation/version.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>
#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

#ifndef VNTR_VERSION
#error "VNTR_VERSION (the project's version, e.g. \"10.9.4\") is set by the build"
#endif
constexpr const char* kProgramVersionText = VNTR_VERSION;

// Parses a run of decimal digits into an int; false when it does not fit.
bool lf_toInt(const std::string& digits, int& out)
{
    int v = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) {
        return false;
    }
    out = v;
    return true;
}

bool lf_isDigit(char c) { return c >= '0' && c <= '9'; }

bool lf_anyChar(char c) { return c != '\n' && c != '\r'; }

// Whole-text match of "(\d+).(\d+).(\d+)" (the dots match any character but a
// line end), with the groups a backtracking regular expression finds: the
// longest first group that lets the rest match, then the longest second one.
// One pass over the text: `run[i]` is the length of the digit run from i.
bool lf_matchDotted(const std::string& text, std::string groups[3])
{
    const std::size_t n = text.size();
    if (n < 5) {
        return false;
    }
    std::vector<std::size_t> run(n + 1, 0);
    for (std::size_t i = n; i-- > 0;) {
        run[i] = lf_isDigit(text[i]) ? run[i + 1] + 1 : 0;
    }
    // The third group is a tail of the trailing digit run, so the second
    // separator stands at thirdFrom - 1 or later.
    std::size_t tail = 0;
    while (tail < n && lf_isDigit(text[n - 1 - tail])) {
        ++tail;
    }
    const std::size_t lowestSep2 = n - tail > 0 ? n - tail - 1 : 0;
    for (std::size_t len1 = std::min(run[0], n - 4); len1 >= 1; --len1) {
        if (!lf_anyChar(text[len1])) {
            continue;
        }
        const std::size_t start2 = len1 + 1;
        // The longest second group, ending before the separator that leaves
        // at least one digit of the third.
        const std::size_t sep2 = std::min(start2 + run[start2], n - 2);
        if (sep2 < start2 + 1 || sep2 < lowestSep2 || !lf_anyChar(text[sep2])) {
            continue;
        }
        groups[0] = text.substr(0, len1);
        groups[1] = text.substr(start2, sep2 - start2);
        groups[2] = text.substr(sep2 + 1);
        return true;
    }
    return false;
}

}  // namespace

std::string Version::toString() const { return fmt::format("{}.{}.{}", major, minor, patch); }

Version gf_parseVersion(const std::string& text)
{
    Version v;
    if (text.empty()) {
        return v;
    }
    try {
        std::string groups[3];
        if (lf_matchDotted(text, groups)) {
            int* fields[] = {&v.major, &v.minor, &v.patch};
            for (int i = 0; i < 3; ++i) {
                if (!lf_toInt(groups[i], *fields[i])) {
                    return v;
                }
            }
            return v;
        }
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        if (!json.is_object()) {
            return v;
        }
        const char* names[] = {"major", "minor", "patch"};
        int* fields[] = {&v.major, &v.minor, &v.patch};
        for (int i = 0; i < 3; ++i) {
            const auto it = json.find(names[i]);
            if (it == json.end() || !it->is_number_integer()) {
                return v;
            }
            if (it->is_number_unsigned()) {
                const auto u = it->get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(INT32_MAX)) {
                    return v;
                }
                *fields[i] = static_cast<int>(u);
                continue;
            }
            const auto n = it->get<std::int64_t>();
            if (n < INT32_MIN || n > INT32_MAX) {
                return v;
            }
            *fields[i] = static_cast<int>(n);
        }
    } catch (const std::exception&) {
        // a text that is neither form: the fields read so far stand
    }
    return v;
}

const Version& g_programVersion()
{
    static const Version v = gf_parseVersion(kProgramVersionText);
    return v;
}
