// The requests of the simulator connection: each call becomes one frame
// (payload layouts in sim_wire.h).
#include <cstring>

#include "platform/simconnect_connection.h"

// Turns requests into frames for the simulator: arguments that could spoil a frame are checked
// first, then the fields are appended in wire order and the frame goes to the connection. Small or
// rare requests fill a Writer of their own and pass it to gf_sendSimRequest, while frequent ones
// give gf_sendSimRequestWith a lambda that writes into the connection's buffer. Both paths draw
// the packet id under the same sendMutex, so they can be mixed freely without upsetting the order.
// S_OK means the frame was written, or gathered when called from a dispatch handler; it says
// nothing about the simulator accepting the request.
HRESULT SimConnect_AddToDataDefinition(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                       const char* DatumName, const char* UnitsName, SIMCONNECT_DATATYPE DatumType,
                                       float fEpsilon, DWORD DatumID)
{
    if (!gf_simTextOk(DatumName, SIMCONNECT_MAX_NAME)) return E_INVALIDARG;
    // Null units are allowed and travel as empty text; the swap must precede the check, because
    // gf_simTextOk refuses null.
    if (UnitsName == nullptr) UnitsName = "";
    if (!gf_simTextOk(UnitsName, SIMCONNECT_MAX_NAME)) return E_INVALIDARG;
    auto w = gf_simRequest(simwire::Op::addToDataDefinition);
    w.u32(DefineID).text(DatumName).text(UnitsName).u32(DatumType).f32(fEpsilon).u32(DatumID);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_ClearDataDefinition(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID)
{
    auto w = gf_simRequest(simwire::Op::clearDataDefinition);
    w.u32(DefineID);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_RequestDataOnSimObject(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                          SIMCONNECT_DATA_DEFINITION_ID DefineID, SIMCONNECT_OBJECT_ID ObjectID,
                                          SIMCONNECT_PERIOD Period, SIMCONNECT_DATA_REQUEST_FLAG Flags, DWORD origin,
                                          DWORD interval, DWORD limit)
{
    auto w = gf_simRequest(simwire::Op::requestData);
    // Eight values of the same width in a row: a swapped pair would still compile and send, so the
    // order has to be kept by hand.
    w.u32(RequestID).u32(DefineID).u32(ObjectID).u32(Period).u32(Flags).u32(origin).u32(interval).u32(limit);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_RequestDataOnSimObjectType(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                              SIMCONNECT_DATA_DEFINITION_ID DefineID, DWORD dwRadiusMeters,
                                              SIMCONNECT_SIMOBJECT_TYPE type)
{
    auto w = gf_simRequest(simwire::Op::requestDataByType);
    w.u32(RequestID).u32(DefineID).u32(dwRadiusMeters).u32(type);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_SetDataOnSimObject(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                      SIMCONNECT_OBJECT_ID ObjectID, SIMCONNECT_DATA_SET_FLAG Flags, DWORD ArrayCount,
                                      DWORD cbUnitSize, void* pDataSet)
{
    // Widened before multiplying: 65536 units of 65536 bytes would wrap to 0 in 32 bits and pass
    // the size check below. An ArrayCount of 0 counts as one unit, so 0 with a unit size of 24
    // gives 24 bytes.
    std::uint64_t bytes = static_cast<std::uint64_t>(cbUnitSize) * (ArrayCount > 1 ? ArrayCount : 1);
    // A null block is accepted only when there is nothing to send, that is, when cbUnitSize is 0.
    if (bytes > simwire::kMaxBlob || (bytes > 0 && pDataSet == nullptr)) return E_INVALIDARG;
    // Sent for every live aircraft at every frame: built in place.
    return gf_sendSimRequestWith(hSimConnect, simwire::Op::setData, [&](simwire::Writer& w) {
        // This runs under sendMutex and before the call returns, so capturing by reference is
        // fine, but it must not make another request on the same connection: the mutex is not
        // recursive. ArrayCount is sent as given, so a 0 stays 0 even though the block holds one
        // unit.
        w.u32(DefineID).u32(ObjectID).u32(Flags).u32(ArrayCount).u32(cbUnitSize);
        // The narrowing to size_t loses nothing, since the size was held to kMaxBlob above.
        w.blob({static_cast<const std::uint8_t*>(pDataSet), static_cast<std::size_t>(bytes)});
    });
}

HRESULT SimConnect_SubscribeToSystemEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID,
                                          const char* SystemEventName)
{
    // Unlike the event name in SimConnect_MapClientEventToSimEvent, a null name is refused here.
    if (!gf_simTextOk(SystemEventName, SIMCONNECT_MAX_NAME)) return E_INVALIDARG;
    auto w = gf_simRequest(simwire::Op::subscribe);
    w.u32(EventID).text(SystemEventName);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_UnsubscribeFromSystemEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID)
{
    auto w = gf_simRequest(simwire::Op::unsubscribe);
    w.u32(EventID);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID,
                                            const char* EventName)
{
    // A missing name is sent as empty text instead of being refused, so the frame still carries
    // its text field.
    if (EventName == nullptr) EventName = "";
    if (!gf_simTextOk(EventName, SIMCONNECT_MAX_NAME)) return E_INVALIDARG;
    auto w = gf_simRequest(simwire::Op::mapClientEvent);
    w.u32(EventID).text(EventName);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect, SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                     SIMCONNECT_CLIENT_EVENT_ID EventID, BOOL bMaskable)
{
    auto w = gf_simRequest(simwire::Op::addToGroup);
    // BOOL is an integer type, so any nonzero value is brought down to 1; a caller passing 2 sends
    // 1.
    w.u32(GroupID).u32(EventID).u32(bMaskable ? 1 : 0);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_SetNotificationGroupPriority(HANDLE hSimConnect, SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                DWORD uPriority)
{
    auto w = gf_simRequest(simwire::Op::setGroupPriority);
    w.u32(GroupID).u32(uPriority);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_TransmitClientEvent(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                       SIMCONNECT_CLIENT_EVENT_ID EventID, DWORD dwData,
                                       SIMCONNECT_NOTIFICATION_GROUP_ID GroupID, SIMCONNECT_EVENT_FLAG Flags)
{
    // Inside a dispatch handler the fields go straight into the batch, which spares a buffer for
    // each event; elsewhere they use the calling thread's scratch buffer.
    return gf_sendSimRequestWith(hSimConnect, simwire::Op::transmitEvent, [&](simwire::Writer& w) {
        w.u32(ObjectID).u32(EventID).u32(dwData).u32(GroupID).u32(Flags);
    });
}

HRESULT SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle, const char* szTailNumber,
                                          SIMCONNECT_DATA_INITPOSITION InitPos, SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    // Both texts must be present, though either may be empty; a null tail number fails the call
    // before any packet id is used.
    if (!gf_simTextOk(szContainerTitle, SIMCONNECT_MAX_NAME) || !gf_simTextOk(szTailNumber, SIMCONNECT_MAX_NAME))
        return E_INVALIDARG;
    auto w = gf_simRequest(simwire::Op::aiCreate);
    w.text(szContainerTitle).text(szTailNumber);
    // The position is sent field by field and not as a memory copy of the struct, so padding or a
    // changed member order in InitPos cannot alter the frame.
    w.f64(InitPos.Latitude).f64(InitPos.Longitude).f64(InitPos.Altitude);
    w.f64(InitPos.Pitch).f64(InitPos.Bank).f64(InitPos.Heading);
    // These two members go as 32-bit integers, not as doubles like the six before them.
    w.u32(InitPos.OnGround).u32(InitPos.Airspeed).u32(RequestID);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_AIReleaseControl(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                    SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    // No argument needs checking here; a null handle is refused by the send function, before the
    // lambda runs.
    return gf_sendSimRequestWith(hSimConnect, simwire::Op::aiRelease,
                                 [&](simwire::Writer& w) { w.u32(ObjectID).u32(RequestID); });
}

HRESULT SimConnect_AIRemoveObject(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                  SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    auto w = gf_simRequest(simwire::Op::aiRemove);
    w.u32(ObjectID).u32(RequestID);
    return gf_sendSimRequest(hSimConnect, w);
}

HRESULT SimConnect_AISetAircraftFlightPlan(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                           const char* szFlightPlanPath, SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    // The path has its own limit, separate from the one for names, and a path that reaches it is
    // refused, never cut short.
    if (!gf_simTextOk(szFlightPlanPath, SIMCONNECT_MAX_PATH)) return E_INVALIDARG;
    auto w = gf_simRequest(simwire::Op::aiSetFlightPlan);
    w.u32(ObjectID).text(szFlightPlanPath).u32(RequestID);
    return gf_sendSimRequest(hSimConnect, w);
}
