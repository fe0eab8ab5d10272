// The main loop's traffic step (see traffic_step.h), the matching of a feed
// record to its live aircraft, the per-tick motion pass with the position
// publication, and the preparation and reset of the traffic tables.
// Main-loop thread; the reset runs on the exit thread after the loop ended.
#include "traffic/traffic_step.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <fmt/format.h>

#include "aircraft/livery_matching.h"
#include "traffic/collision_rules.h"
#include "traffic/live_index.h"
#include "traffic/removal_rules.h"
#include "foundation/geometry.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "simlink/sim_events.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_state.h"
#include "traffic/placement.h"
#include "airports/park_airport_file.h"
#include "airports/park_airports.h"
#include "traffic/readers.h"
#include "traffic/rt_server.h"
#include "traffic/sim_event_drain.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/weather_reader.h"
#include "status/main_window.h"
#include "status/window_layout.h"
#include "platform/window_shell.h"

// Filled by lf_requestNewCreation and served from the front, at most one request every 50 ticks.
std::deque<CreationRequest> g_liveCreationQueue;
std::deque<CreationRequest> g_staticCreationQueue;
// Ids of live aircraft that still need a creation request; taken from the back, so the latest id
// goes first.
std::vector<std::uint32_t> g_newLiveIds;
bool g_fastRangeRequest = false;

