#include "foundation/text_file.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

#include "foundation/durable_write.h"
#include "foundation/log.h"
#include "base/utf.h"
#include "foundation/message_line.h"

namespace {

template <typename Container>
void lf_readStreamLines(std::ifstream& in, Container& lines)
{
    std::string line;
    while (std::getline(in, line)) {
        const bool endedByLf = !in.eof();
        if (!endedByLf && line.empty()) {
            break;
        }
        if (endedByLf && !line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        line.clear();
    }
    in.clear();
}

template <typename Container>
std::string lf_joinLines(const Container& lines)
{
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += kLineEnd;
    }
    return bytes;
}

void lf_reportConversionError(const std::string& text) { gf_postMessage(text, true); }

}  // namespace

void gf_splitLines(std::string_view bytes, std::vector<std::string>& lines)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            return;
        }
        std::size_t end = lf;
        if (end > start && bytes[end - 1] == '\r') {
            --end;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = lf + 1;
    }
}

CharacterEncoding lf_characterEncoding(const std::filesystem::path& path)
{
    std::ifstream in;
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        in.open(path, std::ios::binary);
    } else {
        errno = EISDIR;
    }
    if (!in.is_open()) {
        const int err = errno;
        gf_log(fmt::format("cannot open file {} for character encoding, err: {}", path.string(), err));
        return CharacterEncoding::none_found;
    }
    unsigned char bytes[2] = {0, 0};
    in.read(reinterpret_cast<char*>(bytes), 2);
    const std::streamsize got = in.gcount();
    in.close();
    if (got < 2) {
        return CharacterEncoding::ANSI;
    }
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
        return CharacterEncoding::Unicode;
    }
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
        return CharacterEncoding::Unicode_big_endian;
    }
    if (bytes[0] == 0xEF && bytes[1] == 0xBB) {
        return CharacterEncoding::UTF8_with_BOM;
    }
    return CharacterEncoding::ANSI;
}

bool lf_readTextFileByEncoding(CharacterEncoding encoding, const std::filesystem::path& path,
                               std::vector<std::string>& lines)
{
    if (encoding == CharacterEncoding::Unicode || encoding == CharacterEncoding::Unicode_big_endian) {
        std::ifstream in(path, std::ios::binary);
        if (!in.is_open()) {
            return false;
        }
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            return false;
        }
        const std::u16string units = gf_utf16FromBytes(bytes, encoding == CharacterEncoding::Unicode_big_endian);
        std::size_t start = 0;
        while (start < units.size()) {
            std::size_t lf = units.find(u'\n', start);
            const bool last = lf == std::u16string::npos;
            if (last) {
                lf = units.size();
            }
            std::size_t end = lf;
            if (!last && end > start && units[end - 1] == u'\r') {
                --end;
            }
            std::string line;
            if (!gf_utf16ToUtf8(std::u16string_view(units).substr(start, end - start), line)) {
                lf_reportConversionError(
                    fmt::format("conversion from error from utf16 to utf8, code: {}", EILSEQ));
                return false;
            }
            lines.push_back(std::move(line));
            start = lf + 1;
        }
        return true;
    }
    TextFileIn in;
    if (!in.open(path)) {
        return false;
    }
    const std::size_t first = lines.size();
    in.readLines(lines);
    if (in.stream.bad()) {
        return false;
    }
    if (encoding == CharacterEncoding::UTF8_with_BOM && lines.size() > first) {
        lines[first].erase(0, 3);
    }
    return true;
}

bool gf_readExtTextFileToStringVector(const std::filesystem::path& path, std::vector<std::string>& lines)
{
    try {
        const CharacterEncoding encoding = lf_characterEncoding(path);
        if (encoding == CharacterEncoding::none_found) {
            return false;
        }
        return lf_readTextFileByEncoding(encoding, path, lines);
    } catch (const std::exception& e) {
        gf_log(fmt::format("gf_readExtTextFileToStringVector {}", e.what()));
        return false;
    }
}

TextFileIn::~TextFileIn()
{
    if (stream.is_open()) {
        stream.close();
    }
}

bool TextFileIn::open(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return false;
    }
    stream.open(path, std::ios::binary);
    return stream.is_open();
}

void TextFileIn::readLines(std::vector<std::string>& lines) { lf_readStreamLines(stream, lines); }
void TextFileIn::readLines(std::list<std::string>& lines) { lf_readStreamLines(stream, lines); }

std::vector<std::string>* TextFile::readLines(int reserve)
{
    TextFileIn in;
    if (!in.open(path)) {
        return nullptr;
    }
    if (reserve > 0) {
        lines.reserve(static_cast<std::size_t>(reserve));
    }
    in.readLines(lines);
    in.stream.close();
    return lines.empty() ? nullptr : &lines;
}

bool gf_writeTextFile(const std::string& text, const std::filesystem::path& path, bool newline)
{
    return gf_writeFileDurably(path, newline ? text + std::string(kLineEnd) : text);
}

bool gf_writeLinesToFile(const std::vector<std::string>& lines, const std::filesystem::path& path)
{
    return gf_writeFileDurably(path, lf_joinLines(lines));
}

bool gf_writeListToFile(const std::list<std::string>& lines, const std::filesystem::path& path)
{
    return gf_writeFileDurably(path, lf_joinLines(lines));
}
