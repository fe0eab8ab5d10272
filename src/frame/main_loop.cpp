#include "frame/main_loop.h"

#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/run_state.h"
#include "frame/exit.h"
#include "frame/services.h"
#include "ui/option_controls.h"

#include <fmt/format.h>

#include <mutex>
#include <optional>
#include <utility>

using namespace std::chrono_literals;

std::atomic<int> g_secondCounter{0};
std::atomic<std::uint64_t> g_weekTimeNow{0};
std::atomic<bool> g_flushStaticRequest{false};
std::atomic<bool> g_reReadRequest{false};
std::atomic<bool> g_blockRequest{false};
std::atomic<bool> g_flushMatchingCache{false};
std::atomic<bool> g_staticRenewalRequest{false};
std::atomic<bool> g_applyMaxLiveRequest{false};
std::atomic<bool> g_navLightsRequest{false};
std::atomic<bool> g_autoRangeRequest{false};
std::atomic<bool> g_clearLiveryTablesRequest{false};

namespace {

std::mutex s_destinationMutex;
std::optional<std::pair<std::string, LatLon>> s_destinationRequest;  // under s_destinationMutex

std::optional<std::pair<std::string, LatLon>> lf_takeDestinationRequest() {
    std::lock_guard lock(s_destinationMutex);
    return std::exchange(s_destinationRequest, std::nullopt);
}

constexpr auto kTick = 10ms;
constexpr int kPauseTicks = 100;

// Main-loop thread only (and the exit thread's reset, after the loop has ended).
bool g_flightPaused = false;
int g_pauseCountdown = kPauseTicks;
bool g_renewalPhase = false;

// The two halves of a static parking renewal at consecutive 15 s marks.
void lf_staticRenewalHalf() {
    auto& sv = gf_frameServices();
    if (!g_staticRenewalRequest) return;
    if (!g_renewalPhase) {
        g_renewalPhase = true;
        sv.disableParkingControls();
        sv.startHeardCallsignCollection();
        return;
    }
    g_renewalPhase = false;
    sv.clearErrorText();
    sv.clearMessage();
    if (sv.parkAirportWithStands()) sv.parkingAdjustments();
    g_staticRenewalRequest = false;
}

void lf_everyFifteenSeconds(const SecondPlan& plan) {
    auto& sv = gf_frameServices();
    sv.setReferencePosition(sv.userAircraftPosition());
    if (sv.rtProfessional()) sv.sendSimTime(sv.simTimeUtc());
    if (!sv.reservedStandName().empty()) sv.removeAircraftAtReservedStand();
    lf_handleReReadRequest();
    lf_staticRenewalHalf();
    if (sv.stalledReaderShown()) sv.refreshReaderIndicators();
    if (plan.thirty) lf_every30Seconds();
}

} // namespace

SecondPlan gf_secondPlan(int n, bool renewalPhase) {
    SecondPlan p;
    if (n % 15 == 0) {
        p.fifteen = true;
        p.thirty = n % 30 == 0;
        p.sixty = n % 60 == 0;
        p.twentyMinutes = n % 1200 == 0;
        p.daily = n % 86400 == 0;
    } else {
        // Each of these has a second of its own: never at a 15 s mark.
        p.parkAirport = n % 16 == 0 && !renewalPhase;
        p.readerRefresh = n % 59 == 0;
        p.parkedDuplicates = n % 61 == 0;
    }
    return p;
}

void mainLoop() {
    auto& sv = gf_frameServices();
    if (g_mainLoopRunning.exchange(true)) {
        // The tables belong to one loop: a second one must never run.
        gf_logError("a main loop is running already");
        return;
    }
    try {
        sv.handleParkAirport(true);
        sv.refreshReaderIndicators();
        g_secondCounter = 0;
        auto deadline = sv.steadyNow() + kTick;
        g_weekTimeNow = sv.weekTime();
        // The user aircraft's position and ground state are known from here on:
        // the first feed lines are taken within the radius they give.
        if (AUTO_RANGE.load()) sv.autoRange();
        sv.setAcceptTraffic(true);
        // (The system timer's resolution is fine enough here for 10 ms ticks.)
        // The run has started, with or without a RealTraffic handshake: the scan
        // options no longer restart at once.
        g_startingUp = false;
        // The ticks keep the steady clock: the deadline only ever moves on by one
        // tick, so a tick that ends late is followed by ticks without a sleep
        // until the loop has caught up, and the path times (counted in ticks)
        // stay in step with the feed's reports however busy the machine is.
        while (lf_tick()) {
            if (deadline > sv.steadyNow()) sv.sleepUntil(deadline);
            deadline += kTick;
        }
    } catch (...) {
        gf_reportException("mainLoop");
    }
    g_mainLoopRunning = false;
}

