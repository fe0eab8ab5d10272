/*
 * Turns UTF-8 text into the bytes of another text form. gf_encodeText copies the text for the two
 * UTF-8 forms; for the others lf_codePoints decodes it first, and the code points are then written
 * as UTF-16 units or as single Windows-1252 bytes. Text that ends inside a sequence throws
 * std::invalid_argument there.
 */
#include "support/text_encodings.h"

#include <cstdint>
#include <stdexcept>

namespace {

std::vector<char32_t> lf_codePoints(std::string_view utf8)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone decides the length: 0xE2 is below 0xF0, so three bytes. The bytes
        // after it are taken as they come, so the text has to be valid UTF-8.
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (i + length > utf8.size()) throw std::invalid_argument("cut UTF-8 text");
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        // Six bits come from each following byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC, the
        // euro sign.
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        points.push_back(c);
        i += length;
    }
    return points;
}

void lf_appendUnit(std::string& out, char16_t unit, bool bigEndian)
{
    const char lo = static_cast<char>(unit & 0xFF);
    const char hi = static_cast<char>(unit >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
}

std::string lf_utf16(std::string_view utf8, bool bigEndian, bool mark)
{
    std::string out;
    if (mark) lf_appendUnit(out, 0xFEFF, bigEndian);
    for (const char32_t c : lf_codePoints(utf8)) {
        if (c < 0x10000) {
            lf_appendUnit(out, static_cast<char16_t>(c), bigEndian);
        } else {
            // Above 0xFFFF a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which gives
            // the units 0xD83D and 0xDE00.
            lf_appendUnit(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), bigEndian);
            lf_appendUnit(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), bigEndian);
        }
    }
    return out;
}

std::string lf_windows1252(std::string_view utf8)
{
    std::string out;
    for (const char32_t c : lf_codePoints(utf8)) {
        // In these two ranges the Windows-1252 byte equals the code point; the euro sign has its
        // own byte, 0x80.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            out += static_cast<char>(c);
        else if (c == 0x20AC)
            out += '\x80';
        else
            throw std::invalid_argument("no Windows-1252 letter");
    }
    return out;
}

} // namespace

const std::vector<TextFormName>& gf_everyTextForm()
{
    static const std::vector<TextFormName> forms = {
        {TextForm::utf8, "UTF-8"},
        {TextForm::utf8Bom, "UTF-8 with mark"},
        {TextForm::windows1252, "Windows-1252"},
        {TextForm::utf16le, "UTF-16 LE"},
        {TextForm::utf16be, "UTF-16 BE"},
        {TextForm::utf16leNoMark, "UTF-16 LE without mark"},
        {TextForm::utf16beNoMark, "UTF-16 BE without mark"},
    };
    return forms;
}

std::string gf_encodeText(std::string_view utf8, TextForm form)
{
    switch (form) {
    case TextForm::utf8:
        return std::string(utf8);
    case TextForm::utf8Bom:
        return "\xEF\xBB\xBF" + std::string(utf8);
    case TextForm::windows1252:
        return lf_windows1252(utf8);
    case TextForm::utf16le:
        return lf_utf16(utf8, false, true);
    case TextForm::utf16be:
        return lf_utf16(utf8, true, true);
    case TextForm::utf16leNoMark:
        return lf_utf16(utf8, false, false);
    case TextForm::utf16beNoMark:
        return lf_utf16(utf8, true, false);
    }
    return {};
}
