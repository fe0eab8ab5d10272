// The simulator link thread: opens the connection (a new try every second),
// registers the program's ids and dispatches what the simulator sends until
// it is told to stop, the simulator quits or the connection is lost.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stop_token>

#include <fmt/format.h>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/sim_detect.h"
#include "foundation/week_time.h"
#include "foundation/run_state.h"
#include "simlink/sim_creations.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_internal.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "status/messages.h"

// SimClient takes one connection through open, register, dispatch and close; once an opened link
// ends, the thread does not open another. The handle is the shared state: null until an open
// succeeds and again after the close, and changed here only under g_simConnectMutex. The tables
// below hold what lf_registerSimConnect sends. A stop token ends the waits of this file early, so
// gf_stopSimClient can join the thread without sitting out a full wait.
HANDLE g_hSimConnect = nullptr;
std::jthread g_simClientThread;
std::atomic<bool> g_simRunning{false};
int g_p3dVersion = 5;

int lf_requestExit(int reason, int delaySeconds)
{
    return gf_fileExitRequest(reason, delaySeconds);
}

namespace {

// One row becomes one SimConnect_AddToDataDefinition call. Rows with the same definition form one
// record whose fields follow row order, so the struct that exchanges it must match: the eight
// FLOAT64 rows of kDefPosition make 64 bytes, the four rows of kDefRangeAnswer 8 + 8 + 8 + 32 =
// 56.
struct DatumSpec {
    SimDefinition definition;
    const char* name;
    const char* units;  // nullptr: no units
    SIMCONNECT_DATATYPE type;
};

// The datums of the definitions in the order they are registered.
constexpr DatumSpec kDatums[] = {
    {kDefUserTitle, "TITLE", nullptr, SIMCONNECT_DATATYPE_STRINGV},
    {kDefUserModel, "ATC MODEL", nullptr, SIMCONNECT_DATATYPE_STRING32},
    {kDefUserOnGround, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64},
    {kDefPosition, "Plane Latitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefPosition, "Plane Longitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefPosition, "Plane Pitch degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefPosition, "Plane Bank degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefPosition, "Plane Heading degrees true", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefPosition, "Plane Altitude", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefPosition, "Vertical Speed", "feet per second", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefPosition, "Airspeed True", "knots", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserAircraft, "Plane Latitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserAircraft, "Plane Longitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserAircraft, "Plane Pitch degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserAircraft, "Plane Bank degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserAircraft, "Plane Heading degrees true", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserAircraft, "Plane Altitude", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserAircraft, "Plane Alt Above Ground", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserAircraft, "Ground Velocity", "knots", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserAircraft, "ZULU TIME", "Seconds", SIMCONNECT_DATATYPE_INT64},
    {kDefUserAircraft, "ZULU DAY OF YEAR", "Number", SIMCONNECT_DATATYPE_INT64},
    {kDefUserAircraft, "ZULU YEAR", "Number", SIMCONNECT_DATATYPE_INT64},
    {kDefUserAircraft, "LIGHT STATES", "Mask", SIMCONNECT_DATATYPE_INT64},
    {kDefStaticAttitude, "Static CG to Ground", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefStaticAttitude, "Static Pitch", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefRangeAnswer, "Plane Alt Above Ground", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefRangeAnswer, "Ground Altitude", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefRangeAnswer, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64},
    {kDefRangeAnswer, "ATC ID", nullptr, SIMCONNECT_DATATYPE_STRING32},
};

// A table of its own because it is registered after the client events. Its record is three
// doubles, 24 bytes: the spoiler handle first, then the levers of engines 1 and 2.
constexpr DatumSpec kThrottleDatums[] = {
    {kDefThrottles, "SPOILERS HANDLE POSITION", "percent", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefThrottles, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefThrottles, "GENERAL ENG THROTTLE LEVER POSITION:2", "percent", SIMCONNECT_DATATYPE_FLOAT64},
};

// Ties an id chosen by the program to a SimConnect event name. The name is plain text that the
// compiler cannot check; events are later told apart by the id alone.
struct NamedEvent {
    std::uint32_t id;
    const char* name;
};

constexpr NamedEvent kSystemEvents[] = {
    {kEvSim, "Sim"},
    {kEvObjectAdded, "ObjectAdded"},
    {kEvObjectRemoved, "ObjectRemoved"},
    {kEvPositionChanged, "PositionChanged"},
    {kEvFlightLoaded, "FlightLoaded"},
    {kEvFrame, "Frame"},
};

// An id must be mapped here before it can join the notification group, so each entry of
// kGroupEvents needs a row. The reverse does not hold: kEngineAutoStart is mapped but not in the
// group.
constexpr NamedEvent kClientEvents[] = {
    {kGearSet, "GEAR_SET"},
    {kEngineAutoStart, "ENGINE_AUTO_START"},
    {kEngineAutoShutdown, "ENGINE_AUTO_SHUTDOWN"},
    {kThrottleSet, "THROTTLE_SET"},
    {kFlapsSet, "FLAPS_SET"},
    {kSpoilersSet, "SPOILERS_SET"},
    {kNavLightsSet, "NAV_LIGHTS_SET"},
    {kBeaconLightsSet, "BEACON_LIGHTS_SET"},
    {kLandingLightsSet, "LANDING_LIGHTS_SET"},
    {kTaxiLightsSet, "TAXI_LIGHTS_SET"},
    {kStrobesSet, "STROBES_SET"},
    {kLogoLightsSet, "LOGO_LIGHTS_SET"},
    {kCabinLightsSet, "CABIN_LIGHTS_SET"},
    {kAllLightsToggle, "ALL_LIGHTS_TOGGLE"},
    {kFreezeLatLonSet, "FREEZE_LATITUDE_LONGITUDE_SET"},
    {kFreezeAltitudeSet, "FREEZE_ALTITUDE_SET"},
    {kFreezeAttitudeSet, "FREEZE_ATTITUDE_SET"},
};

// Members of the notification group, in the order they are added.
constexpr std::uint32_t kGroupEvents[] = {
    kNavLightsSet,  kBeaconLightsSet, kLandingLightsSet, kTaxiLightsSet,    kStrobesSet,
    kLogoLightsSet, kCabinLightsSet,  kAllLightsToggle,  kFlapsSet,         kSpoilersSet,
    kGearSet,       kEngineAutoShutdown, kThrottleSet,   kFreezeLatLonSet,  kFreezeAltitudeSet,
    kFreezeAttitudeSet,
};

// Definitions cleared and system events unsubscribed at the close.
constexpr std::uint32_t kClearedDefinitions[] = {kDefUserTitle,     kDefUserModel, kDefUserOnGround,
                                                 kDefPosition,      kDefUserAircraft, kDefThrottles,
                                                 kDefRangeAnswer,   kDefStaticAttitude};

void lf_addDatums(HANDLE h, const DatumSpec* first, const DatumSpec* last)
{
    // The range is half open, `last` is not read. The 0 is the epsilon, so a change of any size
    // counts as a change, and SIMCONNECT_UNUSED leaves the datums without an id of their own.
    for (const DatumSpec* d = first; d != last; ++d)
        SimConnect_AddToDataDefinition(h, d->definition, d->name, d->units ? d->units : "", d->type, 0,
                                       SIMCONNECT_UNUSED);
}

// Waits up to `period`; false when the stop was requested meanwhile.
bool lf_pause(std::stop_token stop, std::chrono::milliseconds period)
{
    // Nobody notifies this local condition variable, and its predicate stays false, so a spurious
    // wake-up goes back to waiting. Only the timeout or the stop token ends the wait.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, stop, period, [] { return false; });
}

// Waits until the stop is requested.
void lf_waitForStop(std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait(lock, stop, [] { return false; });
}

// The longest wait for a message; nothing else needs the link thread meanwhile.
constexpr DWORD kIdleWaitMs = 1000;

// Dispatches whatever the simulator sends, waiting for it in between (a
// stop request ends the wait at once). True when the link ended (quit or lost
// connection; the connection is then closed), false on a stop request.
bool lf_dispatchUntilStopped(std::stop_token stop)
{
    // Runs on the thread that requests the stop, or at once if the stop came earlier. It keeps its
    // own copy of the handle, so that thread does not read g_hSimConnect without the lock.
    std::stop_callback wake(stop, [h = g_hSimConnect] { gf_simWakeWait(h); });
    while (!stop.stop_requested()) {
        const HRESULT hr = SimConnect_CallDispatch(g_hSimConnect, lf_dispatch, nullptr);
        // A quit is noted while lf_dispatch handles the messages, so it can be tested only after
        // the call; a failed call counts as a lost connection.
        if (lf_quitReceived() || FAILED(hr)) {
            g_simRunning = false;
            lf_closeSimConnect();
            return true;
        }
        // Asked again because the stop may have come during the dispatch; the wait of up to a
        // second is then skipped.
        if (!stop.stop_requested()) gf_simWaitForMessage(g_hSimConnect, kIdleWaitMs);
    }
    return false;
}

bool lf_connectionOpen()
{
    std::lock_guard lock(g_simConnectMutex);
    return g_hSimConnect != nullptr;
}

} // namespace

