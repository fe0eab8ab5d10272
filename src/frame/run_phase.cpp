#include "frame/run_phase.h"

#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/run_state.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/services.h"
#include "frame/start_up.h"
#include "simlink/sim_data.h"
#include "traffic/readers.h"

#include <cmath>
#include <thread>

using namespace std::chrono_literals;

namespace {

bool lf_nearNull(const LatLon& p) { return gf_isNullPosition(p.lat, p.lon); }

// Sleeps up to `total` in short steps; false when an exit was requested meanwhile.
bool lf_sleepUnlessExit(std::chrono::milliseconds total) {
    auto& sv = gf_frameServices();
    const auto deadline = sv.steadyNow() + total;
    while (!gf_exitPending()) {
        const auto now = sv.steadyNow();
        if (now >= deadline) return true;
        sv.sleepFor(std::min<std::chrono::milliseconds>(
            100ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)));
    }
    return false;
}

void lf_startReader(const std::function<void(std::uint16_t)>& body, std::uint16_t port) {
    std::jthread([body, port] { body(port); }).detach();
}

} // namespace

RunTimings& gf_runTimings() {
    static RunTimings timings;
    return timings;
}

namespace {

void lf_runSteps() {
    auto& sv = gf_frameServices();
    sv.showRealTrafficConnected(false);
    sv.showSimConnected(false);
    sv.reserveTrafficContainers();
    sv.reserveMatchingLists();
    sv.initSimConnectQueues(P3D_VERSION.value);
    // A link thread of the previous run still held is stopped and joined first.
    sv.startSimClient();
    if (!lf_waitForSimulator()) return;

    if (g_realTrafficOnThisPc && !AEROWINX.value)
        sv.startRealTrafficServer(PORT_NUMBER.getValue());
    else
        sv.showRealTrafficConnected(true);  // no handshake will take place
    if (gf_exitPending()) return;
    sv.showRealTrafficError(false);
    if (AEROWINX.value) {
        sv.setRtProfessional(false);
    } else {
        sv.connectRealTraffic();
        if (sv.rtProfessional()) sv.sendSimTime(sv.simTimeUtc());
    }
    if (gf_exitPending()) return;

    sv.setAcceptTraffic(false);
    lf_startReader(sv.runWeatherReader, kWeatherPort);
    // An exit during the two seconds has stopped the readers already: the second
    // one is not started then.
    if (!lf_sleepUnlessExit(gf_runTimings().trafficReaderDelay)) return;
    lf_startReader(sv.runTrafficReader, kTrafficPort);
    sv.sendUserPosition();
    sv.setReferencePosition(sv.userAircraftPosition());
    // A reader that could not open its socket stops within moments of its start:
    // the wait for the first traffic looks out for it too.
    for (int i = 0; i < 150 && !gf_exitPending() && !sv.readerError(); ++i) {
        if (std::trunc(sv.lastTrafficTimestamp()) != 0.0) break;
        sv.sleepFor(100ms);
    }
    if (sv.readerError()) {
        sv.showError("Reader error");
        gf_requestExit(EXIT_SYSTEM_ERROR, 0);
    }
    if (std::trunc(sv.lastTrafficTimestamp()) == 0.0 && !sv.readerError()) gf_log("No traffic in this region?");
    g_weekTimeNow = sv.weekTime();
    mainLoop();
}

} // namespace

void run() {
    auto& sv = gf_frameServices();
    try {
        lf_runSteps();
    } catch (const std::exception& e) {
        sv.showMessage(e.what(), true);
        if (sv.realTrafficConnected()) {
            sv.closeRealTraffic();
            sv.showRealTrafficConnected(false);
        }
        gf_requestExit(EXIT_SYSTEM_ERROR, 0);
    }
}

bool lf_waitForSimulator() {
    auto& sv = gf_frameServices();
    while (!sv.simRunning()) {
        if (gf_exitPending()) return false;
        sv.sleepFor(100ms);
    }
    if (gf_exitPending()) return false;
    if (!sv.requestUserOnGroundEverySecond()) {
        gf_logError("SimConnect request ac gnd/air fails");
        sv.countSimConnectError();
    }
    while (!(sv.userOnGroundKnown() && !lf_nearNull(sv.userAircraftPosition()))) {
        sv.requestUserPosition();
        sv.sleepFor(500ms);
        if (gf_exitPending()) return false;
    }
    sv.requestUserTitleAndModel();
    while (lf_nearNull(sv.userAircraftPosition())) {
        sv.requestUserPosition();
        sv.sleepFor(200ms);
        if (gf_exitPending()) return false;
    }
    return !gf_exitPending();
}
