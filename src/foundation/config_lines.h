#pragma once
// Lines of the simulator's configuration files (scenery.cfg, simobjects.cfg,
// scenery_add-ons.xml): the activity test both the add-on airport scan and the
// livery scan apply to them, and where the simulator keeps the files.
#include <filesystem>
#include <string>
#include <string_view>

// Sets `flag` when the line holds "Active", "ACTIVE" or "active" and also
// "True", "TRUE" or "true" (anywhere, case as listed); never clears it.
void gf_lineIsActiveTrue(bool& flag, const std::string& line);

// A configuration file of the installed simulator's common data folder
// ("C:\ProgramData\Lockheed Martin\Prepar3D v5" or "v6", by gf_p3dVersion), as
// a local path (the folders seam maps the drive and matches names regardless
// of case). Throws vtl::UserErrorException 77 when the version is unknown.
std::filesystem::path gf_simProgramDataFile(std::string_view fileName);
