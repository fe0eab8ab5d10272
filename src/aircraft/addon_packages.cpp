/*
 * Finds livery folders by two routes that append to one list. For add-ons.cfg the lines of the
 * active "Package" sections give package folders, and each package's add-on.xml is then searched
 * for the folder texts. For simobjects.cfg the lines of the active "Entry" sections give the
 * folders directly. Both routes share the section reader, which hands a section's lines on only
 * once the whole section has been seen. Texts stay in Windows form and are turned into local paths
 * only to open files.
 */
#include "aircraft/addon_packages.h"

#include "foundation/active_line.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/sim_detect.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"
#include "platform/folders.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool lf_holdsAny(const std::string& line, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (line.find(word) != std::string::npos) return true;
    }
    return false;
}

// The key of a "key=value" line, trimmed; the whole trimmed line without '='.
std::string lf_key(const std::string& line) { return gf_trim(std::string_view(line).substr(0, line.find('='))); }

// The key to compare with is passed in upper case, as lf_isSectionHeader also does for
// gf_upperEquals.
bool lf_keyIs(const std::string& line, const char* upper) { return gf_upperEquals(upper, lf_key(line)); }

// Splits at the first '=', so later ones stay in the value; the blanks around it stay too, and
// callers trim.
std::string lf_value(const std::string& line)
{
    const std::size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

// A first sieve only: the word may stand anywhere, so "Title=My Path" passes. Callers therefore
// test the key as well.
bool lf_isPathLine(const std::string& line)
{
    return lf_holdsAny(line, {"Path", "PATH", "path"}) && line.find('=') != std::string::npos;
}

// A Windows path text that stands alone: a drive ("E:...") or a leading separator.
bool lf_absoluteText(const std::string& text)
{
    // The cast matters for non-ASCII names: std::isalpha is undefined for a negative char.
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') return true;
    return !text.empty() && (text[0] == '\\' || text[0] == '/');
}

std::string lf_joinText(const std::string& folder, const std::string& name)
{
    // With an empty folder the name stays as it is; a separator put before it would turn a
    // relative name into an absolute one. Otherwise "E:\Pack" and "SimObjects\AI" give
    // "E:\Pack\SimObjects\AI".
    if (lf_absoluteText(name) || folder.empty()) return name;
    const char last = folder.back();
    return last == '\\' || last == '/' ? folder + name : folder + "\\" + name;
}

// Reads a package list: the lines of every section (headers "[word.N]"),
// without the skipped keys; `take` gets each line of an active section.
template <typename Take>
void lf_readSections(const std::vector<std::string>& lines, const std::string& header,
                     std::initializer_list<const char*> skippedKeys, Take take)
{
    bool inSection = false;
    std::vector<std::string> collected;
    // Lines are held back until the section ends, because the line that makes it active may come
    // after its path line. An inactive section's lines are dropped.
    auto finish = [&] {
        bool active = false;
        for (const std::string& line : collected) active = active || gf_lineIsActiveTrue(line);
        if (active) {
            for (const std::string& line : collected) take(line);
        }
        collected.clear();
    };
    for (const std::string& line : lines) {
        if (lf_isSectionHeader(line, header)) {
            finish();
            inSection = true;
            continue;
        }
        // Lines before the first matching header belong to no section. A header of another word
        // does not end a section; it is collected like any other line.
        if (!inSection) continue;
        bool skipped = false;
        // A skipped key's line is left out before the section is judged, so it reaches neither the
        // active test nor `take`.
        for (const char* key : skippedKeys) skipped = skipped || lf_keyIs(line, key);
        if (!skipped) collected.push_back(line);
    }
    // No header follows the last section, so it is finished here.
    if (inSection) finish();
}

const char* lf_plural(std::size_t count) { return count == 1 ? "" : "s"; }

} // namespace

bool lf_isSectionHeader(const std::string& line, const std::string& word)
{
    const std::string text = gf_trim(line);
    // The shortest header has one character between dot and bracket: for "Package" that is
    // "[Package.0]", 7 + 4 = 11 characters. That character is not checked to be a digit.
    if (text.size() < word.size() + 4 || text.front() != '[' || text.back() != ']') return false;
    std::string upperWord;
    for (char c : word) upperWord += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return gf_upperEquals(upperWord + ".", text.substr(1, word.size() + 1));
}

void lf_takePackagePath(const std::string& line, std::vector<std::string>& packages)
{
    if (!lf_isPathLine(line) || !lf_keyIs(line, "PATH")) return;
    const std::string value = gf_trim(lf_value(line));
    if (value.empty()) return;
    gf_log(fmt::format("path found:{}", value));
    packages.push_back(value);
}

