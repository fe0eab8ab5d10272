// The dispatch of everything the simulator sends, on the link thread.
// Messages are checked against their size before any field is read: a short
// or unknown message is logged and skipped.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "simlink/sim_creations.h"
#include "simlink/sim_events.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_internal.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_user_data.h"
#include "status/messages.h"

namespace {

// Set by the QUIT message; the link thread closes the connection after the
// dispatch call returns (never inside it).
bool lf_quit = false;

// Views the message as T only when all of T lies within the received size, otherwise logs it and
// returns null. Handlers called with the result can therefore read each fixed field without a
// check of their own.
template <typename T>
const T* lf_as(const SIMCONNECT_RECV* data, DWORD size)
{
    if (size < sizeof(T)) {
        gf_log(fmt::format("! Dispatch dwID {} too short: {} bytes", data->dwID, size));
        return nullptr;
    }
    return static_cast<const T*>(data);
}

// Takes g_simEventMutex through gf_queueSimEvent, so callers must not hold g_simConnectMutex at
// this point. The countdown starts at 0.
void lf_queueEvent(std::uint32_t objectId, std::uint32_t value, std::int32_t type, double data1, double data2)
{
    gf_queueSimEvent(SimEvent{objectId, value, 0, type, data1, data2});
}

// Moves the first match into `taken`, if given, and fills the gap with the last element, which
// spares shifting the rest. Order is not kept: taking 5 from 5, 7, 9 leaves 9, 7, so callers
// cannot rely on age order. Without a match, neither the list nor `taken` changes.
template <typename T, typename Pred>
bool lf_takeFirst(std::vector<T>& list, Pred pred, T* taken = nullptr)
{
    auto it = std::find_if(list.begin(), list.end(), pred);
    if (it == list.end()) return false;
    if (taken) *taken = std::move(*it);
    *it = std::move(list.back());
    list.pop_back();
    return true;
}

// Exceptions arrive later than the call that caused them, so only the ids in the message can tie
// them to it. A version mismatch is thrown on to the caller; the other cases are logged, shown or
// queued, and the link goes on.
void lf_onException(const SIMCONNECT_RECV_EXCEPTION& e)
{
    switch (e.dwException) {
    case SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID:
        // Stays silent while the user position still lies in the box reported before a flight is
        // loaded, for example at 0.0, 0.0.
        if (!gf_isNullPosition(g_userAircraftSim.lat, g_userAircraftSim.lon))
            gf_logError("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID");
        break;
    case SIMCONNECT_EXCEPTION_VERSION_MISMATCH:
        throw vtl::UserErrorException(95, fmt::format("Simconnect Version Mismatch, dwindex: {} ", e.dwIndex));
    case SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS:
        gf_showMessage("SimConnect: too many objects (max 1000)", true);
        break;
    case SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE:
        gf_log("SIMCON EXCEP 19");
        break;
    case SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE:
        gf_log("SIMCON EXCEP 24");
        break;
    case SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED: {
        // Paired by the packet id of the creation. Static aircraft ids start
        // at 0, so a found entry is reported whatever its id.
        SentCreate sent;
        // The send id equals the packet id that lf_createAiObject stored right after its call. The
        // entry leaves the list here, so a refused creation is not withdrawn a second time later.
        if (lf_takeFirst(g_sentCreates, [&](const SentCreate& s) { return s.packetId == e.dwSendID; }, &sent))
            lf_queueEvent(0, sent.hexid, kSimEventCreationRefused, 0, 0);
        break;
    }
    case SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED:
        gf_logError("Simconnect Exception: load flight plan failed");
        break;
    default:
        gf_logError(fmt::format("SIMCON EXCEP {}", e.dwException));
        break;
    }
}

void lf_onEvent(const SIMCONNECT_RECV_EVENT& e)
{
    switch (e.uEventID) {
    case kEvSim: {
        // Any value but 1 counts as not running.
        const bool running = e.dwData == 1;
        g_simRunning = running;
        lf_showFlightRunning(running);
        break;
    }
    case kEvPositionChanged:
        gf_logError("User ac position changed");
        lf_requestExit(EXIT_RESTART, 30);
        break;
    case kEvFlightLoaded:
        gf_logError("Flight loaded");
        // The stand is taken before the restart is asked for, while the link state is still in
        // place.
        lf_updateReservedStand();
        lf_requestExit(EXIT_RESTART, 30);
        break;
    default:
        break;
    }
}

// Keeps g_addedObjectIds as the list of aircraft that appeared but have not answered the range
// request yet. lf_onSimObjectDataByType takes them out again; a removal does so earlier.
void lf_onObjectAddRemove(const SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE& e)
{
    if (e.eObjType != SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT) return;
    const std::uint32_t id = e.dwData;
    if (e.uEventID == kEvObjectAdded) {
        // The program's own objects are known by their assigned ids already.
        if (id > g_userObjectId && !lf_isProgramObject(id)) g_addedObjectIds.push_back(id);
    } else if (e.uEventID == kEvObjectRemoved) {
        // An object that goes before its data came is forgotten here, so that
        // the list of new objects does not grow with foreign traffic.
        lf_takeFirst(g_addedObjectIds, [&](std::uint32_t added) { return added == id; });
        // Must happen before the object's id can be mistaken for a live one: a forgotten id is no
        // longer removed at a stop.
        lf_forgetProgramObject(id);
        // Queued for each removed aircraft, also for those the program did not create.
        lf_queueEvent(id, 0, kSimEventObjectRemoved, 0, 0);
    }
}

void lf_onFileName()
{
    gf_logError("New file loaded");
    lf_updateReservedStand();
    lf_requestExit(EXIT_RESTART, 30);
}

// The data block of an object data message, bounded by the message size.
struct DataBlock {
    const char* bytes;
    std::size_t size;
};

// The payload begins at dwData, inside the fixed structure. lf_as has already checked that the
// whole structure fits, so the subtraction cannot wrap below zero.
DataBlock lf_dataOf(const SIMCONNECT_RECV_SIMOBJECT_DATA& d, DWORD size)
{
    const char* start = reinterpret_cast<const char*>(&d);
    const char* data = reinterpret_cast<const char*>(&d.dwData);
    return {data, size - static_cast<std::size_t>(data - start)};
}

// Copies instead of casting, because the payload follows 32-bit header fields and need not be
// aligned for doubles. A longer block is accepted and its tail ignored: RangeAnswerData takes the
// first 56 bytes of 60, but 52 bytes are refused and `out` stays untouched.
template <typename T>
bool lf_read(const DataBlock& block, T& out, const SIMCONNECT_RECV_SIMOBJECT_DATA& d)
{
    if (block.size < sizeof(T)) {
        gf_log(fmt::format("! Data of request {} too short: {} bytes", d.dwRequestID, block.size));
        return false;
    }
    std::memcpy(&out, block.bytes, sizeof(T));
    return true;
}

// Ends at the first NUL or at `size`, whichever comes first, so a 32-byte field filled to the end
// gives 32 characters without reading past it.
std::string lf_text(const char* bytes, std::size_t size)
{
    return std::string(bytes, strnlen(bytes, size));
}

// The request id alone decides how the payload is read, so each id must stay tied to the one data
// definition it was requested with.
void lf_onSimObjectData(const SIMCONNECT_RECV_SIMOBJECT_DATA& d, DWORD size)
{
    const DataBlock block = lf_dataOf(d, size);
    switch (d.dwRequestID) {
    case kReqStaticAttitude: {
        StaticAttitudeData a{};
        if (lf_read(block, a, d)) lf_queueEvent(d.dwObjectID, 0, kSimEventStaticAttitude, a.staticCg, a.staticPitch);
        break;
    }
    case kReqUserTitle:
        lf_onUserTitle(lf_text(block.bytes, block.size));
        break;
    case kReqUserModel:
        // At most 32 bytes are looked at, fewer when the message is shorter.
        lf_onUserModel(lf_text(block.bytes, std::min<std::size_t>(block.size, 32)));
        break;
    case kReqUserOnGround: {
        std::int64_t onGround = 0;
        if (lf_read(block, onGround, d)) lf_onUserOnGround(onGround != 0);
        break;
    }
    case kReqUserAircraft: {
        UserAircraftData user{};
        if (lf_read(block, user, d)) lf_onUserAircraft(user, d.dwObjectID);
        break;
    }
    default:
        break;
    }
}

// Handles one aircraft of the range answer. It is either the completion of one of the program's
// creations, a new aircraft of other origin, or known traffic whose ground data may be of use; the
// tests run in that order.
void lf_onSimObjectDataByType(const SIMCONNECT_RECV_SIMOBJECT_DATA& d, DWORD size)
{
    if (d.dwRequestID != kReqAircraftInRange) return;
    const std::uint32_t id = d.dwObjectID;
    // The user aircraft and lower ids are left out; until the first user answer the bound is 2.
    if (id <= g_userObjectId) return;
    RangeAnswerData a{};
    if (!lf_read(lf_dataOf(d, size), a, d)) return;
    const std::string atcId = lf_text(a.atcId, sizeof a.atcId);

    // A creation of the program is known by the object id the simulator
    // assigned to it, or, while that has not come, by its callsign.
    const bool added = lf_takeFirst(g_addedObjectIds, [&](std::uint32_t a) { return a == id; });
    // Runs after the id was taken from the new objects, so that a creation paired by object id
    // leaves no entry behind there.
    std::optional<SentCreate> sent = lf_takeCreationOfObject(id);
    // The callsign decides only for an object just seen as added, and only among creations with
    // object id 0. Otherwise older traffic, or a second creation with the same callsign that
    // already has its own object, could be paired wrongly.
    if (!sent && added && !atcId.empty()) {
        SentCreate byCallsign;
        if (lf_takeFirst(g_sentCreates, [&](const SentCreate& s) { return s.objectId == 0 && s.callsign == atcId; },
                         &byCallsign))
            sent = std::move(byCallsign);
    }
    if (sent) {
        // Control is released and the freezes queued before the main loop hears of the object. The
        // call takes and gives back g_simConnectMutex, so the event mutex below is not taken
        // inside it.
        gf_freezeAndRelease(id);
        // The hexid picks the kind: 10000 is still a static aircraft, 10001 a live one, whose
        // height above ground goes along in data2.
        if (sent->hexid <= 10000)
            lf_queueEvent(id, sent->hexid, kSimEventStaticCreated, 0, 0);
        else
            lf_queueEvent(id, sent->hexid, kSimEventLiveCreated, 0, a.altitudeAboveGround);
        return;
    }
    if (added) {
        gf_logError(fmt::format("just created, but not by {}, oid: {}, callsign \"{}\" unknown", "Vantrell_P3D", id,
                                atcId));
        return;
    }
    // Both limits count: 2500.0 feet passes, 2500.1 does not. The empty test must come first,
    // since back() on an empty string is undefined.
    if (a.altitudeAboveGround <= 2500.0 && !atcId.empty() && atcId.back() != '*')
        lf_queueEvent(id, a.simOnGround != 0 ? 1 : 0, kSimEventGroundData, a.groundAltitude, a.altitudeAboveGround);
}

} // namespace

