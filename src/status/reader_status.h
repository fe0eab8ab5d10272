#pragma once
// The RealTraffic part of the status window: the two reader states, the
// connection, the edition text and the QNH shown. Written by the reader
// threads and the main loop with single stores, read by the painting code.

#include <atomic>
#include <functional>
#include <string>

// Reader states: 3 stopped (also at start), 1 receiving, 2 stalled.
inline constexpr int kReaderReceiving = 1;
inline constexpr int kReaderStalled = 2;
inline constexpr int kReaderStopped = 3;

extern std::atomic<int> g_trafficReaderState;
extern std::atomic<int> g_weatherReaderState;
// RealTraffic is connected to the program's server (or none is used).
extern std::atomic<bool> g_rtConnectedShown;
// The QNH shown, hPa.
extern std::atomic<int> g_qnhShown;
// RealTraffic reported its professional edition.
extern std::atomic<bool> g_rtProfessional;

// "RT{} edition: {}"; empty until RealTraffic answered.
std::string gf_rtEditionText();
void gf_setRtEditionText(const std::string& text);

// Asks for the status band to be repainted. The window sets the way it is done
// (gf_setStatusBandRepaint); until then the call only counts.
void gf_invalidateStatusBand();
void gf_setStatusBandRepaint(std::function<void()> repaint);
// Number of repaint requests so far.
unsigned long long gf_statusBandRepaints();
