// libFuzzer target: a text file of unknown encoding through the encoding
// probe and the reader. Lines never hold a line feed; a file without a byte
// order mark gives the lines the byte splitter gives; a UTF-16 file read
// completely gives valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    if (utf16 && complete) {
        for (const std::string& line : lines)
            if (!lf_validUtf8(line)) fuzz::fail("a UTF-16 file gave a line that is not UTF-8");
    }
    if (!utf16 && !bytes.starts_with("\xEF\xBB")) {
        std::vector<std::string> split;
        gf_splitLines(bytes, split);
        if (!complete || split != lines) fuzz::fail("the file reader and the byte splitter disagree");
    }
    return 0;
}
