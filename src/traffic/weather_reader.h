#pragma once
// The QNH Reader: RealTraffic weather as JSON datagrams on port 49004; takes
// the sea-level pressure out of each.

#include <atomic>
#include <cstdint>

#include "traffic/udp_reader.h"

// The QNH the program uses, hPa; 1013 at start.
extern std::atomic<int32_t> g_qnh;

class WeatherReader : public UdpReader {
public:
    WeatherReader();

    void processDatagram() override;
    void onStopped() override;

    std::atomic<int32_t> lastQnh{0};   // hPa, the last value taken
};
