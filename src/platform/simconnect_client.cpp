// Simulator connection over loopback TCP: connection table, sending, and the
// non-waiting dispatch of received messages. The wire format is in sim_wire.h,
// the connection settings ("SimConnect.cfg") in simconnect_config.cpp, the
// requests in simconnect_calls.cpp, the decoding in simconnect_decode.cpp.
#include "platform/simconnect.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/sim_wire.h"
#include "platform/simconnect_connection.h"
#include "platform/simconnect_config.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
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
    int wakeFd = -1;                  // eventfd that ends a wait for messages
    std::uintptr_t handle = 0;
    std::atomic<bool> lost{false};

    std::mutex sendMutex;
    DWORD lastSentId = 0;             // guarded by sendMutex
    std::vector<std::uint8_t> batch;  // guarded by sendMutex: sent, not yet written

    // Receive side, used by SimConnect_CallDispatch only (under dispatchMutex).
    std::mutex dispatchMutex;
    // Received bytes: rx[rxHead, rxTail) not yet dispatched; the rest of rx is
    // room to receive into (rx only grows, so it is zero-filled only then).
    std::vector<std::uint8_t> rx;
    std::size_t rxHead = 0;
    std::size_t rxTail = 0;
    bool quitDelivered = false;
    std::vector<std::uint64_t> message;  // 8-aligned storage of the message handed out

    ~Connection()
    {
        if (fd >= 0) ::close(fd);
        if (wakeFd >= 0) ::close(wakeFd);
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

}  // namespace

bool gf_simTextOk(const char* s, std::size_t limit)
{
    return s != nullptr && std::strlen(s) < limit;
}

// Calls made by a dispatch handler (the frame flush sends hundreds) are
// gathered while the handler runs and written at once when it returns; any
// other call writes them first, so the order on the wire stays the order of
// the packet ids.
namespace {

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

}  // namespace

namespace {

// The connection of a handle; inside a dispatch handler of that connection
// without a look-up in the table. `found` keeps a looked-up one alive.
Connection* lf_connectionOf(HANDLE h, std::shared_ptr<Connection>& found)
{
    Connection* c = t_gathering;
    if (c != nullptr && c->handle == reinterpret_cast<std::uintptr_t>(h)) return c;
    found = lf_find(h);
    return found.get();
}

// Ends a frame appended to the batch: id, size, and a write when the batch
// is full. Under sendMutex.
HRESULT lf_finishGathered(Connection& c, simwire::Writer& w)
{
    if (w.size() > simwire::kMaxFrameSize) {
        w.discard();
        return E_INVALIDARG;
    }
    const DWORD id = c.lastSentId + 1;
    w.setId(id);
    w.finish();
    if (c.batch.size() >= kGatherLimit && !lf_flushLocked(c)) return E_FAIL;
    c.lastSentId = id;
    return S_OK;
}

// Writes one frame of its own after the gathered ones. Under sendMutex.
HRESULT lf_writeFrame(Connection& c, simwire::Writer& w)
{
    if (w.size() > simwire::kMaxFrameSize) return E_INVALIDARG;
    const DWORD id = c.lastSentId + 1;
    w.setId(id);
    auto& bytes = w.finish();
    if (!lf_flushLocked(c) || !lf_writeAll(c.fd, bytes.data(), bytes.size())) {
        c.drop();
        return E_FAIL;
    }
    c.lastSentId = id;
    return S_OK;
}

}  // namespace

HRESULT gf_sendSimRequest(HANDLE h, simwire::Writer& w)
{
    if (h == nullptr) return E_INVALIDARG;
    std::shared_ptr<Connection> found;
    Connection* c = lf_connectionOf(h, found);
    if (c == nullptr || c->lost) return E_FAIL;
    if (w.size() > simwire::kMaxFrameSize) return E_INVALIDARG;
    std::lock_guard lock(c->sendMutex);
    if (t_gathering != c) return lf_writeFrame(*c, w);
    const DWORD id = c->lastSentId + 1;
    w.setId(id);
    auto& bytes = w.finish();
    c->batch.insert(c->batch.end(), bytes.begin(), bytes.end());
    if (c->batch.size() >= kGatherLimit && !lf_flushLocked(*c)) return E_FAIL;
    c->lastSentId = id;
    return S_OK;
}

