#pragma once
// UTF-16 <-> UTF-8 conversion.
#include <string>
#include <string_view>

// The bytes as UTF-16 code units of the given byte order; a leading byte order
// mark (FF FE / FE FF) is skipped; an odd last byte is dropped.
std::u16string gf_utf16FromBytes(std::string_view bytes, bool bigEndian);
// Appends the UTF-8 form to `out`; false at an unpaired surrogate.
bool gf_utf16ToUtf8(std::u16string_view text, std::string& out);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool gf_isUtf8(std::string_view bytes);
// Appends the UTF-8 form of Windows-1252 bytes to `out` (the five bytes the
// code page leaves unassigned map to the control characters of their value).
void gf_windows1252ToUtf8(std::string_view bytes, std::string& out);
