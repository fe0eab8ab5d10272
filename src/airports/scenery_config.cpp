// Readers of scenery.cfg and scenery_add-ons.xml (see scenery_config.h).
#include "airports/scenery_config.h"

#include <array>
#include <functional>
#include <string_view>

#include <fmt/format.h>

#include "base/ascii.h"
#include "foundation/config_lines.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/program_folders.h"
#include "foundation/sim_detect.h"
#include "foundation/strings.h"
#include "foundation/text_file.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

// Collects add-on scenery folders from the simulator's two configuration files and appends them to
// the caller's list. Lines of scenery.cfg are buffered per area and judged only when the next
// header or the end of the file closes it, because the line that makes an area active may come
// after its folder line. Folders of active areas are then made absolute and dropped if they belong
// to the stock scenery. Paths from scenery_add-ons.xml are added as they stand, without those
// checks.
bool lf_containsAny(const std::string& line, std::initializer_list<std::string_view> parts)
{
    for (const std::string_view part : parts) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

// Both kinds count on every platform, since the configuration files may hold either.
bool lf_isSeparator(char c) { return c == '\\' || c == '/'; }

// `part` occurs in `text` ending at a path element's end (the end of the text
// or a separator follows).
bool lf_containsElement(std::string_view text, std::string_view part)
{
    // An empty part would be found in front of any separator and so match nearly every path.
    if (part.empty()) return false;
    // The search goes on after a hit inside a longer name: in "\World2\World" the first "\World"
    // is followed by '2', the second ends the text and counts.
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        const std::size_t end = at + part.size();
        if (end == text.size() || lf_isSeparator(text[end])) return true;
    }
    return false;
}

std::string lf_installPath() { return SIM_INSTALL_PATH.getValue(); }

} // namespace

// A folder with a drive or a leading '/' is kept, and so is every folder when no install path is
// known. Otherwise "Addon\X" under "D:\Sim" is joined to "D:\Sim\Addon\X" before gf_localPath
// converts it.
std::string lf_localFolderText(const std::string& folder, const std::string& installPath)
{
    const bool absolute = folder.find(":\\") != std::string::npos || folder.find(":/") != std::string::npos ||
                          (!folder.empty() && folder.front() == '/');
    if (absolute || installPath.empty()) return gf_localPath(folder).string();
    std::string joined = installPath;
    if (!lf_isSeparator(joined.back())) joined += '\\';
    return gf_localPath(joined + folder).string();
}

// Expects a folder already passed through gf_localPath, as the stock path is converted the same
// way before the two are compared. Trailing separators are cut from the stock path because the
// match needs one to follow it. An unknown stock path excludes nothing.
bool lf_inStockScenery(const std::string& localFolder)
{
    const fs::path stock = gf_stockAirportsPath();
    if (stock.empty()) return false;
    std::string text = gf_localPath(stock.string()).string();
    while (text.size() > 1 && lf_isSeparator(text.back())) text.pop_back();
    return lf_containsElement(localFolder, text);
}

// Works on the raw line, so it needs no install path. The names match case-sensitively and only as
// the end of a path element: "Local=Scenery\World" is stock, "Local=Addon\WorldTour" is not.
bool lf_namesStockScenery(const std::string& line)
{
    static constexpr std::array<std::string_view, 45> kStockNames = {
        "\\Cities", "\\CITIES", "\\cities", "\\World", "\\BASE", "\\0006", "\\0007", "\\0103", "\\0106",
        "\\0107",   "\\0206",   "\\0207",   "\\0307",  "\\0407", "\\0505", "\\0506", "\\0507", "\\0606",
        "\\0607",   "\\0706",   "\\0707",   "\\0805",  "\\0806", "\\0807", "\\0900", "\\0906", "\\0907",
        "\\1000",   "\\1006",   "\\1007",   "\\1100",  "\\1102", "\\1107", "\\AFRI", "\\ASIA", "\\AUST",
        "\\EURE",   "\\EURW",   "\\NAMC",   "\\NAME",  "\\NAMW", "\\OCEN", "\\SAME", "\\Global", "\\Bathymetry"};
    // A copy with backslashes only and no trailing blanks, so that "Scenery/World " still matches
    // "\World" at the end of the text.
    std::string text = line;
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    for (const std::string_view name : kStockNames) {
        if (lf_containsElement(text, name)) return true;
    }
    return false;
}