void lf_exploreAddOnXml(std::vector<std::string>& folders, const std::string& package)
{
    const fs::path packageFolder = gf_localPath(package);
    fs::path file = gf_findNoCase(packageFolder, "add-on.xml");
    // When no spelling of the name is found, the plain one is used, so that the existence test and
    // the messages below have a path.
    if (file.empty()) file = packageFolder / "add-on.xml";
    // A package folder the system cannot look into (a name too long for it,
    // no permission) is passed over; the other packages are still read.
    std::error_code ec;
    // With an error code the test does not throw, and a file that is merely absent leaves the code
    // clear. Such a package is passed over without a message.
    if (!fs::exists(file, ec)) {
        if (ec) gf_log(fmt::format("   {} cannot be read: {}", file.string(), ec.message()));
        return;
    }
    gf_log(fmt::format("   exploring {}", file.string()));
    std::vector<std::string> lines;
    if (!gf_readExtTextFileToStringVector(file, lines)) {
        gf_log(file.string() + " not found!");
        return;
    }
    bool expectPath = false;
    for (const std::string& line : lines) {
        // The path is expected on the line right after the one naming SimObjects. That line is
        // consumed here whatever it holds, so a path that itself contains "SimObjects" does not
        // raise the flag again for the line after it.
        if (expectPath) {
            expectPath = false;
            const std::string path = gf_pathElementText(line);
            if (!path.empty() && path.find("Lights Reborn") == std::string::npos &&
                path.find("Aerosoft Geneva Professional") == std::string::npos) {
                gf_log(fmt::format("      Simobjects found:{}", path));
                // Joined to the package text, not to the local path, so that the list keeps
                // Windows texts.
                folders.push_back(lf_joinText(package, path));
            }
        } else if (lf_holdsAny(line, {"SimObjects", "SIMOBJECTS", "Simobjects", "simobjects"})) {
            expectPath = true;
        }
    }
}

void lf_readAddOnsCfg(std::vector<std::string>& folders)
{
    const std::size_t before = folders.size();
    const fs::path file = gf_appDataFolder() / "Lockheed Martin" / ("Prepar3D v" + gf_p3dVersion()) / "add-ons.cfg";
    gf_log(fmt::format("\nReading {} for AI add-on packages...", file.string()));
    std::vector<std::string> lines;
    std::vector<std::string> packages;
    if (!fs::exists(file) || !gf_readExtTextFileToStringVector(file, lines)) {
        gf_log(file.string() + " not found!");
    } else {
        lf_readSections(lines, "Package", {"REQUIRED"},
                        [&](const std::string& line) { lf_takePackagePath(line, packages); });
        for (const std::string& package : packages) lf_exploreAddOnXml(folders, package);
    }
    // Counts the folders appended by this call, not the packages: one package with two SimObjects
    // paths counts as 2, and a missing file as 0.
    const std::size_t found = folders.size() - before;
    gf_log(fmt::format("{} AI add-on package{} found", found, lf_plural(found)));
}

// Sorts an entry by its text. "E:\AI\Jets" does not mention SimObjects and is taken as it stands.
// "SimObjects\Airplanes" names one of the listed standard folders and is left out.
// "SimObjects\MyAI" is neither, and is placed below the simulator's install folder.
void lf_takeSimObjectsPath(const std::string& line, std::vector<std::string>& folders)
{
    if (!lf_isPathLine(line) || !lf_keyIs(line, "PATH")) return;
    const std::string value = gf_trim(lf_value(line));
    if (value.empty()) return;
    if (line.find("SimObjects") == std::string::npos) {
        folders.push_back(value);
        return;
    }
    if (lf_holdsAny(line, {"Airplanes", "Avatars", "Rotorcraft", "GroundVehicles", "Boats", "Animals", "Misc",
                           "Submersible", "Weapons", "Countermeasures"}))
        return;
    folders.push_back(lf_joinText(SIM_INSTALL_PATH.getValue(), value));
}

void lf_readSimObjectsCfg(std::vector<std::string>& folders)
{
    const std::string text = "C:\\ProgramData\\Lockheed Martin\\Prepar3D v" + gf_p3dVersion() + "\\simobjects.cfg";
    const fs::path file = gf_localPath(text);
    // This file is optional: without it nothing is logged, unlike for add-ons.cfg.
    if (!fs::exists(file)) return;
    const std::size_t before = folders.size();
    gf_log(fmt::format("\nReading {} for AI add-on packages...", text));
    std::vector<std::string> lines;
    if (!gf_readExtTextFileToStringVector(file, lines)) {
        gf_log(text + " not found!");
    } else {
        lf_readSections(lines, "Entry", {"TITLE", "REQUIRED"},
                        [&](const std::string& line) { lf_takeSimObjectsPath(line, folders); });
    }
    gf_log(fmt::format("{} AI add-on packages found", folders.size() - before));
}