bool lf_tick() {
    auto& sv = gf_frameServices();
    // Tested on every tick, also while the flight is not running, so that a loop
    // always ends on an exit request.
    if (gf_exitPending()) return false;
    if (!sv.simRunning()) {
        lf_flightNotRunning();
        return true;
    }
    sv.trafficTick();
    if (!sv.takeNewSecond()) return true;
    lf_everySecond();
    if (gf_exitPending()) return false;

    const SecondPlan plan = gf_secondPlan(g_secondCounter, g_renewalPhase);
    if (plan.fifteen) {
        lf_everyFifteenSeconds(plan);
        return true;
    }
    if (plan.parkAirport) sv.handleParkAirport(false);
    if (plan.readerRefresh) sv.refreshReaderIndicators();
    if (plan.parkedDuplicates && sv.parkedAircraftPresent()) sv.removeParkedDuplicates();
    return true;
}

void lf_flightNotRunning() {
    auto& sv = gf_frameServices();
    if (!g_flightPaused) {
        sv.setAcceptTraffic(false);
        g_flightPaused = true;
        g_pauseCountdown = kPauseTicks;
        sv.emptyPositionBuffers();
        gf_log(fmt::format("{} Flight not running", sv.utcNowHms()));
    }
    sv.drainSimEvents();
    if (--g_pauseCountdown <= 0) {
        lf_handleReReadRequest();
        sv.sendUserPosition();
        g_pauseCountdown = kPauseTicks;
        sv.updateStatusCounts();
        g_weekTimeNow = sv.weekTime();
    }
}

void lf_everySecond() {
    auto& sv = gf_frameServices();
    if (g_flightPaused) {
        g_flightPaused = false;
        gf_log(fmt::format("{} Flight resumed", sv.utcNowHms()));
        sv.setAcceptTraffic(true);
    }
    sv.advanceMessageClock();
    sv.updateStatusCounts();
    g_weekTimeNow = sv.weekTime();
    ++g_secondCounter;
    sv.compareNewLiveWithStatics();

    if (g_flushStaticRequest) {
        sv.removeAllParkedStatic();
        g_flushStaticRequest = false;
        if (!INITIAL_LOAD_ONLY.load()) {
            // In memory only: no renewal brings the static aircraft back in this run.
            INITIAL_LOAD_ONLY.store(true);
            INITIAL_LOAD_ONLY.showValue();
            // Its label and the renewal countdown change with it.
            sv.repaintOptionsArea();
        }
    }

    if (sv.userOnGround()) {
        if (COLLISION_USER_GND.load()) sv.avoidCollisionUserGnd();
    } else if (COLLISION_USER_AIR.load()) {
        sv.avoidCollisionUserAir();
    }
    if (COLLISION_LIVE_PARKED_GND.load() && sv.parkedAircraftPresent()) sv.avoidLiveParkedCollisions();

    if (g_blockRequest) {
        const std::string callsign = BLOCK_CALLSIGN.getValue();
        if (!callsign.empty()) sv.removeBlockedCallsign(callsign);
        g_blockRequest = false;
    }
    // What the option controls asked of the tables and the radius of this loop.
    if (g_applyMaxLiveRequest.exchange(false)) sv.applyMaxLive();
    if (g_navLightsRequest.exchange(false)) sv.setParkedNavLights(NAV_LIGHTS_WHILE_PARKED.load());
    if (g_autoRangeRequest.exchange(false)) {
        if (AUTO_RANGE.load())
            sv.autoRange();
        else
            sv.restoreLateralRange();
    }
    if (auto destination = lf_takeDestinationRequest())
        sv.putParkAirportFirst(destination->first, destination->second);
}

void lf_every30Seconds() {
    auto& sv = gf_frameServices();
    const int n = g_secondCounter;
    if (g_flushMatchingCache.exchange(false)) sv.flushUnmatched();
    if (AUTO_RANGE.load()) sv.autoRange();
    if (sv.readerError()) {
        sv.showError("1001: RT error");
        gf_requestExit(EXIT_SYSTEM_ERROR, 0);
    }
    if (n % 60 != 0) return;
    sv.showNextRenewalMinutes(20 - ((n / 60) % 20));
    if (n % 1200 != 0) return;
    sv.logNoMatchList();
    if (sv.staticParkingActive() && !INITIAL_LOAD_ONLY.load() && !g_staticRenewalRequest)
        g_staticRenewalRequest = true;
    if (n % 86400 != 0) return;
    g_secondCounter = 0;
    sv.logMatchingSummary();
    sv.emptyMatchingCache();
}

void lf_handleReReadRequest() {
    auto& sv = gf_frameServices();
    if (!g_reReadRequest || sv.staticRenewalBusy()) return;
    std::string message;
    if (sv.rereadParkAirports(message)) sv.showMessage(message, true);
    gf_enableReRead();
    DESTINATION.enable(true);
    g_reReadRequest = false;
}

void gf_resetMainLoopState() {
    g_flightPaused = false;
    g_pauseCountdown = kPauseTicks;
    g_renewalPhase = false;
    g_secondCounter = 0;
    g_staticRenewalRequest = false;
    g_blockRequest = false;
    g_applyMaxLiveRequest = false;
    g_navLightsRequest = false;
    g_autoRangeRequest = false;
    lf_takeDestinationRequest();
}

void gf_requestDestinationFirst(const std::string& code, LatLon position) {
    std::lock_guard lock(s_destinationMutex);
    s_destinationRequest.emplace(code, position);
}

bool gf_flightPaused() { return g_flightPaused; }
bool gf_renewalPhase() { return g_renewalPhase; }