// Needs an open handle in g_hSimConnect. The client events are mapped before they are added to the
// group, and the group has its members before it gets its priority. The lock is held throughout,
// so no other holder of the mutex can send in between.
void lf_registerSimConnect()
{
    std::lock_guard lock(g_simConnectMutex);
    HANDLE h = g_hSimConnect;
    for (const NamedEvent& e : kSystemEvents) SimConnect_SubscribeToSystemEvent(h, e.id, e.name);
    lf_addDatums(h, std::begin(kDatums), std::end(kDatums));
    for (const NamedEvent& e : kClientEvents) SimConnect_MapClientEventToSimEvent(h, e.id, e.name);
    lf_addDatums(h, std::begin(kThrottleDatums), std::end(kThrottleDatums));
    for (std::uint32_t id : kGroupEvents) SimConnect_AddClientEventToNotificationGroup(h, kNotificationGroup, id, 1);
    SimConnect_SetNotificationGroupPriority(h, kNotificationGroup, SIMCONNECT_GROUP_PRIORITY_HIGHEST);
}

// May be called repeatedly: without a handle it only shows the link as disconnected. The handle
// becomes null even when the close fails, so it is not closed twice.
void lf_closeConnection()
{
    lf_showSimConnected(false);
    std::lock_guard lock(g_simConnectMutex);
    if (g_hSimConnect == nullptr) return;
    for (std::uint32_t id : kClearedDefinitions) SimConnect_ClearDataDefinition(g_hSimConnect, id);
    // Walks the ids as numbers, so the system event ids from kEvSim to kEvFlightLoaded must stay
    // consecutive.
    for (std::uint32_t id = kEvSim; id <= kEvFlightLoaded; ++id) SimConnect_UnsubscribeFromSystemEvent(g_hSimConnect, id);
    if (FAILED(SimConnect_Close(g_hSimConnect))) gf_logError("SimConnect close failed!");
    g_hSimConnect = nullptr;
}

