// Simulator connection: the client calls the program makes of the flight
// simulator, with the messages it receives back.
//
// The functions keep the simulator's published client names and the meaning
// of their arguments, so that the link code reads like code written against
// the simulator's own client library. Types, values and structure layouts are
// our own: this client talks to the simulator stand-in (tools/simulator) over
// one loopback TCP connection (see sim_wire.h for the framing).
//
// Where the connection goes: "SimConnect.cfg" in the current (program) folder
// when present, else 127.0.0.1:50500. The file is a small ini text:
//
//     ; comment             (lines starting with ';' or '#' are ignored)
//     [SimConnect]          (optional section; [SimConnect.N] is used for
//     Address=127.0.0.1      configuration index N, keys outside any
//     Port=50500             section apply to every index)
//
// Keys are case-insensitive; blanks around keys and values are ignored.
//
// Threads: every call may be made from any thread. Sending is serialised
// inside the connection; SimConnect_CallDispatch must be called from one
// thread at a time (the link thread). SimConnect_CallDispatch never waits: it
// hands every complete message already received to the dispatch procedure and
// returns. A vanished peer is reported once as a QUIT message; after that
// every call on the handle fails with E_FAIL (until SimConnect_Close).
//
// Received messages: each message handed to the dispatch procedure starts
// with SIMCONNECT_RECV; `dwID` says which of the structures below it is, and
// `dwSize` is the size of the whole message in bytes. The message memory is
// 8-byte aligned and valid only during the call of the dispatch procedure.
// SIMOBJECT_DATA messages carry the datums of the definition, packed in the
// order they were added, starting at `dwData`: FLOAT64 and INT64 take 8 bytes,
// INT32 and FLOAT32 4, STRINGn n bytes (NUL-padded), and STRINGV a
// NUL-terminated text padded with NULs to a multiple of 4 bytes.
#pragma once

#include <cstdint>

// --- basic types ---------------------------------------------------------

using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;
using HANDLE = void*;
using HWND = void*;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

using SIMCONNECT_OBJECT_ID = DWORD;
using SIMCONNECT_DATA_DEFINITION_ID = DWORD;
using SIMCONNECT_DATA_REQUEST_ID = DWORD;
using SIMCONNECT_CLIENT_EVENT_ID = DWORD;
using SIMCONNECT_NOTIFICATION_GROUP_ID = DWORD;
using SIMCONNECT_DATA_REQUEST_FLAG = DWORD;
using SIMCONNECT_DATA_SET_FLAG = DWORD;
using SIMCONNECT_EVENT_FLAG = DWORD;

// --- constants -----------------------------------------------------------

inline constexpr DWORD SIMCONNECT_UNUSED = 0xFFFFFFFFu;
inline constexpr SIMCONNECT_OBJECT_ID SIMCONNECT_OBJECT_ID_USER = 0;

inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_HIGHEST = 1;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_HIGHEST_MASKABLE = 10000000;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_STANDARD = 1900000000;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_DEFAULT = 2000000000;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_LOWEST = 4000000000u;

inline constexpr SIMCONNECT_DATA_REQUEST_FLAG SIMCONNECT_DATA_REQUEST_FLAG_DEFAULT = 0;
inline constexpr SIMCONNECT_DATA_REQUEST_FLAG SIMCONNECT_DATA_REQUEST_FLAG_CHANGED = 1;
inline constexpr SIMCONNECT_DATA_SET_FLAG SIMCONNECT_DATA_SET_FLAG_DEFAULT = 0;
inline constexpr SIMCONNECT_EVENT_FLAG SIMCONNECT_EVENT_FLAG_DEFAULT = 0;
inline constexpr SIMCONNECT_EVENT_FLAG SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY = 0x10;

// Longest texts the connection carries (including the terminating NUL).
inline constexpr DWORD SIMCONNECT_MAX_NAME = 256;  // names, titles, event names
inline constexpr DWORD SIMCONNECT_MAX_PATH = 260;  // file names

