// libFuzzer target: "parameters.xml" with any content through the options
// loader and the start-up's next step, the version step (which reads and may
// rewrite the stored program version). Whatever the file held, afterwards the
// options file parses, and a file that did not parse was kept aside byte for
// byte, never lost.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <pugixml.hpp>

#include "foundation/parameter_file.h"
#include "fuzz_support.h"
#include "update/version_check.h"

namespace {

std::string lf_read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = fuzz::scratchFolder() / "data";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    gf_setDataFolder(folder);
    const std::string_view bytes = fuzz::textOf(data, size);
    const std::filesystem::path file = fuzz::writeFile(g_parametersPath.path(), bytes);
    pugi::xml_document before;
    const bool parsed = before.load_buffer(bytes.data(), bytes.size());

    gf_loadParameters();
    gf_updateProgramVersion();

    pugi::xml_document after;
    if (!after.load_file(file.c_str())) fuzz::fail("the options file left behind does not parse");
    if (!parsed) {
        std::filesystem::path aside = file;
        aside += ".bad";
        if (lf_read(aside) != bytes) fuzz::fail("an options file that did not parse was not kept aside as it was");
    }
    return 0;
}
