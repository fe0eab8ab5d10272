// Simulator connection over loopback TCP: connection table, sending, and the
// non-waiting dispatch of received messages. The wire format is in sim_wire.h,
// the connection settings ("SimConnect.cfg") in simconnect_config.cpp.
#include "platform/simconnect.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/log.h"
#include "platform/sim_wire.h"
#include "platform/simconnect_config.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kSendTimeoutSeconds = 5;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kMaxReadPerDispatch = 4 * 1024 * 1024;

struct Connection {
    int fd = -1;
    std::atomic<bool> lost{false};

    std::mutex sendMutex;
    DWORD lastSentId = 0;             // guarded by sendMutex
    std::vector<std::uint8_t> batch;  // guarded by sendMutex: sent, not yet written

    // Receive side, used by SimConnect_CallDispatch only (under dispatchMutex).
    std::mutex dispatchMutex;
    std::vector<std::uint8_t> rx;
    std::size_t rxHead = 0;
    bool quitDelivered = false;
    std::vector<std::uint64_t> message;  // 8-aligned storage of the message handed out

    ~Connection()
    {
        if (fd >= 0) ::close(fd);
    }
    // Marks the connection lost; the dispatch then sees the end of the stream.
    void drop()
    {
        lost = true;
        ::shutdown(fd, SHUT_RDWR);
    }
};

struct Table {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Connection>> connections;
    std::uintptr_t next = 1;
};

Table& lf_table()
{
    static Table table;
    return table;
}

std::shared_ptr<Connection> lf_find(HANDLE h)
{
    Table& t = lf_table();
    std::lock_guard lock(t.mutex);
    auto it = t.connections.find(reinterpret_cast<std::uintptr_t>(h));
    return it == t.connections.end() ? nullptr : it->second;
}

bool lf_textOk(const char* s, std::size_t limit)
{
    return s != nullptr && std::strlen(s) < limit;
}

