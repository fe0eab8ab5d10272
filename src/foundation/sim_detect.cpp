/*
 * Finds the installed Prepar3D through the registry and stores its folder in the install path
 * options. Detection ends with one path saved, with a return because scan folders are already set,
 * or with a UserErrorException asking the user to type the path. gf_p3dVersion later derives the
 * version from the saved path, or from P3D_VERSION.
 */
#include "foundation/sim_detect.h"

#include <fmt/format.h>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "platform/registry.h"
#include "foundation/message_line.h"

const InstalledFlag g_p3dV5Installed{5};
const InstalledFlag g_p3dV6Installed{6};

namespace {

constexpr const char* kNoInstallPath = "No P3D install path detected, type full Install Path above, and press Enter";

void lf_clearAllInstallPath()
{
    ALL_INSTALL_PATH.setValue("");
    gf_writeOptionBox(ALL_INSTALL_PATH);
}

}  // namespace

InstalledFlag::operator bool() const
{
    // Both answers are read on the first use of either flag and kept for the life of the process;
    // a simulator installed meanwhile goes unnoticed.
    static const bool v5 = lf_p3dKeyExists(5);
    static const bool v6 = lf_p3dKeyExists(6);
    return version_ == 5 ? v5 : v6;
}

std::string lf_p3dKeyName(int version) { return fmt::format("SOFTWARE\\Lockheed Martin\\Prepar3D v{}", version); }

bool lf_p3dKeyExists(int version) { return gf_registryKeyExists(RegistryRoot::LocalMachine, lf_p3dKeyName(version)); }

// An empty result covers a missing value as well as an empty one.
std::filesystem::path lf_p3dSetupPath(int version)
{
    const auto value = gf_registryString(RegistryRoot::LocalMachine, lf_p3dKeyName(version), "SetupPath");
    if (!value || value->empty()) {
        return {};
    }
    return gf_localPath(*value);
}

void lf_detectP3d() { lf_detectP3d(g_p3dV5Installed, g_p3dV6Installed); }

void lf_detectP3d(bool v5Installed, bool v6Installed)
{
    if (v5Installed && v6Installed) {
        throw vtl::UserErrorException(
            153, "More than one P3D version detected, type full Install Path to wanted version above and press Enter");
    }
    if (v5Installed || v6Installed) {
        const int version = v5Installed ? 5 : 6;
        gf_log(fmt::format("P3Dv{}detected", version));
        const std::filesystem::path setupPath = lf_p3dSetupPath(version);
        if (setupPath.empty()) {
            lf_clearAllInstallPath();
            throw vtl::UserErrorException(151, kNoInstallPath);
        }
        ALL_INSTALL_PATH.setValue(setupPath.string());
        gf_writeOptionBox(ALL_INSTALL_PATH);
        // Saved only here, so the paths that throw leave SIM_INSTALL_PATH unchanged.
        SIM_INSTALL_PATH.setAndSave(setupPath.string());
        return;
    }
    gf_postMessage("P3D not detected?", true);
    // One livery or airport folder that is set is enough to go on without a simulator path.
    for (const auto* folder : gf_liveryFolderOptions()) {
        if (!folder->getValue().empty()) {
            return;
        }
    }
    for (const auto* folder : gf_airportFolderOptions()) {
        if (!folder->getValue().empty()) {
            return;
        }
    }
    lf_clearAllInstallPath();
    throw vtl::UserErrorException(151, kNoInstallPath);
}

std::string gf_p3dVersion()
{
    const std::string path = SIM_INSTALL_PATH.getValue();
    if (path.size() >= 2) {
        // Version 5 is tested first, so a path containing both "v5" and "v6" counts as 5.
        if (path.find("v5") != std::string::npos || path.find("V5") != std::string::npos) {
            return "5";
        }
        if (path.find("v6") != std::string::npos || path.find("V6") != std::string::npos) {
            return "6";
        }
    }
    // Fallback for a custom folder name: P3D_VERSION at 6 gives "6", while 4 or less leads to the
    // exception.
    if (P3D_VERSION.value > 4) {
        return fmt::format("{}", P3D_VERSION.value);
    }
    throw vtl::UserErrorException(
        77, fmt::format("P3D install path does not contain v5 or v6? Use hidden parameter {}, set it at 5 or 6",
                        P3D_VERSION.name));
}