namespace {

bool s_containersReserved = false;

// Null until gf_setStaticParkingSteps stores them. Each use loads the pointer once, tests that
// copy and calls it, so a change in between cannot turn the call into one through null.
std::atomic<void (*)()> s_parkNextStatic{nullptr};
std::atomic<void (*)(std::uint32_t)> s_dropStaticForStand{nullptr};
std::atomic<void (*)()> s_reserveParkingTables{nullptr};
std::atomic<void (*)()> s_resetParkingTables{nullptr};

void lf_call(const std::atomic<void (*)()>& step)
{
    if (const auto call = step.load()) call();
}

// A plain function, because the sink set in gf_connectTraffic takes a function pointer and not a
// member of the reader.
void lf_setParkElevation(std::optional<double> elevationFt) { g_trafficReader.setParkElevation(elevationFt); }

// Drop-rule distances: 450 m airborne, 20 m on the ground [nm].
constexpr double kAirborneMinGainNm = 0.2429805615550756;
constexpr double kGroundMinGainNm = 0.010799136069114472;
// Caps the wait at walking pace: 20 m take about 39 s at 1 kt, but a ground report is held off for
// 15 s at most.
constexpr double kGroundMaxWaitS = 15.0;

// The smaller angle between two tracks, 0 to 180 degrees: 350 and 10 differ by 340, which becomes
// 20.
double lf_trackDifferenceDeg(double a, double b) {
    double d = std::fabs(a - b);
    while (d > 360.0) d -= 360.0;
    return d > 180.0 ? 360.0 - d : d;
}

// The record adds too little to a path whose extrapolations are used up.
bool lf_addsTooLittle(const Waypoint& last, const Waypoint& next, double dt) {
    const double gs = next.groundSpeed;
    if (next.airborne) {
        // Slow or turning flight keeps its reports, as each one shapes the path. The speed test
        // also keeps zero out of the division below; at 250 kt a report up to about 3.5 s after
        // the last one adds too little.
        if (gs <= 120.0 || lf_trackDifferenceDeg(next.track, last.track) > 1.0) return false;
        return dt <= kAirborneMinGainNm / gs * 3600.0;
    }
    if (gs > 30.0 || lf_trackDifferenceDeg(next.track, last.track) > 2.0) return false;
    // Zero speed would divide by zero, so it takes the full 15 s. At 10 kt the 20 m take about 3.9
    // s.
    const double wait = gs <= 0.0 ? kGroundMaxWaitS : std::min(kGroundMaxWaitS, kGroundMinGainNm / gs * 3600.0);
    return dt <= wait;
}

// The path must not be empty, because the record is compared with its last waypoint;
// lf_matchesRecord tests this first.
bool lf_dropRecord(const LiveAircraft& aircraft, const TrafficRecord& record) {
    const double dt = record.timestamp - aircraft.lastReportTime;
    // Covers repeated and late reports too, whose difference is zero or negative.
    if (dt <= 1.0) return true;
    const Waypoint& last = aircraft.path.back();
    const double gs = record.waypoint.groundSpeed;
    const double lastGs = last.groundSpeed;
    // Implausible speed jumps. Above 5 kt a factor of ten decides, in either direction: after 20
    // kt, 200 is dropped and 199 passes. Near standstill a factor means little, so there a fixed
    // 80 kt is the limit.
    if (lastGs > 5.0 && gs >= 10.0 * lastGs) return true;
    if (gs > 5.0 && lastGs >= 10.0 * gs) return true;
    if (lastGs <= 5.0 && gs >= 80.0) return true;
    if (gs <= 5.0 && lastGs >= 80.0) return true;
    return aircraft.holdCounter < 1 && lf_addsTooLittle(last, record.waypoint, dt);
}

// A non-finite time stamp would pass every time test; such a report is dropped.
bool lf_plausible(const TrafficRecord& record) { return std::isfinite(record.timestamp); }

// With 10 ms ticks, at most one removal goes out every 100 ms and one live creation every 500 ms.
// Static creations and the next parking step get their turn only when no live creation waits.
void lf_serveCreationAndRemoval(int tick) {
    if (tick % 10 != 0) return;
    if (!g_removalQueue.empty()) {
        const std::uint32_t id = g_removalQueue.front();
        g_removalQueue.pop_front();
        gf_queueRemoval(id);
    }
    if (tick % 50 != 0) return;
    if (!g_liveCreationQueue.empty()) {
        gf_queueCreation(std::move(g_liveCreationQueue.front()));
        g_liveCreationQueue.pop_front();
        return;
    }
    if (!g_staticCreationQueue.empty()) {
        gf_queueCreation(std::move(g_staticCreationQueue.front()));
        g_staticCreationQueue.pop_front();
    }
    lf_call(s_parkNextStatic);
}

// The queue mutex stays held while the records are handled, so nothing called from
// lf_takeTrafficRecord may lock it again: gf_setAcceptTraffic, for one, would block forever.
void lf_takeFeedRecords() {
    std::lock_guard lock(g_trafficQueueMutex);
    for (int i = 0; i < 2 && !g_trafficQueue.empty(); ++i) {
        TrafficRecord record = std::move(g_trafficQueue.front());
        g_trafficQueue.pop_front();
        lf_takeTrafficRecord(record);
    }
}

// Turns one id per tick into a request. The id is removed before the search, so one whose aircraft
// has gone meanwhile is simply forgotten.
void lf_requestNewCreation() {
    if (g_newLiveIds.empty()) return;
    const std::uint32_t hexid = g_newLiveIds.back();
    g_newLiveIds.pop_back();
    auto it = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                           [&](const LiveAircraft& a) { return a.hexid == hexid; });
    if (it == g_liveAircraft.end()) return;
    CreationRequest request;
    SIMCONNECT_DATA_INITPOSITION& init = request.initPosition;
    init.Latitude = it->position.lat;
    init.Longitude = it->position.lon;
    init.Altitude = it->position.altitude;
    // The position keeps its angles in radians; the request takes degrees.
    init.Pitch = it->position.pitch * kRadToDeg;
    init.Bank = it->position.bank * kRadToDeg;
    init.Heading = it->position.heading * kRadToDeg;
    // Without a waypoint the aircraft counts as standing on the ground.
    init.OnGround = it->path.empty() || !it->path.front().airborne ? 1 : 0;
    init.Airspeed = 0;
    request.callsign = it->callsign;
    request.title = it->title;
    request.hexid = it->hexid;
    g_liveCreationQueue.push_back(std::move(request));
}

