// libFuzzer target: RealTraffic's reply to the version request. A reply that
// is not understood is refused (false); nothing else may happen to it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "traffic/rt_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool understood = lf_parseRealTrafficVersion(std::string(fuzz::textOf(data, size)));
    if (!understood && g_rtProfessional.load()) fuzz::fail("a refused reply left the professional edition set");
    return 0;
}
