#pragma once
// The livery folders the simulator knows (the automatic livery scan): the
// SimObjects folders of the active packages of the user's "add-ons.cfg" (each
// package's "add-on.xml"), then the active entries of "simobjects.cfg".
// Folder texts are Windows paths as the files hold them; they are appended in
// the order found. Start-up thread only.
#include <string>
#include <vector>

void lf_readAddOnsCfg(std::vector<std::string>& folders);
void lf_readSimObjectsCfg(std::vector<std::string>& folders);

// A line that starts a section: "[<word>.N]" in any case, blanks around allowed.
bool lf_isSectionHeader(const std::string& line, const std::string& word);
// The package folder of an active package's line, appended when it is a Path line.
void lf_takePackagePath(const std::string& line, std::vector<std::string>& packages);
// The SimObjects folders named by the package's add-on.xml; a relative one is
// taken below the package folder.
void lf_exploreAddOnXml(std::vector<std::string>& folders, const std::string& package);
// The folder of an active simobjects.cfg entry's line, when it names one.
void lf_takeSimObjectsPath(const std::string& line, std::vector<std::string>& folders);