// Data types of a datum.
enum SIMCONNECT_DATATYPE : DWORD {
    SIMCONNECT_DATATYPE_INVALID = 0,
    SIMCONNECT_DATATYPE_INT32,
    SIMCONNECT_DATATYPE_INT64,
    SIMCONNECT_DATATYPE_FLOAT32,
    SIMCONNECT_DATATYPE_FLOAT64,
    SIMCONNECT_DATATYPE_STRING8,
    SIMCONNECT_DATATYPE_STRING32,
    SIMCONNECT_DATATYPE_STRING64,
    SIMCONNECT_DATATYPE_STRING128,
    SIMCONNECT_DATATYPE_STRING256,
    SIMCONNECT_DATATYPE_STRING260,
    SIMCONNECT_DATATYPE_STRINGV,
    SIMCONNECT_DATATYPE_MAX
};

// How often requested data is sent.
enum SIMCONNECT_PERIOD : DWORD {
    SIMCONNECT_PERIOD_NEVER = 0,
    SIMCONNECT_PERIOD_ONCE,
    SIMCONNECT_PERIOD_VISUAL_FRAME,
    SIMCONNECT_PERIOD_SIM_FRAME,
    SIMCONNECT_PERIOD_SECOND
};

// Kinds of simulation objects.
enum SIMCONNECT_SIMOBJECT_TYPE : DWORD {
    SIMCONNECT_SIMOBJECT_TYPE_USER = 0,
    SIMCONNECT_SIMOBJECT_TYPE_ALL,
    SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT,
    SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER,
    SIMCONNECT_SIMOBJECT_TYPE_BOAT,
    SIMCONNECT_SIMOBJECT_TYPE_GROUND
};

// Kinds of received messages (the `dwID` of SIMCONNECT_RECV).
enum SIMCONNECT_RECV_ID : DWORD {
    SIMCONNECT_RECV_ID_NULL = 0,
    SIMCONNECT_RECV_ID_EXCEPTION = 1,
    SIMCONNECT_RECV_ID_OPEN = 2,
    SIMCONNECT_RECV_ID_QUIT = 3,
    SIMCONNECT_RECV_ID_EVENT = 4,
    SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE = 5,
    SIMCONNECT_RECV_ID_EVENT_FILENAME = 6,
    SIMCONNECT_RECV_ID_EVENT_FRAME = 7,
    SIMCONNECT_RECV_ID_SIMOBJECT_DATA = 8,
    SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE = 9,
    SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID = 12,
    SIMCONNECT_RECV_ID_CLIENT_DATA = 16
};

// Exception numbers carried by SIMCONNECT_RECV_EXCEPTION.
enum SIMCONNECT_EXCEPTION : DWORD {
    SIMCONNECT_EXCEPTION_NONE = 0,
    SIMCONNECT_EXCEPTION_ERROR = 1,
    SIMCONNECT_EXCEPTION_SIZE_MISMATCH = 2,
    SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID = 3,
    SIMCONNECT_EXCEPTION_UNOPENED = 4,
    SIMCONNECT_EXCEPTION_VERSION_MISMATCH = 5,
    SIMCONNECT_EXCEPTION_TOO_MANY_GROUPS = 6,
    SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED = 7,
    SIMCONNECT_EXCEPTION_TOO_MANY_EVENT_NAMES = 8,
    SIMCONNECT_EXCEPTION_EVENT_ID_DUPLICATE = 9,
    SIMCONNECT_EXCEPTION_TOO_MANY_MAPS = 10,
    SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS = 11,
    SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS = 12,
    SIMCONNECT_EXCEPTION_INVALID_DATA_TYPE = 18,
    SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE = 19,
    SIMCONNECT_EXCEPTION_DATA_ERROR = 20,
    SIMCONNECT_EXCEPTION_INVALID_ARRAY = 21,
    SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED = 22,
    SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED = 23,
    SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE = 24,
    SIMCONNECT_EXCEPTION_ILLEGAL_OPERATION = 25,
    SIMCONNECT_EXCEPTION_ALREADY_SUBSCRIBED = 26,
    SIMCONNECT_EXCEPTION_INVALID_ENUM = 27,
    SIMCONNECT_EXCEPTION_DEFINITION_ERROR = 28,
    SIMCONNECT_EXCEPTION_DUPLICATE_ID = 29
};

// Initial position of a new AI object: degrees and feet; on-ground flag and
// airspeed (knots) as whole numbers.
struct SIMCONNECT_DATA_INITPOSITION {
    double Latitude;
    double Longitude;
    double Altitude;
    double Pitch;
    double Bank;
    double Heading;
    DWORD OnGround;
    DWORD Airspeed;
};