bool lf_quitReceived()
{
    return lf_quit;
}

// Nothing else clears the flag; left set, it would make the next connection look as if it had quit
// already.
void lf_resetQuitReceived()
{
    lf_quit = false;
}

void lf_dispatch(SIMCONNECT_RECV* pData, DWORD cbData, void* /*pContext*/)
{
    // dwID may only be read once the common header is known to be there; the size check of each
    // case builds on this.
    if (pData == nullptr || cbData < sizeof(SIMCONNECT_RECV)) {
        gf_log(fmt::format("! Dispatch message too short: {} bytes", cbData));
        return;
    }
    switch (pData->dwID) {
    case SIMCONNECT_RECV_ID_EXCEPTION:
        if (auto* e = lf_as<SIMCONNECT_RECV_EXCEPTION>(pData, cbData)) lf_onException(*e);
        break;
    case SIMCONNECT_RECV_ID_OPEN:
        if (auto* o = lf_as<SIMCONNECT_RECV_OPEN>(pData, cbData)) lf_onOpen(*o);
        break;
    case SIMCONNECT_RECV_ID_QUIT:
        // QUIT is recognised by its id alone, so no further size check is needed.
        g_simRunning = false;
        lf_quit = true;
        break;
    case SIMCONNECT_RECV_ID_EVENT:
        if (auto* e = lf_as<SIMCONNECT_RECV_EVENT>(pData, cbData)) lf_onEvent(*e);
        break;
    case SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE:
        if (auto* e = lf_as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(pData, cbData)) lf_onObjectAddRemove(*e);
        break;
    case SIMCONNECT_RECV_ID_EVENT_FILENAME:
        // Only the arrival matters, the file name is not read, so the size of the plain event is
        // enough to check.
        if (lf_as<SIMCONNECT_RECV_EVENT>(pData, cbData)) lf_onFileName();
        break;
    case SIMCONNECT_RECV_ID_EVENT_FRAME:
        if (auto* f = lf_as<SIMCONNECT_RECV_EVENT_FRAME>(pData, cbData)) lf_onFrameEvent(f->fFrameRate);
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
        if (auto* d = lf_as<SIMCONNECT_RECV_SIMOBJECT_DATA>(pData, cbData)) lf_onSimObjectData(*d, cbData);
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE:
        // The by-type answer is read through the same structure as ordinary object data; only the
        // handler differs.
        if (auto* d = lf_as<SIMCONNECT_RECV_SIMOBJECT_DATA>(pData, cbData)) lf_onSimObjectDataByType(*d, cbData);
        break;
    case SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID:
        if (auto* a = lf_as<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>(pData, cbData))
            lf_onAssignedObjectId(a->dwRequestID, a->dwObjectID);
        break;
    // Listed so that these messages are ignored without the log line for unknown ids.
    case SIMCONNECT_RECV_ID_CLIENT_DATA:
        break;
    default:
        gf_log(fmt::format("! Unknown Dispatch dwID {}", pData->dwID));
        break;
    }
}
