#pragma once
// The two RealTraffic reader threads, their indicators on the status window,
// the reset of their run-time state and their error path.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "foundation/feed_format.h"
#include "traffic/traffic_reader.h"
#include "traffic/weather_reader.h"

inline constexpr uint16_t kTrafficPort = rtfeed::kTrafficPort;  // 49005
inline constexpr uint16_t kWeatherPort = rtfeed::kWeatherPort;  // 49004

extern TrafficReader g_trafficReader;
extern WeatherReader g_weatherReader;

// A reader thread ended with an error; the run ends with exit reason 5.
extern std::atomic<bool> g_readerError;
// Indicator latches of gf_refreshReaderIndicators.
extern bool g_trafficDataFlowing;
extern bool g_weatherDataFlowing;

// Thread bodies ("Traffic Reader" on 49005, "QNH Reader" on 49004).
void gf_runTrafficReader(uint16_t port);
void gf_runWeatherReader(uint16_t port);

// Stops both readers, the QNH Reader first: stop flags set and blocked
// receives woken; each thread closes its own socket. Waits at most `limit`
// for the threads to end; true when both have ended.
bool gf_stopReaders(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
// A reader thread body is running.
bool gf_trafficReaderRunning();
bool gf_weatherReaderRunning();

// Updates the two reader states of the status window (main loop).
void gf_refreshReaderIndicators();
// Resets the readers' run-time values (before RealTraffic connects, when its
// connection was lost, and on a restart).
void gf_resetReaderState();
// The error path of both reader threads.
void gf_readerStopped(bool traffic, const std::string& what);
