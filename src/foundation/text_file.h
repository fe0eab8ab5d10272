#pragma once
// Text files of any encoding: the encoding probe, the reader that turns UTF-16
// (either byte order, with a byte order mark or without one), UTF-8 with a
// mark and files without a mark (UTF-8 when their bytes are well-formed UTF-8,
// else Windows-1252) into UTF-8 lines, and the writers of the program's own
// text files (lines end in CR LF).
//
// Lines: a line ends at LF; a CR directly before the LF is not part of it; a
// last line without LF is delivered; a final LF adds no empty line.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class CharacterEncoding {
    ANSI = 0,                // no byte order mark: UTF-8, or Windows-1252 when not UTF-8
    Unicode = 1,             // UTF-16 little-endian, FF FE (or no mark)
    Unicode_big_endian = 2,  // UTF-16 big-endian, FE FF (or no mark)
    UTF8_with_BOM = 3,       // EF BB (BF)
    UTF8_without_BOM = 4,    // never produced by the probe; read like ANSI
    none_found = 5,          // the file could not be opened
};

// The encoding of a file that starts with these bytes: a byte order mark in
// the first two bytes, else UTF-16 when NUL bytes fill every other place
// (little-endian when they are the odd bytes), else ANSI.
CharacterEncoding gf_encodingOfBytes(std::string_view start);
// Probes the file's start; logs and gives none_found when the file cannot be opened.
CharacterEncoding lf_characterEncoding(const std::filesystem::path& path);
// Appends the lines of a whole file's bytes held in memory, as UTF-8: its
// encoding probed from its start as lf_characterEncoding probes the file;
// false when a UTF-16 line cannot be converted (the lines before it stay).
bool gf_textLinesFromBytes(std::string_view bytes, std::vector<std::string>& lines);
// Appends the file's lines as UTF-8; false when it cannot be opened or a UTF-16
// line cannot be converted (the lines before it stay).
bool lf_readTextFileByEncoding(CharacterEncoding encoding, const std::filesystem::path& path,
                               std::vector<std::string>& lines);
// The file read once and its lines appended as gf_textLinesFromBytes gives
// them: the entry point for files of unknown encoding. False (logged as by the
// probe when it cannot be opened) when the file cannot be read completely.
bool gf_readExtTextFileToStringVector(const std::filesystem::path& path, std::vector<std::string>& lines);

// The file read into memory with one open: false when it cannot be opened
// (logged as by the probe; a file that is gone is not logged) or read, and
// when it has more than `limit` bytes (`tooLarge` set then, nothing read).
bool gf_readFileBytes(const std::filesystem::path& path, std::string& bytes, std::uintmax_t limit, bool& tooLarge);

// Splits bytes into lines by the rules above (appending).
void gf_splitLines(std::string_view bytes, std::vector<std::string>& lines);

// The first line of a file (up to its LF, without a CR before it), reading no
// more than `maxBytes` bytes of it; nothing when the file cannot be opened or
// its first line is longer than that.
std::optional<std::string> gf_readFirstLine(const std::filesystem::path& path, std::size_t maxBytes);

class TextFileIn {
public:
    virtual ~TextFileIn();
    bool open(const std::filesystem::path& path);
    void readLines(std::vector<std::string>& lines);
    void readLines(std::list<std::string>& lines);
    std::ifstream stream;
};

struct TextFile {
    std::filesystem::path path;
    std::vector<std::string> lines;
    // Reads all lines of `path`; null when the file cannot be opened or has no lines.
    std::vector<std::string>* readLines(int reserve);
};

// The writers of the program's text files (each line followed by CR LF; the
// text with or without one), each written whole through the durable writer
// (foundation/durable_write.h): false when the file cannot be written, and the
// old file then stays as it was.
bool gf_writeTextFile(const std::string& text, const std::filesystem::path& path, bool newline);
bool gf_writeLinesToFile(const std::vector<std::string>& lines, const std::filesystem::path& path);
bool gf_writeListToFile(const std::list<std::string>& lines, const std::filesystem::path& path);
