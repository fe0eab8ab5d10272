// Simulator events on the main loop (see sim_event_drain.h) and the first
// client events of a new live aircraft. Main-loop thread.
#include "traffic/sim_event_drain.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <unordered_map>

#include <fmt/format.h>

#include "aircraft/matching_summary.h"
#include "airports/airport_file.h"
#include "traffic/traffic_step.h"
#include "traffic/removal_rules.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/week_time.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "traffic/flight_plans.h"
#include "status/messages.h"
#include "traffic/live_index.h"

// A negative countdown marks an entry as finished. The step functions only set that mark, and
// gf_drainSimEvents erases the marked entries after its loop, so the vector keeps its size while
// it is walked.
std::vector<SimEvent> g_createdCountdowns;

namespace {

// A tick is one call of gf_drainSimEvents. The steps compare before they count: a record at 199 is
// raised to 200, and the step after that finishes it.
constexpr std::int32_t kCountdownTicks = 200;
// Splits the hexids of ended creations: 10000 and below are looked up among the parked aircraft,
// 10001 and above among the live ones.
constexpr std::uint32_t kStaticIdLimit = 10000;
constexpr double kMinStaticPitchRad = -0.017453292519943295;  // -1 degree
constexpr double kMaxStaticPitchRad = 0.04363323129985824;    // 2.5 degrees
constexpr double kDefaultStaticPitchRad = 0.012217304763960306;  // 0.7 degrees

// An error that must not end the drain half way: shown when the drain is done.
std::optional<std::string> s_deferredError;

// The result points into the vector, so it is good only until the vector grows or lf_erase moves
// records.
template <typename Record, typename Pred>
Record* lf_find(std::vector<Record>& list, Pred pred) {
    auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
}

LiveAircraft* lf_liveByHexid(std::uint32_t hexid) {
    return lf_find(g_liveAircraft, [&](const LiveAircraft& a) { return a.hexid == hexid; });
}
// The live aircraft by object id: built at the first look-up of a drain and
// again whenever the table or an object id changed since.
std::unordered_map<std::uint32_t, std::size_t> s_liveByObject;
// Clear this through lf_liveTableChanged after any change of size, order or object id in
// g_liveAircraft. The map holds positions in the vector, and a position is used without a range
// check.
bool s_liveByObjectValid = false;

void lf_liveTableChanged() { s_liveByObjectValid = false; }

// Object id 0 means "no object yet" and is shared by many records, so it is neither indexed nor
// found. The comparison at the end notices an id that changed in place, but not a table that
// became shorter.
LiveAircraft* lf_liveByObject(std::uint32_t objectId) {
    if (objectId == 0) return nullptr;
    if (!s_liveByObjectValid) {
        s_liveByObject.clear();
        for (std::size_t i = 0; i < g_liveAircraft.size(); ++i)
            if (g_liveAircraft[i].objectId != 0) s_liveByObject.emplace(g_liveAircraft[i].objectId, i);
        s_liveByObjectValid = true;
    }
    auto it = s_liveByObject.find(objectId);
    if (it == s_liveByObject.end()) return nullptr;
    LiveAircraft& aircraft = g_liveAircraft[it->second];
    return aircraft.objectId == objectId ? &aircraft : nullptr;
}
ParkedAircraft* lf_staticByHexid(std::uint32_t hexid) {
    return lf_find(g_parkedAircraft, [&](const ParkedAircraft& a) { return a.hexid == hexid; });
}

// Erases by moving the last record into its place. A record that leaves
// without a removal of its own frees its stand.
template <typename Record>
void lf_erase(std::vector<Record>& list, Record* record) {
    // Erasing index 1 of four records leaves the old records 0, 3, 2. Pointers to the erased and
    // to the last record must not be used afterwards, and stored positions are stale, hence the
    // reset of the map.
    lf_liveTableChanged();
    if (record->simStatus != removing) gf_setStandOccupied(record->standId, false);
    Record& last = list.back();
    // The last record itself is just popped; moving it onto itself could empty its strings before
    // they are needed.
    if (record != &last) *record = std::move(last);
    list.pop_back();
    if constexpr (std::is_same_v<Record, LiveAircraft>) gf_liveAircraftChanged();
}

// A creation that ends without an object of the program: refused (its livery
// is reported) or withdrawn unpaired (its object is removed already).
void lf_onCreationEnded(const SimEvent& event) {
    // Must run before lf_erase, because it reads the record. Withdrawn creations pass through
    // without a report.
    auto report = [&](const AircraftData& aircraft) {
        if (event.type != kSimEventCreationRefused) return;
        try {
            gf_liveryNotCreated(aircraft);
        } catch (const vtl::UserErrorException& e) {
            // The drain goes on with the remaining events. If several refusals throw in one drain,
            // the last text is the one shown.
            s_deferredError = e.what();
        }
    };
    // For these events the value is the hexid of the aircraft, not an object id, since no object
    // of the program exists.
    if (event.value > kStaticIdLimit) {
        if (LiveAircraft* aircraft = lf_liveByHexid(event.value)) {
            report(*aircraft);
            lf_erase(g_liveAircraft, aircraft);
        }
    } else if (ParkedAircraft* aircraft = lf_staticByHexid(event.value)) {
        report(*aircraft);
        lf_erase(g_parkedAircraft, aircraft);
    }
}

void lf_onGroundData(const SimEvent& event) {
    LiveAircraft* aircraft = lf_liveByObject(event.objectId);
    if (!aircraft) return;
    // Touchdown needs an airborne aircraft whose transition countdown has run down to 1 or less; a
    // longer transition keeps ground contact from triggering it.
    if (event.value == 1 && !aircraft->onGround && aircraft->transitionCountdown <= 1) aircraft->touchDown();
    aircraft->agl = event.data2;
    // Tested after touchDown, so a change of onGround made there counts for this same event. The
    // altitude is then the ground plus the height of the centre of gravity: ground 500 ft and
    // staticCg 8 ft give 508 ft.
    if (aircraft->onGround || aircraft->transitionCountdown > 1)
        aircraft->position.altitude = aircraft->staticCg + event.data1;
}

void lf_onStaticAttitude(const SimEvent& event) {
    LiveAircraft* aircraft = lf_liveByObject(event.objectId);
    if (!aircraft) return;
    // An implausible height keeps the previous staticCg, while the pitch of the same event is
    // still judged on its own below.
    if (event.data1 < 1.0 || event.data1 > 35.0) {
        if (LOG.value) gf_logError(fmt::format("{}: static CG {:.1F}ft wrong?", aircraft->description(), event.data1));
    } else {
        aircraft->staticCg = event.data1;
    }
    const double pitch = event.data2;
    // The lower limit itself is refused and the upper one accepted. A pitch of 0.05 rad lies above
    // 0.0436 and becomes the default 0.0122; 0.03 is kept.
    aircraft->staticPitch = pitch <= kMinStaticPitchRad || pitch > kMaxStaticPitchRad ? kDefaultStaticPitchRad : pitch;
}

void lf_stepStatic(SimEvent& record) {
    ParkedAircraft* aircraft = lf_staticByHexid(record.value);
    if (!aircraft) {
        record.countdown = -1;
        return;
    }
    if (record.countdown < kCountdownTicks) {
        ++record.countdown;
        return;
    }
    record.countdown = -1;
    // Stored even for an aircraft that is already being removed, so that lf_onObjectRemoved can
    // find the record by its object.
    aircraft->objectId = record.objectId;
    if (aircraft->simStatus == removing) return;
    aircraft->simStatus = inSim;
    aircraft->setParkedConfiguration();
    if (LOG.value)
        gf_log(fmt::format("{:8}: {:8} parked", gf_standNameText(aircraft->standId), aircraft->callsign));
    // The mark is set when a live aircraft claimed the stand while this creation was under way and
    // its request could no longer be dropped.
    if (aircraft->removeWhenCreated) aircraft->removeAircraft();
}

void lf_stepLive(SimEvent& record) {
    LiveAircraft* aircraft = lf_liveByHexid(record.value);
    // The object id must match too: a record that went back to notCreated has id 0 or a newer
    // object, and the countdown of its old object must not act on it.
    if (!aircraft || aircraft->objectId != record.objectId) {
        // The aircraft left before its countdown ended.
        record.countdown = -1;
        return;
    }
    if (record.countdown < kCountdownTicks) {
        const std::int32_t old = record.countdown++;
        // The old value is tested, so the toggles go out as the count reaches 50 and 100.
        if (old == 49 || old == 99) gf_allLightsToggle(record.objectId);
        return;
    }
    record.countdown = -1;
    if (aircraft->simStatus == removing) return;
    // Sets simStatus to inSim, so a postponed removal below starts from an aircraft that counts as
    // being in the simulator.
    aircraft->sendInitialEvents();
    if (aircraft->removeWhenCreated) aircraft->removeAircraft();
}

void lf_requestStaticAttitude(std::uint32_t objectId) {
    HRESULT result;
    {
        // Held for the request alone. The caller already holds g_simEventMutex, which is the
        // permitted order of the two.
        std::lock_guard lock(g_simConnectMutex);
        result = SimConnect_RequestDataOnSimObject(g_hSimConnect, kReqStaticAttitude, kDefStaticAttitude, objectId,
                                                   SIMCONNECT_PERIOD_ONCE);
    }
    if (FAILED(result)) {
        gf_logError("SimConnect request StaticCG fails");
        gf_countSimConnectError();
    }
}

}  // namespace

