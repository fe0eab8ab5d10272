// The readers of "AIG-regcodes.xml" and of the user's regcode text files.
#include "aircraft/regcodes.h"

#include "aircraft/aircraft_paths.h"
#include "aircraft/dbase.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"
#include "foundation/xml.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <exception>

namespace fs = std::filesystem;

const fs::path g_aigRegcodesPath{fs::path("input") / "AIG-regcodes.xml"};

namespace {

// Both limits include their end values. They apply to the items of a list; a registration standing
// alone is held only to the upper one.
constexpr std::size_t kMaxRegcodeLength = 12;
constexpr std::size_t kMinListedRegcodeLength = 3;
constexpr const char* kSpecialMark = "#";

const char* lf_plural(std::size_t count) { return count == 1 ? "" : "s"; }

} // namespace

// Loads the whole document into memory, then appends one entry per livery element that has a
// title. A document without the expected root simply yields no entries and still returns true.
bool gf_readAigRegcodes(const fs::path& path, std::list<RegcodeEntry>& entries)
{
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) {
        gf_logError(fmt::format("Failed to load {}", path.string()));
        return false;
    }
    for (const pugi::xml_node livery : doc.child("AIG-regcodes").children("livery")) {
        std::string title = gf_attributeText(livery, "title");
        if (title.empty()) continue;
        // The list is sorted while the registrations are still scrambled, so after the next line
        // its order need not be alphabetical.
        std::list<std::string> regcodes = gf_splitCommaToSortedList(gf_attributeText(livery, "reg"));
        for (std::string& reg : regcodes) reg = gf_decryptRegcode(reg);
        entries.push_back({std::move(title), std::move(regcodes), gf_attributeBool(livery, "special")});
    }
    // Rotated only after a successful load, so a file that cannot be parsed does not push out the
    // earlier copies.
    gf_rotateFile(path);
    gf_log(fmt::format("{} liverie{} read from {}", entries.size(), lf_plural(entries.size()), path.string()));
    return true;
}

std::list<std::string> lf_joinValidRegcodes(const std::list<std::string>& regcodes, const fs::path& file, bool& ok)
{
    std::list<std::string> valid;
    for (const std::string& reg : regcodes) {
        if (reg.size() >= kMinListedRegcodeLength && reg.size() <= kMaxRegcodeLength) {
            valid.push_back(reg);
        } else {
            gf_logError(fmt::format("wrong regcode length \"{}\" in {}", reg, file.string()));
            ok = false;
        }
    }
    return valid;
}

// Sorts a line into one of several cases by its semicolons. "Some Title" becomes a must-not-use
// entry, "Some Title;PH-ABC" a special one, and "Some Title;PH-ABC,PH-ABD" a normal one unless a
// third field "#" follows. Four fields, or registrations without a title, clear `ok`; lines that
// bind nothing are passed over.
void lf_parseRegcodeLine(const std::string& line, const fs::path& file, std::list<RegcodeEntry>& entries, bool& ok)
{
    if (line.empty()) return;
    const std::vector<std::string> fields = gf_splitSemicolon(line);
    // Only a line without ';' names a title that must not be used: "title;" binds
    // nothing and makes no entry.
    if (line.find(';') == std::string::npos) {
        if (fields.size() == 1 && !fields[0].empty()) entries.push_back({fields[0], {}, false});
        return;
    }
    if (fields.size() < 2) return;
    // Registrations bound to no title are a wrong line as well.
    if (fields.size() > 3 || fields[0].empty()) {
        gf_logError(fmt::format("{}: wrong format \"{}\"", file.string(), line));
        ok = false;
        return;
    }
    std::list<std::string> regcodes = gf_splitCommaToSortedList(fields[1]);
    // "title; , " binds no registration and says nothing.
    if (std::all_of(regcodes.begin(), regcodes.end(), [](const std::string& reg) { return reg.empty(); })) return;
    // The lone-registration rule is for a field of one item. ",ABCDE" holds two:
    // the empty one is of a wrong length for a list and binds nothing.
    if (gf_splitComma(fields[1]).size() == 1) {
        if (fields[1].size() > kMaxRegcodeLength) {
            gf_logError(fmt::format("wrong regcode length \"{}\" in {}", fields[1], file.string()));
            ok = false;
            return;
        }
        entries.push_back({fields[0], std::move(regcodes), true});
        return;
    }
    // The third field must be exactly "#"; other text there is accepted but does not make the
    // entry special.
    const bool special = fields.size() == 3 && fields[2] == kSpecialMark;
    std::list<std::string> valid = lf_joinValidRegcodes(regcodes, file, ok);
    // Pushing the entry with an empty list would turn it into a must-not-use title. `ok` needs no
    // change, because reaching this point means lf_joinValidRegcodes rejected every item and
    // cleared it already.
    if (valid.empty()) {
        gf_logError(fmt::format("{} ; regs empty? ", file.string()));
        return;
    }
    entries.push_back({fields[0], std::move(valid), special});
}

// The order in which directory_iterator returns files is unspecified, so when two files bind the
// same registration, the one that wins the later merge is not determined by file name.
bool gf_readRegcodeFiles(const fs::path& folder, std::list<RegcodeEntry>& entries)
{
    bool ok = true;
    try {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            // Subfolders are not entered, and the extension is compared without regard to case, so
            // "fleet.txt" is read too.
            if (!entry.is_regular_file() || !gf_upperEquals(".TXT", entry.path().extension().string())) continue;
            gf_log(fmt::format("Processing regcodes file \"{}\"", entry.path().string()));
            std::vector<std::string> lines;
            gf_readExtTextFileToStringVector(entry.path(), lines);
            for (const std::string& line : lines) lf_parseRegcodeLine(line, entry.path(), entries, ok);
        }
        gf_log(fmt::format("{} liverie{} read", entries.size(), lf_plural(entries.size())));
        return ok;
    } catch (const std::exception& e) {
        gf_logError(fmt::format("Error in reading regcode file {}, what: {}", folder.string(), e.what()));
        return false;
    }
}