// --- received messages ---------------------------------------------------

struct SIMCONNECT_RECV {
    DWORD dwSize;     // size of the whole message in bytes
    DWORD dwVersion;  // protocol version of the sender
    DWORD dwID;       // SIMCONNECT_RECV_ID
};

// A request failed. `dwSendID` is the packet id (SimConnect_GetLastSentPacketID)
// of the call that caused it, `dwIndex` the 1-based argument at fault or 0.
struct SIMCONNECT_RECV_EXCEPTION : SIMCONNECT_RECV {
    DWORD dwException;  // SIMCONNECT_EXCEPTION
    DWORD dwSendID;
    DWORD dwIndex;
};

// The simulator's answer to SimConnect_Open.
struct SIMCONNECT_RECV_OPEN : SIMCONNECT_RECV {
    char szApplicationName[SIMCONNECT_MAX_NAME];  // NUL-terminated, UTF-8
    DWORD dwApplicationVersionMajor;
    DWORD dwApplicationVersionMinor;
    DWORD dwApplicationBuildMajor;
    DWORD dwApplicationBuildMinor;
    DWORD dwSimConnectVersionMajor;
    DWORD dwSimConnectVersionMinor;
    DWORD dwSimConnectBuildMajor;
    DWORD dwSimConnectBuildMinor;
    DWORD dwReserved1;
    DWORD dwReserved2;
};

// The simulator is closing; nothing more will arrive. Also delivered once
// when the connection is lost.
struct SIMCONNECT_RECV_QUIT : SIMCONNECT_RECV {};

// A subscribed system event or a client event.
struct SIMCONNECT_RECV_EVENT : SIMCONNECT_RECV {
    DWORD uGroupID;  // notification group, or SIMCONNECT_UNUSED
    DWORD uEventID;  // the client's id for the event
    DWORD dwData;    // event data ("Sim": 1 running, 0 stopped)
};

// "ObjectAdded" / "ObjectRemoved": `dwData` is the object id.
struct SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE : SIMCONNECT_RECV_EVENT {
    DWORD eObjType;  // SIMCONNECT_SIMOBJECT_TYPE
};

// A file-related system event ("FlightLoaded" and the like).
struct SIMCONNECT_RECV_EVENT_FILENAME : SIMCONNECT_RECV_EVENT {
    char szFileName[SIMCONNECT_MAX_PATH];  // NUL-terminated
    DWORD dwFlags;
};

// "Frame": once per simulator frame.
struct SIMCONNECT_RECV_EVENT_FRAME : SIMCONNECT_RECV_EVENT {
    float fFrameRate;  // frames per second
    float fSimSpeed;   // simulation rate, 1 = normal
};

// Data of one object for a request.
struct SIMCONNECT_RECV_SIMOBJECT_DATA : SIMCONNECT_RECV {
    DWORD dwRequestID;
    DWORD dwObjectID;
    DWORD dwDefineID;
    DWORD dwFlags;
    DWORD dwentrynumber;  // 1-based number of this answer among dwoutof
    DWORD dwoutof;
    DWORD dwDefineCount;  // number of datums in the definition
    DWORD dwData;         // first 4 bytes of the data; the rest follows (8-aligned)
};

// Data of one object within the radius of a by-type request.
struct SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE : SIMCONNECT_RECV_SIMOBJECT_DATA {};

// The object id given to a created AI object.
struct SIMCONNECT_RECV_ASSIGNED_OBJECT_ID : SIMCONNECT_RECV {
    DWORD dwRequestID;
    DWORD dwObjectID;
};

// Dispatch procedure: one call per received message. `cbData` is the size of
// the message (the same as pData->dwSize).
using DispatchProc = void (*)(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

// --- calls ---------------------------------------------------------------
// Every call returns S_OK when the request was sent (the simulator may still
// refuse it later with an EXCEPTION message carrying the packet id), E_FAIL
// when the connection is lost or closed, E_INVALIDARG for a null handle, a
// null or too long text, or a data block beyond the connection's bounds.

// Connects and announces the client `szName`. The OPEN answer arrives later
// through SimConnect_CallDispatch. Fills *phSimConnect only on success.
HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, HWND hWnd,
                        DWORD UserEventWin32, HANDLE hEventHandle, DWORD ConfigIndex);