void gf_drainSimEvents() {
    {
        std::lock_guard lock(g_simEventMutex);
        lf_liveTableChanged();  // the motion step and the feed changed it since the last drain
        // Events come before the countdowns, so a creation reported in this drain also gets its
        // first tick in it.
        for (const SimEvent& event : g_simEvents) lf_handleSimEvent(event);
        g_simEvents.clear();
        bool finished = false;
        for (SimEvent& record : g_createdCountdowns) {
            lf_stepCreatedCountdown(record);
            finished = finished || record.countdown < 0;
        }
        if (finished) std::erase_if(g_createdCountdowns, [](const SimEvent& r) { return r.countdown < 0; });
    }
    // Shown only after g_simEventMutex is released, so the message does not hold up whoever queues
    // events.
    if (s_deferredError) {
        // No more creations are worth trying; the aircraft in the simulator
        // are driven on.
        gf_showError(*s_deferredError);
        s_deferredError.reset();
    }
}

void lf_handleSimEvent(const SimEvent& event) {
    switch (event.type) {
        case kSimEventLiveCreated:
            // A live creation without a record is dropped here, whereas a static one is always
            // queued and looked up at each tick.
            if (LiveAircraft* aircraft = lf_liveByHexid(event.value))
                if (lf_onLiveCreated(*aircraft, event)) g_createdCountdowns.push_back(event);
            break;
        case kSimEventStaticCreated: g_createdCountdowns.push_back(event); break;
        case kSimEventObjectRemoved: lf_onObjectRemoved(event.objectId); break;
        case kSimEventGroundData: lf_onGroundData(event); break;
        case kSimEventStaticAttitude: lf_onStaticAttitude(event); break;
        case kSimEventCreationRefused:
        case kSimEventCreationWithdrawn: lf_onCreationEnded(event); break;
        default: break;
    }
}