HRESULT gf_sendSimRequestBuilt(HANDLE h, simwire::Op op, SimFill fill, void* context)
{
    if (h == nullptr) return E_INVALIDARG;
    std::shared_ptr<Connection> found;
    Connection* c = lf_connectionOf(h, found);
    if (c == nullptr || c->lost) return E_FAIL;
    std::lock_guard lock(c->sendMutex);
    if (t_gathering == c) {
        simwire::Writer w(c->batch, static_cast<std::uint32_t>(op));
        fill(context, w);
        return lf_finishGathered(*c, w);
    }
    // Outside a handler: built in this thread's scratch buffer, written at once.
    thread_local std::vector<std::uint8_t> t_scratch;
    t_scratch.clear();
    simwire::Writer w(t_scratch, static_cast<std::uint32_t>(op));
    fill(context, w);
    return lf_writeFrame(*c, w);
}

namespace {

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

// Reads what the socket holds without waiting, into the spare room of rx;
// false at the end of the stream.
bool lf_receive(Connection& c)
{
    if (c.rxHead > 0) {
        std::memmove(c.rx.data(), c.rx.data() + c.rxHead, c.rxTail - c.rxHead);
        c.rxTail -= c.rxHead;
        c.rxHead = 0;
    }
    std::size_t total = 0;
    while (total < kMaxReadPerDispatch) {
        if (c.rx.size() - c.rxTail < kReadChunk) c.rx.resize(std::max(2 * c.rx.size(), c.rxTail + kReadChunk));
        ssize_t n = ::recv(c.fd, c.rx.data() + c.rxTail, c.rx.size() - c.rxTail, MSG_DONTWAIT);
        if (n > 0) {
            c.rxTail += static_cast<std::size_t>(n);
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
    simwire::FrameHeader quit{static_cast<std::uint32_t>(simwire::kHeaderSize), SIMCONNECT_RECV_ID_QUIT, 0};
    SIMCONNECT_RECV* m = gf_decodeSimMessage(c.message, quit, {});
    proc(m, m->dwSize, context);
}

}  // namespace

HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, HWND, DWORD, HANDLE, DWORD ConfigIndex)
{
    if (phSimConnect == nullptr || !gf_simTextOk(szName, SIMCONNECT_MAX_NAME)) return E_INVALIDARG;
    int fd = lf_connect(gf_simConnectAddress(ConfigIndex));
    if (fd < 0) return E_FAIL;
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    c->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (c->wakeFd < 0) return E_FAIL;
    std::uintptr_t id;
    {
        Table& t = lf_table();
        std::lock_guard lock(t.mutex);
        id = t.next++;
        c->handle = id;
        t.connections.emplace(id, c);
    }
    auto* h = reinterpret_cast<HANDLE>(id);
    auto w = gf_simRequest(simwire::Op::open);
    w.u32(simwire::kProtocolVersion).text(szName).u32(ConfigIndex);
    HRESULT hr = gf_sendSimRequest(h, w);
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
        simwire::Writer w = gf_simRequest(simwire::Op::close);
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
        std::span<const std::uint8_t> pending(c->rx.data() + c->rxHead, c->rxTail - c->rxHead);
        simwire::FrameHeader header;
        simwire::FrameStatus status = simwire::peekFrame(pending, header);
        if (status == simwire::FrameStatus::incomplete) break;
        if (status == simwire::FrameStatus::broken) {
            gf_platformLog(fmt::format("! SimConnect: message of {} bytes from the simulator, connection dropped",
                               header.size));
            c->rxHead = 0;
            c->rxTail = 0;
            c->drop();
            open = false;
            break;
        }
        c->rxHead += header.size;  // taken before the handler runs (it may throw)
        SIMCONNECT_RECV* msg = gf_decodeSimMessage(c->message, header, pending.subspan(simwire::kHeaderSize,
                                                                     header.size - simwire::kHeaderSize));
        if (msg == nullptr) {
            gf_platformLog(fmt::format("! SimConnect: malformed message kind {} ({} bytes) skipped", header.type,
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

HRESULT gf_simWaitForMessage(HANDLE hSimConnect, DWORD timeoutMs)
{
    if (hSimConnect == nullptr) return E_INVALIDARG;
    auto c = lf_find(hSimConnect);
    if (!c) return E_FAIL;
    if (c->lost) return S_OK;  // the dispatch has the end of the stream to report
    pollfd p[2] = {{c->fd, POLLIN, 0}, {c->wakeFd, POLLIN, 0}};
    const int timeout = timeoutMs > static_cast<DWORD>(INT32_MAX) ? -1 : static_cast<int>(timeoutMs);
    if (::poll(p, 2, timeout) > 0 && (p[1].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(c->wakeFd, &count, sizeof count);
    }
    return S_OK;
}

void gf_simWakeWait(HANDLE hSimConnect)
{
    auto c = lf_find(hSimConnect);
    if (!c) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(c->wakeFd, &one, sizeof one);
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
