/*
 * Turns file bytes into lines of text and lines back into files. Readers of unknown encoding load
 * the whole file, probe its first bytes and hand all bytes to one decoder, which appends UTF-8
 * lines to the caller's vector. TextFileIn and TextFile take a plainer path that splits the raw
 * bytes without converting them. The writers join everything in memory first and pass it on as one
 * block to the durable writer.
 */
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
        // getline() sets eof only when it ran into the end before finding an LF, so this tells a
        // finished line from an unfinished last one. A CR at the end of an unfinished line is
        // kept.
        const bool endedByLf = !in.eof();
        if (!endedByLf && line.empty()) {
            break;
        }
        if (endedByLf && !line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        // A moved-from string has an unspecified value; clear() puts it back into a known state
        // for the next round.
        line.clear();
    }
    // Reading to the end leaves eof and fail set; they are reset so that the caller can go on
    // using the stream, for example to seek.
    in.clear();
}

// The last line gets a line end too, and an empty container gives no bytes at all, so writing it
// produces an empty file.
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

// Enough of a file's start to tell UTF-16 without a mark from 8-bit text.
constexpr std::size_t kEncodingProbeBytes = 4096;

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
        // The test against start keeps the index from running below zero when the text begins with
        // LF. "a\r\n\r\nb" gives "a", "" and "b".
        if (end > start && bytes[end - 1] == '\r') {
            --end;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = lf + 1;
    }
}

CharacterEncoding gf_encodingOfBytes(std::string_view start)
{
    // Besides guarding the two reads below, this makes units at least 1, so text with no NUL bytes
    // cannot pass the "at least half" tests further down.
    if (start.size() < 2) {
        return CharacterEncoding::ANSI;
    }
    const auto b0 = static_cast<unsigned char>(start[0]);
    const auto b1 = static_cast<unsigned char>(start[1]);
    if (b0 == 0xFF && b1 == 0xFE) {
        return CharacterEncoding::Unicode;
    }
    if (b0 == 0xFE && b1 == 0xFF) {
        return CharacterEncoding::Unicode_big_endian;
    }
    if (b0 == 0xEF && b1 == 0xBB) {
        return CharacterEncoding::UTF8_with_BOM;
    }
    // UTF-16 without a mark: text in the Latin range has a NUL byte in every
    // other place, in the high byte of each unit. 8-bit text has no NUL bytes.
    std::size_t zerosEven = 0;
    std::size_t zerosOdd = 0;
    // A leftover odd byte is ignored, which keeps start[i + 1] inside the text.
    const std::size_t units = start.size() / 2;
    for (std::size_t i = 0; i < units * 2; i += 2) {
        zerosEven += start[i] == '\0' ? 1 : 0;
        zerosOdd += start[i + 1] == '\0' ? 1 : 0;
    }
    // At least half of the units need a zero high byte, and zero low bytes may be at most an
    // eighth as many. "Hi\r\n" as little-endian has 4 units, zerosOdd 4 and zerosEven 0: 8 >= 4
    // and 0 <= 4, so it matches. A block of nothing but NUL bytes fails both tests and ends as
    // ANSI.
    if (zerosOdd * 2 >= units && zerosEven * 8 <= zerosOdd) {
        return CharacterEncoding::Unicode;
    }
    if (zerosEven * 2 >= units && zerosOdd * 8 <= zerosEven) {
        return CharacterEncoding::Unicode_big_endian;
    }
    return CharacterEncoding::ANSI;
}

namespace {

// Opens the file to read its bytes (a folder is not opened); the error number
// when it cannot be opened, else 0.
int lf_openBytes(const std::filesystem::path& path, std::ifstream& in, std::ios::openmode extra)
{
    // The error_code overload does not throw; if the check itself fails, the open below decides.
    // Folders are refused here because on some platforms a folder opens as a stream and fails only
    // when read.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return EISDIR;
    }
    in.open(path, std::ios::binary | extra);
    // The fallback to ENOENT keeps a failed open from returning 0, which callers take as success.
    return in.is_open() ? 0 : (errno != 0 ? errno : ENOENT);
}

void lf_logCannotOpen(const std::filesystem::path& path, int err)
{
    gf_log(fmt::format("cannot open file {} for character encoding, err: {}", path.string(), err));
}

