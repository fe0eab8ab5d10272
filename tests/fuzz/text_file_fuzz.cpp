// libFuzzer target: a text file of unknown encoding through the encoding
// probe and the reader. Lines never hold a line feed; a file without a byte
// order mark is read whole into UTF-8 lines, those the byte splitter gives
// when the file is UTF-8, converted ones when it is not; a UTF-16 file read
// completely gives valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf.h"
#include "foundation/text_file.h"
#include "fuzz_support.h"

namespace {

// Lead bytes and continuation bytes in their places (the converter's output
// is checked for its form, not for overlong forms).
bool lf_validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (n < 0 || s.size() - i - 1 < static_cast<std::size_t>(n)) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::textOf(data, size);
    const auto file = fuzz::writeFile(fuzz::scratchFolder() / "text.txt", bytes);
    std::vector<std::string> lines;
    const bool complete = gf_readExtTextFileToStringVector(file, lines);
    for (const std::string& line : lines)
        if (line.find('\n') != std::string::npos) fuzz::fail("a line holds a line feed");

    const CharacterEncoding encoding = lf_characterEncoding(file);
    const bool utf16 = encoding == CharacterEncoding::Unicode || encoding == CharacterEncoding::Unicode_big_endian;
    if (utf16 && complete) {
        for (const std::string& line : lines)
            if (!lf_validUtf8(line)) fuzz::fail("a UTF-16 file gave a line that is not UTF-8");
    }
    if (encoding == CharacterEncoding::ANSI) {
        if (!complete) fuzz::fail("a file without a byte order mark was not read whole");
        for (const std::string& line : lines)
            if (!lf_validUtf8(line)) fuzz::fail("a file without a byte order mark gave a line that is not UTF-8");
        std::vector<std::string> split;
        gf_splitLines(bytes, split);
        const bool unchanged = split == lines;
        if (gf_isUtf8(bytes) != unchanged) fuzz::fail("a UTF-8 file was changed, or an 8-bit one was not converted");
    }
    return 0;
}
