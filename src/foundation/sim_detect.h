#pragma once
// Simulator detection: the installed Prepar3D versions from the registry, the
// install folder in SIM_INSTALL_PATH, the simulator's major version, and the
// folders the start-up builds on.
#include <filesystem>
#include <string>

#include "platform/folders.h"  // gf_appDataFolder

// True when the registry key of that version (5 or 6) exists. Looked up on
// first use and fixed for the life of the process.
class InstalledFlag {
public:
    explicit constexpr InstalledFlag(int version) : version_(version) {}
    operator bool() const;  // NOLINT: reads like the flag it stands for
private:
    int version_;
};
extern const InstalledFlag g_p3dV5Installed;
extern const InstalledFlag g_p3dV6Installed;

// "input", under the program folder.
inline const std::filesystem::path g_inputFolder{"input"};

// "SOFTWARE\Lockheed Martin\Prepar3D vN".
std::string lf_p3dKeyName(int version);
bool lf_p3dKeyExists(int version);
// The key's "SetupPath", converted to a local path; empty when missing.
std::filesystem::path lf_p3dSetupPath(int version);
// Fills SIM_INSTALL_PATH from the registry (called while it is empty).
// Throws vtl::UserErrorException 151 or 153.
void lf_detectP3d();
void lf_detectP3d(bool v5Installed, bool v6Installed);
// "5" or "6"; throws vtl::UserErrorException 77.
std::string gf_p3dVersion();
