#pragma once
// Small text functions shared by every unit (the ASCII case and trim helpers
// are in base/ascii.h, included here).
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "foundation/geometry.h"

// Split at ',' / ';' with each item trimmed: empty inner items are kept, a
// trailing separator adds no item, an empty text gives no item.
std::vector<std::string> gf_splitComma(const std::string& text);
std::vector<std::string> gf_splitSemicolon(std::string_view text);
// The ',' items, trimmed, sorted (byte order), without duplicates.
std::list<std::string> gf_splitCommaToSortedList(std::string_view text);
// When the list holds a blank, tab, LF or CR: its trimmed ',' items joined with ','.
void gf_normalizeCommaList(std::string& list);
// The text before the first ':'; `after` becomes the text behind it only when
// that holds no further ':' (cleared when there is no ':').
std::string gf_splitAtColon(std::string_view text, std::string& after);
// The text between "<Path>" and "</Path>" of a line; empty when either is missing.
std::string gf_pathElementText(std::string_view line);
// `text` with a..z upper-cased equals `upper`.
bool gf_upperEquals(const std::string& upper, std::string text);
// text == name + "*".
bool gf_equalsWithStar(const std::string& name, const std::string& text);
// "{:.6f},{:.6f}" of latitude and longitude.
std::string gf_latLonText(const LatLon& position);
// "{:.0f}" for a whole number, otherwise "{:.1F}".
std::string gf_floatText(float x);