void lf_requestAircraftInRange(int tick) {
    // Every 200 ms in fast mode, otherwise once a second.
    const int every = g_fastRangeRequest ? 20 : 100;
    if (tick % every != 0 || g_simConnectFailed) return;
    const DWORD radius = static_cast<DWORD>(gf_rangeCoveringCreations());
    HRESULT result;
    {
        std::lock_guard lock(g_simConnectMutex);
        result = SimConnect_RequestDataOnSimObjectType(g_hSimConnect, kReqAircraftInRange, kDefRangeAnswer, radius,
                                                       SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
    }
    if (FAILED(result)) {
        gf_logError("SimConnect request ac within range fails");
        gf_countSimConnectError();
    }
}

// Hands this tick's positions over by swapping the two buffers under the SimConnect lock. Above 50
// frames a second it waits for a busy lock; at 50 or below it gives the tick up.
void lf_publishPositions() {
    std::unique_lock lock(g_simConnectMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (g_frameRate.load() <= 50.0f) {
            // A slow simulator holds the lock: this tick's positions are dropped
            // rather than stalling the loop.
            g_positionBack->clear();
            return;
        }
        lock.lock();
    }
    std::swap(g_positionBack, g_positionFront);
    // The former front buffer is now the back one; its old positions must go before the next tick
    // appends to it.
    g_positionBack->clear();
}

// Only for aircraft in the simulator. One with no path left is marked here and erased by
// lf_moveLiveAircraft after its loop.
void lf_moveOne(LiveAircraft& aircraft, int tick) {
    if (aircraft.path.empty()) {
        aircraft.eraseNow = true;
        return;
    }
    if (tick >= aircraft.path.front().dueTick) {
        aircraft.nextPosMain();
        // nextPosMain can change the status or use up the path, so both are tested again before
        // front() is read.
        if (aircraft.simStatus != inSim || aircraft.path.empty()) return;
        aircraft.position.verticalSpeed = aircraft.targetVerticalSpeed / 60.0;
        aircraft.position.trueAirspeed = aircraft.path.front().stop ? 0.0 : aircraft.targetSpeed;
    }
    if (!aircraft.path.front().stop) aircraft.moveOneTick();
    // A stopped aircraft is still published, but one without an object id has nothing to address
    // in the simulator.
    if (aircraft.objectId != 0) g_positionBack->push_back(PositionUpdate{aircraft.position, aircraft.objectId});
}

// Repaints a band of the status window when the window exists.
void lf_repaint(const shell::Rect& band) {
    if (g_mainWindow.hwnd) shell::gf_shell().invalidate(band);
}

}  // namespace

// Starts from the set range and only widens it. With a range of 18520 m and a pending creation 12
// nm away, the result is 12 * 1852 + 1000 = 23224 m.
double gf_rangeCoveringCreations() {
    // An object is paired when the answer holds it, so the radius reaches
    // every object whose creation went out: the radius has shrunk since, or
    // the aircraft was reported farther out when it was placed.
    constexpr double kMetresPerNm = 1852.0;
    constexpr double kMarginM = 1000.0;
    // The cap wins over the widening, so a pending creation farther out than 200 km is not
    // covered.
    constexpr double kSimulatorLimitM = 200000.0;
    const LatLon user{g_userAircraft.lat, g_userAircraft.lon};
    double metres = g_rangeMeters.load();
    const auto cover = [&](double lat, double lon) {
        metres = std::max(metres, gf_distanceNm(user, {lat, lon}) * kMetresPerNm + kMarginM);
    };
    for (const LiveAircraft& a : g_liveAircraft)
        if (a.simStatus == createRequested && a.objectId == 0) cover(a.position.lat, a.position.lon);
    for (const ParkedAircraft& p : g_parkedAircraft)
        if (p.simStatus == createRequested && p.objectId == 0) cover(p.standLat, p.standLon);
    return std::min(metres, kSimulatorLimitM);
}

// One pass of the main loop. The counter is raised only at the end, so each step sees the same
// tick, including lf_moveLiveAircraft, which reads the counter itself.
void gf_trafficTick() {
    const int tick = g_tickCounter.load();
    gf_drainSimEvents();
    lf_moveLiveAircraft();
    lf_serveCreationAndRemoval(tick);
    lf_takeFeedRecords();
    lf_requestNewCreation();
    lf_requestAircraftInRange(tick);
    if (tick % 100 == 0) {
        gf_sendUserPosition();
        g_userAircraft = gf_requestUserPosition();
    }
    // The reader thread adds 3000 to this value for a record's due tick, which is 30 s ahead.
    g_tickCounter = tick + 1;
}

// Tries the id first, then callsign with type, and only then makes a new aircraft. Records without
// a callsign skip the second test, or two nameless aircraft of one type would pass for the same
// one.
void lf_takeTrafficRecord(TrafficRecord& record) {
    // Ids are unique among the live aircraft: only the one with the record's id can match it.
    if (LiveAircraft* aircraft = gf_liveByHexid(record.hexid); aircraft && lf_matchesRecord(*aircraft, record)) return;
    // The same aircraft under a second id.
    if (!record.callsign.empty() &&
        std::any_of(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const LiveAircraft& a) {
            return a.callsign == record.callsign && a.type == record.type;
        }))
        return;
    lf_newLiveFromRecord(record);
}

