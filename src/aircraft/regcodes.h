#pragma once
// Registration codes that tie a livery title to the registrations of the real
// aircraft that wear it: "AIG-regcodes.xml" (downloaded, registrations stored
// scrambled) and the user's regcode text files in input/my_regcodes. The
// readers append to the caller's list and keep no state; they run on the
// start-up thread.
#include <filesystem>
#include <list>
#include <string>

struct RegcodeEntry {
    std::string title;
    std::list<std::string> regcodes;  // unscrambled; empty: a title that must not be used
    bool special = false;             // kept out of the random picks of the matching

    bool operator==(const RegcodeEntry&) const = default;
};

// Reads "AIG-regcodes.xml"; false only when the file cannot be loaded. Keeps
// copies of the last two readings beside it ("AIG-regcodes0.xml", "...00.xml").
bool gf_readAigRegcodes(const std::filesystem::path& path, std::list<RegcodeEntry>& entries);
// Reads every ".TXT" file (any case) directly in the folder; false when a line
// was wrong or the reading failed (the entries read until then stay).
bool gf_readRegcodeFiles(const std::filesystem::path& folder, std::list<RegcodeEntry>& entries);

// One line of a regcode text file: "title" (must not be used), "title;reg1,reg2"
// or "title;reg1,reg2;#" (special). Clears `ok` on a wrong line.
void lf_parseRegcodeLine(const std::string& line, const std::filesystem::path& file, std::list<RegcodeEntry>& entries,
                         bool& ok);
// The registrations of 3..12 characters, in order; each other one is logged and clears `ok`.
std::list<std::string> lf_joinValidRegcodes(const std::list<std::string>& regcodes, const std::filesystem::path& file,
                                            bool& ok);