bool lf_onLiveCreated(LiveAircraft& aircraft, const SimEvent& event) {
    if (event.objectId <= 2) return false;
    aircraft.objectId = event.objectId;
    lf_liveTableChanged();
    aircraft.agl = event.data2;
    // An empty path or an airborne first waypoint leaves the ground state untouched.
    if (!aircraft.path.empty() && !aircraft.path.front().airborne) {
        aircraft.onGround = true;
        aircraft.altitudeStep = 0.0;
        if (aircraft.state == parked) {
            aircraft.parkedAt = gf_weekTime();
            if (LOG.value && !aircraft.recreated)
                gf_log(fmt::format("{:8}: {:8} parks", gf_standNameText(aircraft.standId), aircraft.callsign));
            gf_dropStaticParkingFor(aircraft.standId);
        }
    }
    // Cleared only after the log condition above has read it; a recreated aircraft is not logged
    // as parking a second time.
    aircraft.recreated = false;
    aircraft.transitionCountdown = 1;
    aircraft.loadFlightPlan();
    lf_requestStaticAttitude(aircraft.objectId);
    return true;
}

void lf_stepCreatedCountdown(SimEvent& record) {
    // Only the two creation types are ever queued, so anything that is not static is live.
    if (record.type == kSimEventStaticCreated)
        lf_stepStatic(record);
    else
        lf_stepLive(record);
}

