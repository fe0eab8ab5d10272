#include "foundation/version.h"

#include <charconv>
#include <regex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

constexpr const char* kProgramVersionText = "10.9.4";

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

}  // namespace

std::string Version::toString() const { return fmt::format("{}.{}.{}", major, minor, patch); }

Version gf_parseVersion(const std::string& text)
{
    Version v;
    if (text.empty()) {
        return v;
    }
    try {
        static const std::regex pattern(R"((\d+).(\d+).(\d+))");
        std::smatch m;
        if (std::regex_match(text, m, pattern)) {
            int* fields[] = {&v.major, &v.minor, &v.patch};
            for (int i = 0; i < 3; ++i) {
                if (!lf_toInt(m[i + 1].str(), *fields[i])) {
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
