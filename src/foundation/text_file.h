#pragma once
// Text files of any encoding: the encoding probe, the reader that turns UTF-16
// (either byte order, with a byte order mark), UTF-8 with a mark and 8-bit
// files into UTF-8 lines, and the writers of the program's own text files
// (lines end in CR LF).
//
// Lines: a line ends at LF; a CR directly before the LF is not part of it; a
// last line without LF is delivered; a final LF adds no empty line.
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

enum class CharacterEncoding {
    ANSI = 0,                // no byte order mark: bytes as they are
    Unicode = 1,             // UTF-16 little-endian, FF FE
    Unicode_big_endian = 2,  // UTF-16 big-endian, FE FF
    UTF8_with_BOM = 3,       // EF BB (BF)
    UTF8_without_BOM = 4,    // never produced by the probe; read like ANSI
    none_found = 5,          // the file could not be opened
};

// Probes the first two bytes; logs and gives none_found when the file cannot be opened.
CharacterEncoding lf_characterEncoding(const std::filesystem::path& path);
// Appends the file's lines as UTF-8; false when it cannot be opened or a UTF-16
// line cannot be converted (the lines before it stay).
bool lf_readTextFileByEncoding(CharacterEncoding encoding, const std::filesystem::path& path,
                               std::vector<std::string>& lines);
// Probe, then read: the entry point for files of unknown encoding. False when
// the file cannot be read completely.
bool gf_readExtTextFileToStringVector(const std::filesystem::path& path, std::vector<std::string>& lines);

// Splits bytes into lines by the rules above (appending).
void gf_splitLines(std::string_view bytes, std::vector<std::string>& lines);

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
