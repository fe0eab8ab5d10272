// libFuzzer target: the text of "SimConnect.cfg" for the first configuration
// indexes. Unusable values keep the defaults: the address is never empty and
// the port never 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/simconnect_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::uint32_t index = 0; index < 3; ++index) {
        std::vector<std::string> problems;
        const SimConnectAddress address = gf_parseSimConnectConfig(fuzz::textOf(data, size), index, &problems);
        if (address.host.empty() || address.port == 0) fuzz::fail("SimConnect.cfg gave an unusable address");
    }
    return 0;
}
