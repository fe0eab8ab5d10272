// libFuzzer target: the update server's version file with any content, read
// as the version check reads it once downloaded. The file is removed after
// reading; the version is never negative.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "update/version_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programFolder();
    fuzz::writeFile(g_versionFile, fuzz::textOf(data, size));
    const Version v = lf_readVersionFile(g_versionFile);
    if (v.major < 0 || v.minor < 0 || v.patch < 0) fuzz::fail("the version file gave a negative version");
    if (std::filesystem::exists(g_versionFile)) fuzz::fail("the version file was left behind");
    return 0;
}
