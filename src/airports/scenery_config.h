#pragma once
// The simulator's scenery configuration, read for the add-on airport scan when
// the folders are chosen automatically: scenery.cfg (the local folder of every
// active area that is not stock scenery) and scenery_add-ons.xml (every path
// element). Both readers append to the scan's folder list; the folders are
// local paths (the folders seam maps the Windows texts).
//
// Threads: the start-up thread (the scan).
#include <filesystem>
#include <string>
#include <vector>

struct SceneryCfgState {
    bool inArea = false;
    std::vector<std::string> areaLines;
};

void lf_readSceneryCfg(std::vector<std::string>& folders);
void lf_readSceneryAddOnsXml(std::vector<std::string>& folders);
// The same readers on a given file (the two above name the simulator's files).
void lf_readSceneryCfg(const std::filesystem::path& path, std::vector<std::string>& folders);
void lf_readSceneryAddOnsXml(const std::filesystem::path& path, std::vector<std::string>& folders);

// One line of scenery.cfg: an area runs from its [Area...] header to the next
// section header; an area that ends is taken into the folders.
void lf_sceneryCfgLine(const std::string& line, SceneryCfgState& state, const std::string& installPath,
                       std::vector<std::string>& folders);
// The local folders of an area that has an Active=True line.
void lf_takeActiveArea(const std::vector<std::string>& areaLines, const std::string& installPath,
                       std::vector<std::string>& folders);
// One Local=... line of an active area.
void lf_addLocalFolder(const std::string& line, const std::string& installPath, std::vector<std::string>& folders);
// The line names a folder of the simulator's own scenery (a whole path element).
bool lf_namesStockScenery(const std::string& line);

// A folder text as a local path text: a relative one is joined to the install
// folder; Windows drives and separators are mapped by the folders seam.
std::string lf_localFolderText(const std::string& folder, const std::string& installPath);
// The folder lies in the simulator's own Scenery folder (mapped texts compared).
bool lf_inStockScenery(const std::string& localFolder);
