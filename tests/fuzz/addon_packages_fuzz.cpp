// libFuzzer target: the simulator's add-on lists for the automatic livery
// scan. The input holds three files, split at form feeds: the user's
// "add-ons.cfg", the "add-on.xml" of the package it may name (the folder
// "package" beside it), and "simobjects.cfg". The readers only append
// folder texts, never an empty one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "aircraft/addon_packages.h"
#include "foundation/options.h"
#include "fuzz_support.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& root = fuzz::programFolder();
    static const bool simulator = [&] {
        P3D_VERSION.value = 5;
        gf_setRegistryFile(root / "registry.reg");  // drive C: is the folder drive_c beside it
        return true;
    }();
    (void)simulator;
    const auto pieces = fuzz::piecesOf(fuzz::textOf(data, size), 3);
    fuzz::writeFile(root / "appdata" / "Lockheed Martin" / "Prepar3D v5" / "add-ons.cfg", pieces[0]);
    fuzz::writeFile(root / "package" / "add-on.xml", pieces[1]);
    fuzz::writeFile(root / "drive_c" / "ProgramData" / "Lockheed Martin" / "Prepar3D v5" / "simobjects.cfg", pieces[2]);

    std::vector<std::string> folders;
    lf_readAddOnsCfg(folders);
    lf_exploreAddOnXml(folders, (root / "package").string());
    lf_readSimObjectsCfg(folders);
    for (const std::string& folder : folders)
        if (folder.empty()) fuzz::fail("an add-on list gave an empty folder");
    return 0;
}
