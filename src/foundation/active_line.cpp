/*
 * Decides by plain substring search: one spelling from each of two word lists must occur, in
 * either order, with no parsing of the line.
 */
#include "foundation/active_line.h"

namespace {
bool lf_holdsAny(std::string_view line, std::initializer_list<std::string_view> words)
{
    for (const std::string_view word : words) {
        if (line.find(word) != std::string_view::npos) return true;
    }
    return false;
}
} // namespace

bool gf_lineIsActiveTrue(std::string_view line)
{
    return lf_holdsAny(line, {"Active", "ACTIVE", "active"}) && lf_holdsAny(line, {"True", "TRUE", "true"});
}
