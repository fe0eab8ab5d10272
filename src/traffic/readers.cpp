/*
 * Runs the two UDP receiving loops, one for traffic and one for weather, and reports their
 * condition to the status window. Each thread body counts itself as running, binds its port and
 * receives until it is stopped; an exception ends it through gf_readerStopped, which raises the
 * shared error flag. The main loop detects a silent feed by comparing datagram counts between two
 * refreshes. After a stop, the stop flags stay set until gf_resetReaderState clears them, so the
 * reset belongs after the old threads have ended and before new ones start.
 */
#include "traffic/readers.h"

#include <thread>

#include <fmt/format.h>

#include "foundation/log.h"
#include "status/reader_status.h"
#include "traffic/traffic_queue.h"
#include "status/messages.h"

TrafficReader g_trafficReader;
WeatherReader g_weatherReader;
std::atomic<bool> g_readerError{false};
// Both latches start as true, so that a first datagram is not needed to leave a stalled state.
bool g_trafficDataFlowing = true;
bool g_weatherDataFlowing = true;

namespace {

std::atomic<int> s_trafficThreads{0};
std::atomic<int> s_weatherThreads{0};

// Counts a running thread body for the time of its life.
struct RunningMark {
    std::atomic<int>& count;
    explicit RunningMark(std::atomic<int>& c) : count(c) { count.fetch_add(1); }
    ~RunningMark() { count.fetch_sub(1); }
};

// Opening, binding and receiving share one try block, so a port that cannot be bound ends in the
// same error path as a failed receive. A normal stop leaves the indicator state as it is.
void lf_runReader(UdpReader& reader, bool traffic, uint16_t port) {
    try {
        reader.openSocket();
        reader.bindPort(port);
        if (traffic) {
            g_trafficReaderState.store(kReaderReceiving);
            gf_invalidateStatusBand();
            // A weather reader that failed before stays shown as failed.
            if (!g_readerError.load()) {
                g_weatherReaderState.store(kReaderReceiving);
                gf_invalidateStatusBand();
            }
        } else {
            g_weatherReaderState.store(kReaderReceiving);
            gf_invalidateStatusBand();
        }
        gf_logIndented(fmt::format("{} connected", reader.displayName()));
        reader.receiveLoop();
        reader.closeSocket();
    } catch (const std::exception& e) {
        gf_logIndented(fmt::format("{} disconnected", reader.displayName()));
        // This thread owns the socket: close it here, no other thread does.
        reader.closeSocket();
        gf_readerStopped(traffic, e.what());
    }
}

// Refreshes one reader's indicator; true when its state changed to stalled or back.
void lf_refreshOne(UdpReader& reader, std::atomic<int>& state, bool& flowing) {
    // A reader that has stopped (or failed) stays shown as stopped.
    if (state.load() == kReaderStopped) return;
    const int32_t c = reader.datagramCount.load();
    // The interval between two calls is the measure of silence: 120 then 120 datagrams is stalled,
    // 120 then 125 is flowing. Only equality counts, not the size of the step.
    const bool unchanged = c == reader.previousCount;
    reader.previousCount = c;
    if (unchanged) {
        state.store(kReaderStalled);
        gf_invalidateStatusBand();
        flowing = false;
    } else if (!flowing) {
        flowing = true;
        state.store(kReaderReceiving);
        gf_invalidateStatusBand();
    }
}

// Polls every 2 ms. The counters are read before the deadline, so threads that have already ended
// give true even with a limit of zero.
bool lf_waitUntilEnded(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (s_trafficThreads.load() > 0 || s_weatherThreads.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

void gf_runTrafficReader(uint16_t port) {
    // Must outlive the call below, so that the thread counts as running until its socket is
    // closed.
    RunningMark mark(s_trafficThreads);
    lf_runReader(g_trafficReader, true, port);
}

void gf_runWeatherReader(uint16_t port) {
    RunningMark mark(s_weatherThreads);
    lf_runReader(g_weatherReader, false, port);
}

bool gf_trafficReaderRunning() { return s_trafficThreads.load() > 0; }
bool gf_weatherReaderRunning() { return s_weatherThreads.load() > 0; }

bool gf_stopReaders(std::chrono::milliseconds limit) {
    // Both stops are requested before the wait, so the two threads share one time limit.
    g_weatherReader.requestStop();
    g_trafficReader.requestStop();
    const bool ended = lf_waitUntilEnded(limit);
    if (!ended) gf_logError("the RealTraffic readers did not stop in time");
    return ended;
}

void gf_refreshReaderIndicators() {
    if (!g_rtConnectedShown.load()) return;
    lf_refreshOne(g_weatherReader, g_weatherReaderState, g_weatherDataFlowing);
    lf_refreshOne(g_trafficReader, g_trafficReaderState, g_trafficDataFlowing);
}

void gf_resetReaderState() {
    g_trafficReader.lastTimestamp.store(0.0);
    {
        // heardCallsigns is changed only under the queue's mutex here; the lock is held just for
        // the clearing.
        std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
        g_trafficReader.heardCallsigns.clear();
    }
    g_trafficReader.stopRequested.store(false);
    g_weatherReader.stopRequested.store(false);
    g_weatherReader.datagramCount.store(0);
    g_weatherReader.previousCount = 0;
    g_weatherReader.lastQnh.store(1013);
    g_trafficReader.forgetBadInputKinds();
    g_weatherReader.forgetBadInputKinds();
    g_trafficDataFlowing = true;
    g_weatherDataFlowing = true;
}

void gf_readerStopped(bool traffic, const std::string& what) {
    gf_showMessage(fmt::format("The {} has stopped with an error: {}", traffic ? "TrafficReader " : "WeatherReader", what),
                   true);
    // One flag serves both readers; a traffic reader that connects later sees it and leaves the
    // weather indicator alone.
    g_readerError.store(true);
    (traffic ? g_trafficReaderState : g_weatherReaderState).store(kReaderStopped);
    gf_invalidateStatusBand();
}
