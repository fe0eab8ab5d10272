// libFuzzer target: a downloaded zip archive with any content, unpacked as a
// data archive ("dbase.zip": its one file entry as text) and as the installer
// archive (its one ".exe" entry). Whatever the archive holds, a refused one
// leaves no installer and no partial file behind.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "aircraft/dbase.h"
#include "fuzz_support.h"
#include "update/downloads.h"
#include "update/version_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programFolder();
    const auto zip = fuzz::writeFile("archive.zip", fuzz::textOf(data, size));
    std::filesystem::remove(g_dbaseTempPath);
    if (!lf_unpackTextArchive(zip, "dbase.zip", g_dbaseTempPath)) std::filesystem::remove(g_dbaseTempPath);

    std::filesystem::remove(g_installerFile);
    const bool unpacked = lf_unpackInstaller(zip, "setup.zip");
    std::filesystem::path partial = g_installerFile;
    partial += ".part";
    if (std::filesystem::exists(partial)) fuzz::fail("the installer's partial file was left behind");
    if (!unpacked && std::filesystem::exists(g_installerFile)) fuzz::fail("a refused installer archive left an installer");
    return 0;
}
