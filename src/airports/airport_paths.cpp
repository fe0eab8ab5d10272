// Where airport files live, and the checks that keep outside texts inside
// these folders (see airport_paths.h).
#include "airports/airport_paths.h"

#include <cstring>

namespace fs = std::filesystem;

// Defines the fixed folders and turns codes, publisher names and source texts into paths below
// them. The paths are relative, so they follow the current folder of the process. The constants
// are built from top to bottom, each from one above it, so their order matters; initialisers of
// globals in other source files must not rely on them being ready. Texts are checked or cleaned by
// separate functions, which callers apply before joining.
const fs::path g_airportsFolder = kAirportsFolderName;
const fs::path g_thirdPartyFolder = g_airportsFolder / kThirdPartyFolderName;
const fs::path g_simaddonFolder = g_airportsFolder / kSimaddonFolderName;
const fs::path g_learnedFolder = g_airportsFolder / kLearnedFolderName;
const fs::path g_learnedStockFolder = g_learnedFolder / kLearnedStockName;
const fs::path g_learnedSimaddonFolder = g_learnedFolder / kLearnedSimaddonName;
const fs::path g_learnedThirdPartyFolder = g_learnedFolder / kLearnedThirdPartyName;
const fs::path g_parkAirportCopyPath = g_airportsFolder / kParkAirportCopyName;
const fs::path g_myParkAirportsPath = g_airportsFolder / kMyParkAirportsName;

std::string gf_xmlFileName(const std::string& icao) { return icao + ".xml"; }
std::string gf_txtFileName(const std::string& icao) { return icao + ".txt"; }

// The code is joined as it stands, and joining an absolute path would replace the folder on the
// left, so callers check it with gf_isSafeAirportCode first.
std::array<LocalAirportFile, 4> gf_localAirportFiles(const std::string& icao)
{
    return {LocalAirportFile{g_thirdPartyFolder / gf_txtFileName(icao), true},
            LocalAirportFile{g_thirdPartyFolder / gf_xmlFileName(icao), false},
            LocalAirportFile{g_simaddonFolder / gf_txtFileName(icao), true},
            LocalAirportFile{g_simaddonFolder / gf_xmlFileName(icao), false}};
}

std::string gf_safeFolderName(std::string_view text)
{
    std::string name;
    name.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes above 0x7f are negative and would count as control
        // characters; the cast keeps letters in UTF-8 names intact.
        const auto u = static_cast<unsigned char>(c);
        const bool refused = u < 0x20 || u == 0x7f || std::strchr("/\\:*?\"<>|", c) != nullptr;
        name += refused ? '_' : c;
    }
    // Trimming comes after the replacement: "../Foo Inc." becomes ".._Foo Inc." and then "_Foo
    // Inc", while ".." has nothing left and gives "unknown". Different names can share a folder,
    // as "A/B" and "A:B" both give "A_B".
    const std::size_t first = name.find_first_not_of(" .");
    if (first == std::string::npos) return "unknown";
    const std::size_t last = name.find_last_not_of(" .");
    return name.substr(first, last - first + 1);
}

bool gf_isSafeRelativePath(std::string_view text)
{
    if (text.empty() || text.front() == '/' || text.front() == '\\') return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ':' || u < 0x20 || u == 0x7f) return false;
    }
    std::size_t start = 0;
    // Only a whole piece equal to ".." is refused: "a/../b" fails at its second piece, while
    // "a..b/c" passes. Empty pieces, as after a trailing separator, are accepted.
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("/\\", start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (piece == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

fs::path gf_sourcePath(const std::string& source)
{
    fs::path path;
    std::size_t start = 0;
    while (start <= source.size()) {
        const std::size_t end = source.find_first_of("/\\", start);
        const std::string piece = source.substr(start, end == std::string::npos ? end : end - start);
        // Empty pieces are skipped, so doubled, leading and trailing separators vanish: "/a//b/"
        // gives the relative path a/b.
        if (!piece.empty()) path /= piece;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return path;
}

bool gf_isLocalSource(const std::string& source) { return source.starts_with(kAirportsFolderName); }

namespace {

void lf_replaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since it would be found at every
// position without end.
void lf_replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

fs::path lf_learnedFilePath(const std::string& source, const std::string& publisher)
{
    const std::string learned = g_learnedFolder.generic_string();
    std::string text = source;
    // This test comes first and matches anywhere in the text, so a local source with "archive" in
    // its path also takes this branch.
    if (text.find("archive") != std::string::npos) {
        lf_replaceFirst(text, "archive", learned);
        lf_replaceAll(text, "%20", " ");
        return gf_sourcePath(text);
    }
    if (text.size() > 7 && gf_isLocalSource(text)) {
        // For publisher "Foo", "airports/my_thirdparty/X.xml" first becomes
        // "airports/learned/my_thirdparty/X.xml" and then "airports/learned/thirdparty/Foo/X.xml".
        // Without a publisher the "Foo" level is absent.
        lf_replaceFirst(text, kAirportsFolderName, learned);
        const std::string thirdParty =
            publisher.empty() ? std::string(kLearnedThirdPartyName)
                              : std::string(kLearnedThirdPartyName) + "/" + gf_safeFolderName(publisher);
        // The longer name must be tested first because it contains the shorter one; otherwise
        // "2024" would stay behind, glued to the publisher's folder.
        if (text.find("my_thirdparty2024") != std::string::npos)
            lf_replaceFirst(text, "my_thirdparty2024", thirdParty);
        else if (text.find(kThirdPartyFolderName) != std::string::npos)
            lf_replaceFirst(text, kThirdPartyFolderName, thirdParty);
        else if (text.find(kSimaddonFolderName) != std::string::npos)
            lf_replaceFirst(text, kSimaddonFolderName, kLearnedSimaddonName);
        return gf_sourcePath(text);
    }
    return gf_sourcePath(source);
}

bool gf_isSafeAirportCode(std::string_view icao)
{
    if (icao.empty() || icao.size() > 12) return false;
    for (const char c : icao) {
        // The ranges are compared directly, so the result does not depend on the locale. Without
        // dots and separators, a code plus its extension is always a single path piece.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}