// Appends the lines of a file's bytes, read in the given encoding, as UTF-8;
// false when a UTF-16 line cannot be converted (the lines before it stay).
bool lf_decodeTextLines(std::string_view bytes, CharacterEncoding encoding, std::vector<std::string>& lines)
{
    if (encoding == CharacterEncoding::Unicode || encoding == CharacterEncoding::Unicode_big_endian) {
        // The bytes become 16-bit units before the search for line ends. A byte search for 0x0A
        // would cut characters such as U+010A, whose low byte has that value.
        const std::u16string units = gf_utf16FromBytes(bytes, encoding == CharacterEncoding::Unicode_big_endian);
        std::size_t start = 0;
        while (start < units.size()) {
            std::size_t lf = units.find(u'\n', start);
            const bool last = lf == std::u16string::npos;
            if (last) {
                // With no LF left, the line runs to the end of the units; start then becomes size
                // + 1 and the loop stops. As in gf_splitLines, a CR at the end of such a line
                // stays.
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
    if (encoding == CharacterEncoding::UTF8_with_BOM) {
        // The vector may already hold lines from the caller, so the position of the first new one
        // is remembered: the mark is cut from that line and not from lines[0]. Empty input adds no
        // line, hence the size check.
        const std::size_t first = lines.size();
        gf_splitLines(bytes, lines);
        if (lines.size() > first) {
            lines[first].erase(0, 3);
        }
        return true;
    }
    // No mark: UTF-8 when the bytes are well-formed UTF-8, else Windows-1252
    // (the code page such files are written in).
    if (gf_isUtf8(bytes)) {
        gf_splitLines(bytes, lines);
    } else {
        std::string text;
        gf_windows1252ToUtf8(bytes, text);
        gf_splitLines(text, lines);
    }
    return true;
}

}  // namespace

CharacterEncoding lf_characterEncoding(const std::filesystem::path& path)
{
    std::ifstream in;
    if (const int err = lf_openBytes(path, in, {}); err != 0) {
        lf_logCannotOpen(path, err);
        return CharacterEncoding::none_found;
    }
    std::string start(kEncodingProbeBytes, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    // A file shorter than the probe ends the read early. Without this cut, the NUL padding of the
    // buffer would be counted as file content by the probe.
    start.resize(static_cast<std::size_t>(in.gcount()));
    in.close();
    return gf_encodingOfBytes(start);
}

bool gf_textLinesFromBytes(std::string_view bytes, std::vector<std::string>& lines)
{
    // Only the probe is limited to the start; the decoder gets all the bytes. substr() accepts a
    // count beyond the end, so short texts need no check.
    return lf_decodeTextLines(bytes, gf_encodingOfBytes(bytes.substr(0, kEncodingProbeBytes)), lines);
}

// The caller's encoding is used without probing, and a file that cannot be opened gives false
// without a log entry, unlike gf_readExtTextFileToStringVector.
bool lf_readTextFileByEncoding(CharacterEncoding encoding, const std::filesystem::path& path,
                               std::vector<std::string>& lines)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return false;
    }
    return lf_decodeTextLines(bytes, encoding, lines);
}

bool gf_readExtTextFileToStringVector(const std::filesystem::path& path, std::vector<std::string>& lines)
{
    try {
        std::ifstream in;
        if (const int err = lf_openBytes(path, in, {}); err != 0) {
            lf_logCannotOpen(path, err);
            return false;
        }
        // Probe and decoder work on this one copy, so the encoding cannot come from a different
        // state of the file than the lines.
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            return false;
        }
        return gf_textLinesFromBytes(bytes, lines);
    } catch (const std::exception& e) {
        // Exceptions, such as a failed allocation for a huge file, end here as a logged false.
        // Lines appended before that stay in the vector.
        gf_log(fmt::format("gf_readExtTextFileToStringVector {}", e.what()));
        return false;
    }
}

std::optional<std::string> gf_readFirstLine(const std::filesystem::path& path, std::size_t maxBytes)
{
    TextFileIn in;
    if (!in.open(path)) {
        return std::nullopt;
    }
    // Room for the longest line, its CR and its LF.
    std::string bytes(maxBytes + 2, '\0');
    in.stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.stream.gcount()));
    if (in.stream.bad()) {
        return std::nullopt;
    }
    std::size_t end = bytes.find('\n');
    // No LF was read. Up to maxBytes bytes are then the whole file, a single line without an end;
    // more than that means the line is too long. An empty file gives an empty string, not nullopt.
    if (end == std::string::npos) {
        if (bytes.size() > maxBytes) {
            return std::nullopt;
        }
        end = bytes.size();
    } else if (end > 0 && bytes[end - 1] == '\r') {
        --end;
    }
    // With maxBytes 5, "abcde\r\n" has its LF at 6, loses the CR and passes with 5; "abcdef\n"
    // also has it at 6 but stays at 6 and is refused.
    if (end > maxBytes) {
        return std::nullopt;
    }
    bytes.resize(end);
    return bytes;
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

// Lines are appended, so a second call adds the file again. The returned pointer refers to this
// object's own member and is valid only as long as the object.
std::vector<std::string>* TextFile::readLines(int reserve)
{
    TextFileIn in;
    if (!in.open(path)) {
        return nullptr;
    }
    // A zero or negative count skips the reservation; a negative one cast to size_t would become
    // enormous and make reserve() throw.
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

bool gf_readFileBytes(const std::filesystem::path& path, std::string& bytes, std::uintmax_t limit, bool& tooLarge)
{
    tooLarge = false;
    std::ifstream in;
    // Opening at the end lets tellg() give the size from the same open that reads the data.
    if (const int err = lf_openBytes(path, in, std::ios::ate); err != 0) {
        if (err != ENOENT) {
            lf_logCannotOpen(path, err);
        }
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    // The limit is tested before the buffer grows, so an oversized file costs no memory. A file of
    // exactly limit bytes is accepted.
    if (static_cast<std::uintmax_t>(size) > limit) {
        tooLarge = true;
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // If the file shrank after its size was taken, the buffer is cut to what arrived. A short read
    // sets eof and fail but not bad, so it still counts as success.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}
