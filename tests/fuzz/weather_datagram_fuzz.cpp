// libFuzzer target: one weather datagram through the QNH Reader. Whatever the
// bytes, the QNH the program uses stays a plausible sea-level pressure.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "traffic/weather_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static WeatherReader* reader = new WeatherReader();
    reader->text = fuzz::textOf(data, size);
    reader->processDatagram();
    const int qnh = g_qnh.load();
    if (qnh < 930 || qnh > 1080) fuzz::fail("QNH outside 930..1080 hPa taken");
    return 0;
}