// Closes the connection and frees the handle (also after a lost connection).
HRESULT SimConnect_Close(HANDLE hSimConnect);

// Hands every message received so far to pfcnDispatch; never waits.
HRESULT SimConnect_CallDispatch(HANDLE hSimConnect, DispatchProc pfcnDispatch, void* pContext);

// Our own addition (where the simulator's client signals an event handle):
// waits up to timeoutMs until a message may be ready for
// SimConnect_CallDispatch, the connection is lost or closed, or
// gf_simWakeWait is called. E_FAIL for an unknown handle.
HRESULT gf_simWaitForMessage(HANDLE hSimConnect, DWORD timeoutMs);
// Ends a gf_simWaitForMessage of the handle at once (from any thread); a wake
// given while nobody waits ends the next wait.
void gf_simWakeWait(HANDLE hSimConnect);

// Packet id of the last request sent on this connection.
HRESULT SimConnect_GetLastSentPacketID(HANDLE hSimConnect, DWORD* pdwSendID);

HRESULT SimConnect_AddToDataDefinition(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                       const char* DatumName, const char* UnitsName,
                                       SIMCONNECT_DATATYPE DatumType = SIMCONNECT_DATATYPE_FLOAT64,
                                       float fEpsilon = 0, DWORD DatumID = SIMCONNECT_UNUSED);

HRESULT SimConnect_ClearDataDefinition(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID);

// Data of one object (SIMCONNECT_OBJECT_ID_USER for the user aircraft).
HRESULT SimConnect_RequestDataOnSimObject(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                          SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                          SIMCONNECT_OBJECT_ID ObjectID, SIMCONNECT_PERIOD Period,
                                          SIMCONNECT_DATA_REQUEST_FLAG Flags = 0, DWORD origin = 0,
                                          DWORD interval = 0, DWORD limit = 0);

// Data of every object of the type within dwRadiusMeters of the user
// aircraft: one SIMOBJECT_DATA_BYTYPE message per object, once.
HRESULT SimConnect_RequestDataOnSimObjectType(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                              SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                              DWORD dwRadiusMeters, SIMCONNECT_SIMOBJECT_TYPE type);

// Sets the datums of a definition on an object. ArrayCount 0 or 1 means one
// unit of cbUnitSize bytes; otherwise ArrayCount units.
HRESULT SimConnect_SetDataOnSimObject(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                      SIMCONNECT_OBJECT_ID ObjectID, SIMCONNECT_DATA_SET_FLAG Flags,
                                      DWORD ArrayCount, DWORD cbUnitSize, void* pDataSet);

HRESULT SimConnect_SubscribeToSystemEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID,
                                          const char* SystemEventName);

HRESULT SimConnect_UnsubscribeFromSystemEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID);

HRESULT SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID,
                                            const char* EventName = "");

HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect,
                                                     SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                     SIMCONNECT_CLIENT_EVENT_ID EventID,
                                                     BOOL bMaskable = 0);

HRESULT SimConnect_SetNotificationGroupPriority(HANDLE hSimConnect,
                                                SIMCONNECT_NOTIFICATION_GROUP_ID GroupID, DWORD uPriority);

HRESULT SimConnect_TransmitClientEvent(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                       SIMCONNECT_CLIENT_EVENT_ID EventID, DWORD dwData,
                                       SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                       SIMCONNECT_EVENT_FLAG Flags);

// Creates an AI aircraft of the installed title szContainerTitle with the
// tail number (its ATC id) szTailNumber. An unknown title comes back as
// exception 22 with the packet id of this call.
HRESULT SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                          const char* szTailNumber, SIMCONNECT_DATA_INITPOSITION InitPos,
                                          SIMCONNECT_DATA_REQUEST_ID RequestID);

HRESULT SimConnect_AIReleaseControl(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                    SIMCONNECT_DATA_REQUEST_ID RequestID);

HRESULT SimConnect_AIRemoveObject(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                  SIMCONNECT_DATA_REQUEST_ID RequestID);

// Loads the flight plan file (a path, with or without ".pln") into an AI
// aircraft. A file that cannot be read comes back as exception 23.
HRESULT SimConnect_AISetAircraftFlightPlan(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                           const char* szFlightPlanPath,
                                           SIMCONNECT_DATA_REQUEST_ID RequestID);