void lf_onObjectRemoved(std::uint32_t objectId) {
    if (LiveAircraft* aircraft = lf_liveByObject(objectId)) {
        // The record outlives its object here and waits for a new creation. Object id 0 orphans a
        // countdown still running for the old object.
        if (aircraft->simStatus == recreate) {
            aircraft->simStatus = notCreated;
            aircraft->recreated = true;
            aircraft->throttleIndex = 5;
            aircraft->flapsIndex = 4;
            aircraft->objectId = 0;
            lf_liveTableChanged();
            return;
        }
        if (aircraft->flightPlanLoaded) gf_removeFlightPlanFile(objectId);
        lf_erase(g_liveAircraft, aircraft);
        return;
    }
    if (ParkedAircraft* aircraft = lf_find(g_parkedAircraft, [&](const ParkedAircraft& a) { return a.objectId == objectId; }))
        lf_erase(g_parkedAircraft, aircraft);
}

void gf_allLightsToggle(std::uint32_t objectId) {
    std::lock_guard lock(g_simConnectMutex);
    if (FAILED(SimConnect_TransmitClientEvent(g_hSimConnect, objectId, kAllLightsToggle, 0, kNotificationGroup,
                                              SIMCONNECT_EVENT_FLAG_DEFAULT)))
        gf_logError("SimConnect gf_allLightsToggle fails");
}

void LiveAircraft::sendInitialEvents() {
    const bool rotorcraft = category == 5;
    const Waypoint* first = path.empty() ? nullptr : &path.front();
    // Without a path the aircraft is set up as one on the ground.
    if (first && first->airborne) {
        gf_queueClientEvent(objectId, kEngineAutoStart, 0);
        if (!rotorcraft) gf_queueClientEvent(objectId, kSpoilersSet, 0);
        // At 9000 ft altitude and 2500 ft above ground the set is 1, 1, 1, 0, 1, 1, 1; at 12000 ft
        // the third and sixth values become 0.
        const std::uint32_t low = position.altitude <= 10000.0 ? 1 : 0;
        gf_setLights(objectId, LightSet{1, 1, low, 0, 1, low, agl >= 2000.0 ? 1u : 0u});
    } else {
        if (!rotorcraft) gf_queueClientEvent(objectId, kSpoilersSet, 0);
        if (state == parked) {
            gf_queueClientEvent(objectId, kEngineAutoShutdown, 0);
            gf_setLights(objectId, LightSet{NAV_LIGHTS_WHILE_PARKED.value ? 1u : 0u, 0, 0, 0, 0, 1, 1});
        } else {
            gf_queueClientEvent(objectId, kEngineAutoStart, 0);
            gf_setLights(objectId, LightSet{1, 1, 0, state == taxi ? 1u : 0u, 0, 1, 1});
        }
        setThrottle(rotorcraft ? 4 : 0);
        setFlaps(state == taxi ? 1 : 0);
    }
    simStatus = inSim;
}