// Stock scenery is tested twice: by name on the line, then by location once the folder is
// complete. An empty value is dropped in between, as it would otherwise resolve to the install
// folder itself.
void lf_addLocalFolder(const std::string& line, const std::string& installPath, std::vector<std::string>& folders)
{
    if (!lf_containsAny(line, {"Local", "LOCAL", "local"}) || lf_namesStockScenery(line)) return;
    // Split at the first '=', so a folder name that contains another one stays whole.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    const std::string value = gf_trim(std::string_view(line).substr(eq + 1));
    if (value.empty()) return;
    const std::string folder = lf_localFolderText(value, installPath);
    if (lf_inStockScenery(folder)) return;
    gf_log(fmt::format("      found:{}", folder));
    folders.push_back(folder);
}

// Needs two passes over the area, as the flag is settled only after its last line. It starts
// false, so an area that does not declare itself active adds nothing.
void lf_takeActiveArea(const std::vector<std::string>& areaLines, const std::string& installPath,
                       std::vector<std::string>& folders)
{
    bool active = false;
    for (const std::string& line : areaLines) gf_lineIsActiveTrue(active, line);
    if (!active) return;
    for (const std::string& line : areaLines) lf_addLocalFolder(line, installPath, folders);
}

void lf_sceneryCfgLine(const std::string& line, SceneryCfgState& state, const std::string& installPath,
                       std::vector<std::string>& folders)
{
    // A section header ends the area before it; an [Area...] header starts the
    // next. "Area" in a title or a folder name starts nothing.
    if (const std::string header = gf_trim(line); !header.empty() && header.front() == '[') {
        if (!state.areaLines.empty()) lf_takeActiveArea(state.areaLines, installPath, folders);
        state.areaLines.clear();
        // Upper case makes "[area.001]" count as well. A header such as "[General]" clears the
        // flag, and its lines are skipped until the next area.
        state.inArea = gf_toUpper(header).find("AREA") != std::string::npos;
        return;
    }
    if (!state.inArea) return;
    // Dropped before buffering, so a title like "Title=Local airports" is not taken for a folder
    // line later.
    if (lf_containsAny(line, {"Required", "REQUIRED", "Title", "TITLE", "Layer", "LAYER"})) return;
    state.areaLines.push_back(gf_trim(line));
}

// Reads a file that lists scenery folders: `heading` before, the number of
// folders `takeLines` added after; a file that is missing or unreadable adds
// none.
void lf_readFolderList(const fs::path& path, const std::string& heading, std::vector<std::string>& folders,
                       const std::function<void(const std::vector<std::string>&)>& takeLines)
{
    gf_log(heading);
    // The list may already hold folders from another file, so the number logged is the difference.
    const std::size_t before = folders.size();
    std::vector<std::string> lines;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || !gf_readExtTextFileToStringVector(path, lines))
        gf_log(path.string() + " not found!");
    else
        takeLines(lines);
    gf_log(fmt::format("{} scenery add-on paths found\n", folders.size() - before));
}

void lf_readSceneryCfg(const fs::path& path, std::vector<std::string>& folders)
{
    lf_readFolderList(path, fmt::format("\nReading: {} for airport add-ons ...", path.string()), folders,
                      [&](const std::vector<std::string>& lines) {
                          const std::string install = lf_installPath();
                          SceneryCfgState state;
                          for (const std::string& line : lines) lf_sceneryCfgLine(line, state, install, folders);
                          // No header follows the last area, so it is closed here; without this
                          // its folders would be lost.
                          if (state.inArea) lf_takeActiveArea(state.areaLines, install, folders);
                      });
}

// Each line is searched on its own, and one without a path is skipped. The order of the file is
// kept, and so are duplicates.
void lf_readSceneryAddOnsXml(const fs::path& path, std::vector<std::string>& folders)
{
    lf_readFolderList(path, fmt::format("\nReading {} for add-on airport ...", path.string()), folders,
                      [&](const std::vector<std::string>& lines) {
                          for (const std::string& line : lines) {
                              const std::string text = gf_pathElementText(line);
                              if (text.empty()) continue;
                              gf_log(fmt::format("found path:{}", text));
                              folders.push_back(text);
                          }
                      });
}

// Supplies the simulator's own file; the overload with a path does the reading.
void lf_readSceneryCfg(std::vector<std::string>& folders)
{
    lf_readSceneryCfg(gf_simProgramDataFile("scenery.cfg"), folders);
}

void lf_readSceneryAddOnsXml(std::vector<std::string>& folders)
{
    lf_readSceneryAddOnsXml(gf_simProgramDataFile("scenery_add-ons.xml"), folders);
}