// True means the record belongs to this aircraft, even when its content is dropped; false would
// let the caller go on towards a second aircraft with the same id.
bool lf_matchesRecord(LiveAircraft& aircraft, const TrafficRecord& record) {
    if (aircraft.hexid != record.hexid) return false;
    if (aircraft.simStatus == recreate || aircraft.simStatus == removing) return true;
    if (!lf_plausible(record)) return true;
    if (!aircraft.path.empty() && lf_dropRecord(aircraft, record)) return true;
    // An aircraft not yet created takes only reports clear of airport level; in the other states
    // that get this far the height does not matter.
    if (aircraft.simStatus != notCreated || record.clearOfAirportLevel()) {
        if (aircraft.updateIdentity(record)) {
            // Set only for an accepted report. Dropped ones leave the time alone, so the gap
            // measured in lf_dropRecord keeps growing until a report passes.
            aircraft.lastReportTime = record.timestamp;
            aircraft.addReportedPosition(record.waypoint);
        }
    }
    return true;
}

void lf_moveLiveAircraft() {
    const int tick = g_tickCounter.load();
    bool anyErase = false;
    // By index: a placement may append ids to other lists, never aircraft.
    for (std::size_t i = 0; i < g_liveAircraft.size(); ++i) {
        LiveAircraft& aircraft = g_liveAircraft[i];
        if (aircraft.simStatus == inSim)
            lf_moveOne(aircraft, tick);
        else if (aircraft.simStatus == notCreated)
            lf_tryPlaceLive(aircraft);
        anyErase = anyErase || aircraft.eraseNow;
    }
    // Erasing waits until the loop is done, as it shifts the elements and would upset the index.
    // gf_liveAircraftChanged follows each such change of the list.
    if (anyErase) {
        std::erase_if(g_liveAircraft, [](const LiveAircraft& a) { return a.eraseNow; });
        gf_liveAircraftChanged();
    }
    lf_publishPositions();
}

// Four separate stores: a step running at the same time may see some new pointers and some old
// ones.
void gf_setStaticParkingSteps(const StaticParkingSteps& steps) {
    s_parkNextStatic = steps.parkNext;
    s_dropStaticForStand = steps.dropForStand;
    s_reserveParkingTables = steps.reserveTables;
    s_resetParkingTables = steps.resetTables;
}

void gf_dropStaticParkingFor(std::uint32_t standNumber) {
    if (const auto drop = s_dropStaticForStand.load()) drop(standNumber);
}

void gf_connectTraffic() {
    gf_setParkElevationSink(&lf_setParkElevation);
    gf_setReservedStandRemoval(&gf_removeAircraftAtReservedStand);
}

// Only the first call reserves. The sizes are no limits; they spare the vectors from growing, and
// moving their elements, up to these counts.
void gf_reserveTrafficContainers() {
    if (s_containersReserved) return;
    s_containersReserved = true;
    g_liveAircraft.reserve(512);
    g_parkedAircraft.reserve(256);
    lf_call(s_reserveParkingTables);
    {
        std::lock_guard lock(g_simEventMutex);
        g_simEvents.reserve(256);
        g_createdCountdowns.reserve(128);
    }
    g_newLiveIds.reserve(64);
    g_ghostCallsigns.reserve(64);
    g_liveStayers.reserve(64);
}

void gf_resetTraffic() {
    gf_setParkAirportFilter({});
    // Without an elevation the reader reckons with -1000, so no altitude above zero is taken for
    // ground by its height; low speed still does that.
    g_trafficReader.setParkElevation(std::nullopt);
    if (g_mainWindow.liveCount.exchange(0) != 0) lf_repaint(kStatusBand);
    // Both counters must be zeroed. Two exchanges joined by || would skip the second when the
    // first was not zero, so this one runs beforehand.
    const bool parkedShown = g_mainWindow.parkedLiveCount.exchange(0) != 0;
    if ((g_mainWindow.parkedStaticCount.exchange(0) != 0) || parkedShown) lf_repaint(kParkingBand);
    {
        std::lock_guard lock(g_simEventMutex);
        g_simEvents.clear();
        g_createdCountdowns.clear();
    }
    g_ghostCallsigns.clear();
    g_titleCache.clear();
    g_lastUserCheckLat = 0.0;
    g_lastUserCheckLon = 0.0;
    g_newLiveIds.clear();
    g_removalQueue.clear();
    g_liveCreationQueue.clear();
    g_staticCreationQueue.clear();
    g_parkedAircraft.clear();
    {
        // The readers are stopped by now; the lock costs nothing and keeps it so.
        std::lock_guard lock(g_trafficQueueMutex);
        g_trafficQueue.clear();
    }
    g_fastRangeRequest = false;
    lf_call(s_resetParkingTables);
    g_liveAircraft.clear();
    // Needed after the clear as after an erase, since the list no longer holds what it held.
    gf_liveAircraftChanged();
    g_qnh = 1013;
    g_unmatched.clear();
}
