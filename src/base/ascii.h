#pragma once
// The ASCII text helpers every unit uses: case of the letters a..z and A..Z
// only (no locale, bytes above 127 unchanged, so UTF-8 texts stay intact),
// and trimming of blanks, tabs, CR and LF. Header only; any thread.
#include <algorithm>
#include <string>
#include <string_view>

// What trimming takes off both ends of a text.
inline constexpr std::string_view kAsciiBlanks = " \t\r\n";

constexpr char gf_asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char gf_asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string gf_toUpper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), gf_asciiUpper);
    return out;
}

inline std::string gf_toLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), gf_asciiLower);
    return out;
}

// The text without leading and trailing blanks, tabs, CR and LF.
constexpr std::string_view gf_trimView(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kAsciiBlanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kAsciiBlanks);
    return text.substr(first, last - first + 1);
}

inline std::string gf_trim(std::string_view text) { return std::string(gf_trimView(text)); }

// Equal when the case of ASCII letters is ignored.
constexpr bool gf_equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return gf_asciiUpper(x) == gf_asciiUpper(y); });
}

// `part` occurs in `text`, ignoring the case of ASCII letters (an empty part
// always does). The part is a plain text, not a pattern.
inline bool gf_containsNoCase(std::string_view text, std::string_view part) {
    const auto it = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                [](char a, char b) { return gf_asciiUpper(a) == gf_asciiUpper(b); });
    return it != text.end() || part.empty();
}
