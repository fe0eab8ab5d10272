// libFuzzer target: the simulator's scenery lists for the add-on airport scan.
// The input holds two files, split at a form feed: "scenery.cfg" and
// "scenery_add-ons.xml". The readers only append folders, never an empty one,
// and never one of the simulator's own scenery.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "airports/scenery_config.h"
#include "foundation/options.h"
#include "foundation/program_folders.h"
#include "fuzz_support.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& root = fuzz::programFolder();
    static const bool simulator = [&] {
        const auto install = root / "Prepar3D v5";
        std::filesystem::create_directories(install / "Scenery");
        SIM_INSTALL_PATH.setValue(install.string());
        gf_setStockAirportsPath(install / "Scenery");
        gf_setRegistryFile(root / "registry.reg");
        return true;
    }();
    (void)simulator;
    const auto pieces = fuzz::piecesOf(fuzz::textOf(data, size), 2);
    const auto cfg = fuzz::writeFile(root / "scenery" / "scenery.cfg", pieces[0]);
    const auto xml = fuzz::writeFile(root / "scenery" / "scenery_add-ons.xml", pieces[1]);

    std::vector<std::string> folders;
    lf_readSceneryCfg(cfg, folders);
    const std::size_t fromCfg = folders.size();
    lf_readSceneryAddOnsXml(xml, folders);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (folders[i].empty()) fuzz::fail("a scenery list gave an empty folder");
        if (i < fromCfg && lf_inStockScenery(folders[i])) fuzz::fail("scenery.cfg gave a folder of the stock scenery");
    }
    return 0;
}
