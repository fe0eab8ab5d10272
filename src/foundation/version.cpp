#include "foundation/version.h"

#include <charconv>
#include <cstdint>
#include <string_view>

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

bool lf_allDigits(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool lf_anyChar(char c) { return c != '\n' && c != '\r'; }

// Whole-text match of "(\d+).(\d+).(\d+)" (the dots match any character but a
// line end), with the groups as the regular expression's backtracking finds them.
bool lf_matchDotted(const std::string& text, std::string groups[3])
{
    const std::size_t n = text.size();
    for (std::size_t len1 = n; len1 >= 1; --len1) {
        if (len1 + 4 > n || !lf_allDigits(std::string_view(text).substr(0, len1)) || !lf_anyChar(text[len1])) {
            continue;
        }
        const std::size_t start2 = len1 + 1;
        for (std::size_t len2 = n - start2; len2 >= 1; --len2) {
            const std::size_t sep2 = start2 + len2;
            if (sep2 + 2 > n || !lf_allDigits(std::string_view(text).substr(start2, len2)) || !lf_anyChar(text[sep2])) {
                continue;
            }
            const std::string_view third = std::string_view(text).substr(sep2 + 1);
            if (lf_allDigits(third)) {
                groups[0] = text.substr(0, len1);
                groups[1] = text.substr(start2, len2);
                groups[2] = std::string(third);
                return true;
            }
        }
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
