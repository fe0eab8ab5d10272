/*
 * Cuts, compares and formats short texts and keeps no state between calls. The comma and semicolon
 * splitters share one template that trims each item and appends it to the container it is given,
 * so they treat empty items alike. The list normaliser rejoins what the comma splitter returns.
 */
#include "foundation/strings.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace {

template <typename Out>
void lf_split(std::string_view text, char separator, Out& out)
{
    std::size_t start = 0;
    // The loop ends when start reaches the size, so "a,,b," gives "a", "" and "b", with nothing
    // for the last comma.
    while (start < text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            out.push_back(gf_trim(text.substr(start)));
            break;
        }
        out.push_back(gf_trim(text.substr(start, end - start)));
        start = end + 1;
    }
}

}  // namespace

std::vector<std::string> gf_splitComma(const std::string& text)
{
    std::vector<std::string> items;
    items.reserve(24);
    lf_split(text, ',', items);
    return items;
}

std::vector<std::string> gf_splitSemicolon(std::string_view text)
{
    std::vector<std::string> items;
    items.reserve(16);
    lf_split(text, ';', items);
    return items;
}

std::list<std::string> gf_splitCommaToSortedList(std::string_view text)
{
    std::list<std::string> items;
    lf_split(text, ',', items);
    items.sort();
    // unique() drops only neighbouring duplicates, so the sort has to come first.
    items.unique();
    return items;
}

void gf_normalizeCommaList(std::string& list)
{
    // Without a blank the list stays untouched, so "a,b," keeps its last comma while "a, b,"
    // becomes "a,b".
    if (list.find_first_of(kAsciiBlanks) == std::string::npos) {
        return;
    }
    std::string joined;
    joined.reserve(271);
    for (const std::string& item : gf_splitComma(list)) {
        joined += item;
        joined += ',';
    }
    // Every item was followed by a comma; the last one goes. The check keeps pop_back() off an
    // empty string.
    if (!joined.empty()) {
        joined.pop_back();
    }
    list = std::move(joined);
}

std::string gf_splitAtColon(std::string_view text, std::string& after)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        after.clear();
        return std::string(text);
    }
    const std::string_view rest = text.substr(colon + 1);
    if (rest.find(':') == std::string_view::npos) {
        after = std::string(rest);
    }
    return std::string(text.substr(0, colon));
}

std::string gf_pathElementText(std::string_view line)
{
    constexpr std::string_view kOpen = "<Path>";
    constexpr std::string_view kClose = "</Path>";
    std::string result;
    result.reserve(256);
    const std::size_t open = line.find(kOpen);
    const std::size_t close = line.find(kClose);
    if (open == std::string_view::npos || close == std::string_view::npos) {
        return result;
    }
    const std::size_t start = open + kOpen.size();
    if (close < start) {
        result = line.substr(start);
    } else {
        result = line.substr(start, close - start);
    }
    return result;
}

bool gf_upperEquals(const std::string& upper, std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), gf_asciiUpper);
    return text == upper;
}

bool gf_equalsWithStar(const std::string& name, const std::string& text)
{
    // The size test comes first: it guarantees at least one character, which back() needs.
    return text.size() == name.size() + 1 && text.back() == '*' && text.compare(0, name.size(), name) == 0;
}

std::string gf_latLonText(const LatLon& position) { return fmt::format("{:.6f},{:.6f}", position.lat, position.lon); }

std::string gf_floatText(float x)
{
    // Infinity equals its own truncation, so the finite test sends it to the second format. 2.0
    // gives "2", 2.5 gives "2.5".
    if (std::isfinite(x) && std::trunc(x) == x) {
        return fmt::format("{:.0f}", x);
    }
    return fmt::format("{:.1F}", x);
}