// For a link that ended by itself: closes it and asks the program to exit without delay. When the
// program is already exiting, the message and the second request are left out.
void lf_closeSimConnect()
{
    lf_closeConnection();
    if (g_exiting.load()) return;
    gf_log(fmt::format("{} Flight Simulator no longer connected, {} will stop ...", gf_utcNowHms(), "Vantrell_P3D"));
    lf_requestExit(EXIT_SIM_WAS_CLOSED, 0);
}

void SimClient(std::stop_token stop)
{
    bool firstTry = true;
    bool userError = false;
    try {
        while (!gf_exitPending() && !stop.stop_requested()) {
            if (firstTry) {
                firstTry = false;
                gf_showMessage(fmt::format("Waiting for Prepar3Dv{} ...", gf_p3dVersion()), true);
            }
            HANDLE h = nullptr;
            // A quit noted on an earlier connection would otherwise end the new one after its
            // first dispatch.
            lf_resetQuitReceived();
            if (FAILED(SimConnect_Open(&h, "Vantrell_P3D", nullptr, 0, nullptr, 0))) {
                lf_pause(stop, std::chrono::seconds(1));
                continue;
            }
            {
                // The handle is published only after the open succeeded, so holders of the mutex
                // see either null or an open connection.
                std::lock_guard lock(g_simConnectMutex);
                g_hSimConnect = h;
            }
            lf_registerSimConnect();
            // True means the link is gone and already closed, so the loop is left. After a stop
            // request the loop condition ends it with the connection still open, for the cleanup
            // below.
            if (lf_dispatchUntilStopped(stop)) break;
        }
    } catch (const vtl::UserErrorException& e) {
        gf_showError(e.what());
        // Unlike the other handlers this one neither closes the connection nor requests an exit;
        // the flag selects the wait further down.
        userError = true;
    } catch (const std::exception& e) {
        gf_showError(e.what());
        g_simRunning = false;
        lf_closeSimConnect();
    } catch (...) {
        gf_showError(fmt::format("Exception in {}", "SimClient"));
        g_simRunning = false;
        lf_closeSimConnect();
    }
    // After a user error the connection stays open (the simulator keeps showing
    // as connected) until the thread is asked to stop; a stop closes it, so that
    // no connection outlives its run.
    if (userError && lf_connectionOpen()) lf_waitForStop(stop);
    // A stop ends the program's run in the simulator: no object of it stays.
    if (stop.stop_requested() && lf_connectionOpen()) {
        // Must come before the close, as the removals need the connection. A standard exception is
        // only logged, so the close still follows.
        try {
            lf_removeProgramObjects();
        } catch (const std::exception& e) {
            gf_logError(fmt::format("removing the program's objects: {}", e.what()));
        }
    }
    // Closes what a stop left open; after a lost link the handle is already null.
    lf_closeConnection();
    lf_updateReservedStand();
}

// Call it only when no earlier link thread is running: the new thread starts before the assignment
// stops and joins an old one.
void gf_startSimClient()
{
    g_simClientThread = std::jthread(SimClient);
}

// Returns once the link thread has removed its objects and closed the connection. The caller must
// not hold g_simConnectMutex, which that thread needs to finish, and must not be the link thread
// itself, which cannot join itself. Without a running thread it does nothing.
void gf_stopSimClient()
{
    if (!g_simClientThread.joinable()) return;
    g_simClientThread.request_stop();
    g_simClientThread.join();
}