bool lf_writeAll(int fd, const std::uint8_t* p, std::size_t n)
{
    while (n > 0) {
        ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Calls made by a dispatch handler (the frame flush sends hundreds) are
// gathered while the handler runs and written at once when it returns; any
// other call writes them first, so the order on the wire stays the order of
// the packet ids.
thread_local Connection* t_gathering = nullptr;
constexpr std::size_t kGatherLimit = 48 * 1024;

// Writes the gathered calls; under sendMutex.
bool lf_flushLocked(Connection& c)
{
    if (c.batch.empty()) return true;
    bool ok = lf_writeAll(c.fd, c.batch.data(), c.batch.size());
    c.batch.clear();
    if (!ok) c.drop();
    return ok;
}

HRESULT lf_send(HANDLE h, simwire::Writer& w)
{
    if (h == nullptr) return E_INVALIDARG;
    auto c = lf_find(h);
    if (!c || c->lost) return E_FAIL;
    if (w.size() > simwire::kMaxFrameSize) return E_INVALIDARG;
    std::lock_guard lock(c->sendMutex);
    DWORD id = c->lastSentId + 1;
    w.setId(id);
    auto& bytes = w.finish();
    if (t_gathering == c.get()) {
        c->batch.insert(c->batch.end(), bytes.begin(), bytes.end());
        if (c->batch.size() >= kGatherLimit && !lf_flushLocked(*c)) return E_FAIL;
    } else if (!lf_flushLocked(*c) || !lf_writeAll(c->fd, bytes.data(), bytes.size())) {
        c->drop();
        return E_FAIL;
    }
    c->lastSentId = id;
    return S_OK;
}

// Gathers the calls of one handler run and writes them when it ends (also
// when it throws).
class GatherScope {
public:
    explicit GatherScope(Connection& c) : m_c(c), m_previous(t_gathering) { t_gathering = &c; }
    ~GatherScope()
    {
        t_gathering = m_previous;
        std::lock_guard lock(m_c.sendMutex);
        lf_flushLocked(m_c);
    }
    GatherScope(const GatherScope&) = delete;
    GatherScope& operator=(const GatherScope&) = delete;

private:
    Connection& m_c;
    Connection* m_previous;
};

simwire::Writer lf_op(simwire::Op op)
{
    return simwire::Writer(static_cast<std::uint32_t>(op));
}

int lf_connect(const SimConnectAddress& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(address.port);
    if (::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        return -1;
    int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (fd < 0) {
        ::freeaddrinfo(found);
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    if (rc < 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        if (::poll(&p, 1, kConnectTimeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
            err == 0)
            rc = 0;
    }
    if (rc < 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval tv{kSendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

// --- decoding of received frames into the message structures -------------

template <class T>
T* lf_prepare(Connection& c, DWORD id, std::size_t size)
{
    if (size < sizeof(T)) size = sizeof(T);
    c.message.assign((size + 7) / 8, 0);
    T* msg = new (c.message.data()) T{};
    msg->dwSize = static_cast<DWORD>(size);
    msg->dwVersion = simwire::kProtocolVersion;
    msg->dwID = id;
    return msg;
}

void lf_copyText(char* dest, std::size_t capacity, const std::string& text)
{
    std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

void lf_readEvent(simwire::Reader& r, SIMCONNECT_RECV_EVENT* e)
{
    e->uGroupID = r.u32();
    e->uEventID = r.u32();
    e->dwData = r.u32();
}

// Builds the message of one frame; nullptr when its payload does not decode.
SIMCONNECT_RECV* lf_decode(Connection& c, const simwire::FrameHeader& h, std::span<const std::uint8_t> payload)
{
    simwire::Reader r(payload);
    SIMCONNECT_RECV* result = nullptr;
    switch (h.type) {
        case SIMCONNECT_RECV_ID_EXCEPTION: {
            auto* m = lf_prepare<SIMCONNECT_RECV_EXCEPTION>(c, h.type, 0);
            m->dwException = r.u32();
            m->dwSendID = r.u32();
            m->dwIndex = r.u32();
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_OPEN: {
            auto* m = lf_prepare<SIMCONNECT_RECV_OPEN>(c, h.type, 0);
            lf_copyText(m->szApplicationName, sizeof m->szApplicationName, r.text());
            m->dwApplicationVersionMajor = r.u32();
            m->dwApplicationVersionMinor = r.u32();
            m->dwApplicationBuildMajor = r.u32();
            m->dwApplicationBuildMinor = r.u32();
            m->dwSimConnectVersionMajor = r.u32();
            m->dwSimConnectVersionMinor = r.u32();
            m->dwSimConnectBuildMajor = r.u32();
            m->dwSimConnectBuildMinor = r.u32();
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_QUIT:
            result = lf_prepare<SIMCONNECT_RECV_QUIT>(c, h.type, 0);
            break;
        case SIMCONNECT_RECV_ID_EVENT: {
            auto* m = lf_prepare<SIMCONNECT_RECV_EVENT>(c, h.type, 0);
            lf_readEvent(r, m);
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE: {
            auto* m = lf_prepare<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(c, h.type, 0);
            lf_readEvent(r, m);
            m->eObjType = r.u32();
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_EVENT_FILENAME: {
            auto* m = lf_prepare<SIMCONNECT_RECV_EVENT_FILENAME>(c, h.type, 0);
            lf_readEvent(r, m);
            lf_copyText(m->szFileName, sizeof m->szFileName, r.text());
            m->dwFlags = r.u32();
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_EVENT_FRAME: {
            auto* m = lf_prepare<SIMCONNECT_RECV_EVENT_FRAME>(c, h.type, 0);
            lf_readEvent(r, m);
            m->fFrameRate = r.f32();
            m->fSimSpeed = r.f32();
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
        case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE: {
            DWORD fields[7];
            for (DWORD& f : fields) f = r.u32();
            auto data = r.blob();
            if (!r.done()) return nullptr;
            SIMCONNECT_RECV_SIMOBJECT_DATA probe{};
            auto offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&probe.dwData) -
                                                   reinterpret_cast<const char*>(&probe));
            auto* m = lf_prepare<SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE>(c, h.type, offset + data.size());
            m->dwRequestID = fields[0];
            m->dwObjectID = fields[1];
            m->dwDefineID = fields[2];
            m->dwFlags = fields[3];
            m->dwentrynumber = fields[4];
            m->dwoutof = fields[5];
            m->dwDefineCount = fields[6];
            if (!data.empty())
                std::memcpy(reinterpret_cast<std::uint8_t*>(c.message.data()) + offset, data.data(), data.size());
            return m;
        }
        case SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID: {
            auto* m = lf_prepare<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>(c, h.type, 0);
            m->dwRequestID = r.u32();
            m->dwObjectID = r.u32();
            result = m;
            break;
        }
        default:
            // A kind this client does not know: handed on as a bare header so
            // that the dispatch can report it.
            return lf_prepare<SIMCONNECT_RECV>(c, h.type, sizeof(SIMCONNECT_RECV));
    }
    return r.done() ? result : nullptr;
}

// Reads what the socket holds without waiting; false at the end of the stream.
bool lf_receive(Connection& c)
{
    if (c.rxHead > 0) {
        c.rx.erase(c.rx.begin(), c.rx.begin() + static_cast<std::ptrdiff_t>(c.rxHead));
        c.rxHead = 0;
    }
    std::size_t total = 0;
    while (total < kMaxReadPerDispatch) {
        std::size_t old = c.rx.size();
        c.rx.resize(old + kReadChunk);
        ssize_t n = ::recv(c.fd, c.rx.data() + old, kReadChunk, MSG_DONTWAIT);
        c.rx.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n > 0) {
            total += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return !c.lost;
        return false;
    }
    return true;
}

void lf_deliverQuit(Connection& c, DispatchProc proc, void* context)
{
    if (c.quitDelivered) return;
    c.quitDelivered = true;
    auto* m = lf_prepare<SIMCONNECT_RECV_QUIT>(c, SIMCONNECT_RECV_ID_QUIT, 0);
    proc(m, m->dwSize, context);
}

}  // namespace

HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, HWND, DWORD, HANDLE, DWORD ConfigIndex)
{
    if (phSimConnect == nullptr || !lf_textOk(szName, SIMCONNECT_MAX_NAME)) return E_INVALIDARG;
    int fd = lf_connect(gf_simConnectAddress(ConfigIndex));
    if (fd < 0) return E_FAIL;
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    std::uintptr_t id;
    {
        Table& t = lf_table();
        std::lock_guard lock(t.mutex);
        id = t.next++;
        t.connections.emplace(id, c);
    }
    auto* h = reinterpret_cast<HANDLE>(id);
    auto w = lf_op(simwire::Op::open);
    w.u32(simwire::kProtocolVersion).text(szName).u32(ConfigIndex);
    HRESULT hr = lf_send(h, w);
    if (FAILED(hr)) {
        SimConnect_Close(h);
        return hr;
    }
    *phSimConnect = h;
    return S_OK;
}

HRESULT SimConnect_Close(HANDLE hSimConnect)
{
    if (hSimConnect == nullptr) return E_INVALIDARG;
    std::shared_ptr<Connection> c;
    {
        Table& t = lf_table();
        std::lock_guard lock(t.mutex);
        auto it = t.connections.find(reinterpret_cast<std::uintptr_t>(hSimConnect));
        if (it == t.connections.end()) return E_FAIL;
        c = std::move(it->second);
        t.connections.erase(it);
    }
    if (!c->lost) {
        simwire::Writer w = lf_op(simwire::Op::close);
        std::lock_guard lock(c->sendMutex);
        w.setId(c->lastSentId + 1);
        auto& bytes = w.finish();
        if (lf_flushLocked(*c) && lf_writeAll(c->fd, bytes.data(), bytes.size())) c->lastSentId += 1;
    }
    c->drop();
    return S_OK;  // the socket closes when the last call using it returns
}

HRESULT SimConnect_CallDispatch(HANDLE hSimConnect, DispatchProc pfcnDispatch, void* pContext)
{
    if (hSimConnect == nullptr || pfcnDispatch == nullptr) return E_INVALIDARG;
    auto c = lf_find(hSimConnect);
    if (!c) return E_FAIL;
    std::lock_guard lock(c->dispatchMutex);
    if (c->quitDelivered && c->lost) return E_FAIL;
    bool open = lf_receive(*c);
    while (true) {
        std::span<const std::uint8_t> pending(c->rx.data() + c->rxHead, c->rx.size() - c->rxHead);
        simwire::FrameHeader header;
        simwire::FrameStatus status = simwire::peekFrame(pending, header);
        if (status == simwire::FrameStatus::incomplete) break;
        if (status == simwire::FrameStatus::broken) {
            gf_log(fmt::format("! SimConnect: message of {} bytes from the simulator, connection dropped",
                               header.size));
            c->rx.clear();
            c->rxHead = 0;
            c->drop();
            open = false;
            break;
        }
        c->rxHead += header.size;  // taken before the handler runs (it may throw)
        SIMCONNECT_RECV* msg = lf_decode(*c, header, pending.subspan(simwire::kHeaderSize,
                                                                     header.size - simwire::kHeaderSize));
        if (msg == nullptr) {
            gf_log(fmt::format("! SimConnect: malformed message kind {} ({} bytes) skipped", header.type,
                               header.size));
            continue;
        }
        if (msg->dwID == SIMCONNECT_RECV_ID_QUIT) c->quitDelivered = true;
        GatherScope gather(*c);
        pfcnDispatch(msg, msg->dwSize, pContext);
    }
    if (!open) {
        c->lost = true;
        lf_deliverQuit(*c, pfcnDispatch, pContext);
    }
    return S_OK;
}

HRESULT SimConnect_GetLastSentPacketID(HANDLE hSimConnect, DWORD* pdwSendID)
{
    if (hSimConnect == nullptr || pdwSendID == nullptr) return E_INVALIDARG;
    auto c = lf_find(hSimConnect);
    if (!c) return E_FAIL;
    std::lock_guard lock(c->sendMutex);
    *pdwSendID = c->lastSentId;
    return S_OK;
}

HRESULT SimConnect_AddToDataDefinition(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                       const char* DatumName, const char* UnitsName, SIMCONNECT_DATATYPE DatumType,
                                       float fEpsilon, DWORD DatumID)
{
    if (!lf_textOk(DatumName, SIMCONNECT_MAX_NAME)) return E_INVALIDARG;
    if (UnitsName == nullptr) UnitsName = "";
    if (!lf_textOk(UnitsName, SIMCONNECT_MAX_NAME)) return E_INVALIDARG;
    auto w = lf_op(simwire::Op::addToDataDefinition);
    w.u32(DefineID).text(DatumName).text(UnitsName).u32(DatumType).f32(fEpsilon).u32(DatumID);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_ClearDataDefinition(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID)
{
    auto w = lf_op(simwire::Op::clearDataDefinition);
    w.u32(DefineID);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_RequestDataOnSimObject(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                          SIMCONNECT_DATA_DEFINITION_ID DefineID, SIMCONNECT_OBJECT_ID ObjectID,
                                          SIMCONNECT_PERIOD Period, SIMCONNECT_DATA_REQUEST_FLAG Flags, DWORD origin,
                                          DWORD interval, DWORD limit)
{
    auto w = lf_op(simwire::Op::requestData);
    w.u32(RequestID).u32(DefineID).u32(ObjectID).u32(Period).u32(Flags).u32(origin).u32(interval).u32(limit);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_RequestDataOnSimObjectType(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                              SIMCONNECT_DATA_DEFINITION_ID DefineID, DWORD dwRadiusMeters,
                                              SIMCONNECT_SIMOBJECT_TYPE type)
{
    auto w = lf_op(simwire::Op::requestDataByType);
    w.u32(RequestID).u32(DefineID).u32(dwRadiusMeters).u32(type);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_SetDataOnSimObject(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                      SIMCONNECT_OBJECT_ID ObjectID, SIMCONNECT_DATA_SET_FLAG Flags, DWORD ArrayCount,
                                      DWORD cbUnitSize, void* pDataSet)
{
    std::uint64_t bytes = static_cast<std::uint64_t>(cbUnitSize) * (ArrayCount > 1 ? ArrayCount : 1);
    if (bytes > simwire::kMaxBlob || (bytes > 0 && pDataSet == nullptr)) return E_INVALIDARG;
    auto w = lf_op(simwire::Op::setData);
    w.u32(DefineID).u32(ObjectID).u32(Flags).u32(ArrayCount).u32(cbUnitSize);
    w.blob({static_cast<const std::uint8_t*>(pDataSet), static_cast<std::size_t>(bytes)});
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_SubscribeToSystemEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID,
                                          const char* SystemEventName)
{
    if (!lf_textOk(SystemEventName, SIMCONNECT_MAX_NAME)) return E_INVALIDARG;
    auto w = lf_op(simwire::Op::subscribe);
    w.u32(EventID).text(SystemEventName);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_UnsubscribeFromSystemEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID)
{
    auto w = lf_op(simwire::Op::unsubscribe);
    w.u32(EventID);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID,
                                            const char* EventName)
{
    if (EventName == nullptr) EventName = "";
    if (!lf_textOk(EventName, SIMCONNECT_MAX_NAME)) return E_INVALIDARG;
    auto w = lf_op(simwire::Op::mapClientEvent);
    w.u32(EventID).text(EventName);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect, SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                     SIMCONNECT_CLIENT_EVENT_ID EventID, BOOL bMaskable)
{
    auto w = lf_op(simwire::Op::addToGroup);
    w.u32(GroupID).u32(EventID).u32(bMaskable ? 1 : 0);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_SetNotificationGroupPriority(HANDLE hSimConnect, SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                DWORD uPriority)
{
    auto w = lf_op(simwire::Op::setGroupPriority);
    w.u32(GroupID).u32(uPriority);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_TransmitClientEvent(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                       SIMCONNECT_CLIENT_EVENT_ID EventID, DWORD dwData,
                                       SIMCONNECT_NOTIFICATION_GROUP_ID GroupID, SIMCONNECT_EVENT_FLAG Flags)
{
    auto w = lf_op(simwire::Op::transmitEvent);
    w.u32(ObjectID).u32(EventID).u32(dwData).u32(GroupID).u32(Flags);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle, const char* szTailNumber,
                                          SIMCONNECT_DATA_INITPOSITION InitPos, SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    if (!lf_textOk(szContainerTitle, SIMCONNECT_MAX_NAME) || !lf_textOk(szTailNumber, SIMCONNECT_MAX_NAME))
        return E_INVALIDARG;
    auto w = lf_op(simwire::Op::aiCreate);
    w.text(szContainerTitle).text(szTailNumber);
    w.f64(InitPos.Latitude).f64(InitPos.Longitude).f64(InitPos.Altitude);
    w.f64(InitPos.Pitch).f64(InitPos.Bank).f64(InitPos.Heading);
    w.u32(InitPos.OnGround).u32(InitPos.Airspeed).u32(RequestID);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_AIReleaseControl(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                    SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    auto w = lf_op(simwire::Op::aiRelease);
    w.u32(ObjectID).u32(RequestID);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_AIRemoveObject(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                  SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    auto w = lf_op(simwire::Op::aiRemove);
    w.u32(ObjectID).u32(RequestID);
    return lf_send(hSimConnect, w);
}

HRESULT SimConnect_AISetAircraftFlightPlan(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                           const char* szFlightPlanPath, SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    if (!lf_textOk(szFlightPlanPath, SIMCONNECT_MAX_PATH)) return E_INVALIDARG;
    auto w = lf_op(simwire::Op::aiSetFlightPlan);
    w.u32(ObjectID).text(szFlightPlanPath).u32(RequestID);
    return lf_send(hSimConnect, w);
}
