#pragma once
// The byte forms a text file of another program comes in, made from a UTF-8
// text: for tables that read the same content in every form.
#include <string>
#include <string_view>
#include <vector>

enum class TextForm {
    utf8,           // no byte order mark
    utf8Bom,        // EF BB BF first
    windows1252,    // 8 bits a letter, no mark
    utf16le,        // FF FE first
    utf16be,        // FE FF first
    utf16leNoMark,  // little-endian without a mark
    utf16beNoMark,  // big-endian without a mark
};

struct TextFormName {
    TextForm form;
    const char* name;
};
// Every form, with a name for test traces.
const std::vector<TextFormName>& gf_everyTextForm();

// The bytes of the UTF-8 text in the form. Windows-1252 takes the letters of
// Latin-1 and the euro sign; any other letter throws std::invalid_argument.
std::string gf_encodeText(std::string_view utf8, TextForm form);
