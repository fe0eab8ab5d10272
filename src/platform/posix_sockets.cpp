// The sockets seam over BSD sockets.
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace sock {
namespace {

// One value per thread, like errno, so a failure on one thread does not disturb what another reads
// through lastError.
thread_local int t_lastError = 0;

// System error number -> Windows Sockets code.
int lf_wsaCode(int err) {
    // Callers can thus test one set of codes on each platform: a refused connection arrives as
    // 10061, not as the local ECONNREFUSED.
    switch (err) {
        case EINTR: return 10004;
        case EBADF: return 10009;
        case EACCES: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
        case EAGAIN: return 10035;
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        case ENOTSOCK: return 10038;
        case EDESTADDRREQ: return 10039;
        case EMSGSIZE: return 10040;
        case EPROTOTYPE: return 10041;
        case ENOPROTOOPT: return 10042;
        case EPROTONOSUPPORT: return 10043;
        case ESOCKTNOSUPPORT: return 10044;
        case EOPNOTSUPP: return 10045;
        case EPFNOSUPPORT: return 10046;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return 10051;
        case ENETRESET: return 10052;
        case ECONNABORTED: return 10053;
        case ECONNRESET: return 10054;
        case ENOBUFS: return 10055;
        case EISCONN: return 10056;
        case ENOTCONN: return 10057;
        case ESHUTDOWN: return 10058;
        // Shares its code with ESHUTDOWN, as both mean that sending is no longer possible.
        case EPIPE: return 10058;
        case ETOOMANYREFS: return 10059;
        case ETIMEDOUT: return 10060;
        case ECONNREFUSED: return 10061;
        case ELOOP: return 10062;
        case ENAMETOOLONG: return 10063;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return 10065;
        case ENOTEMPTY: return 10066;
        case EUSERS: return 10068;
        case EDQUOT: return 10069;
        case ESTALE: return 10070;
        case EREMOTE: return 10071;
        // Numbers without a counterpart pass through unchanged.
        default: return err;
    }
}

// Must directly follow the failed call, before anything else can change errno. Success does not
// clear the stored code, so lastError means something only after a failure.
void lf_fail() { t_lastError = lf_wsaCode(errno); }

// Address holds the IP and port in host byte order, the system structure in network order. The
// conversion happens only here and in lf_fromSockaddr, so the rest of the code can shift and
// compare plain numbers.
sockaddr_in lf_toSockaddr(const Address& address) {
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(address.port);
    sa.sin_addr.s_addr = htonl(address.ip);
    return sa;
}

Address lf_fromSockaddr(const sockaddr_in& sa) {
    return Address{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

bool lf_setOption(Handle handle, int level, int name) {
    int one = 1;
    if (::setsockopt(handle, level, name, &one, sizeof one) == 0) return true;
    lf_fail();
    return false;
}

}  // namespace

bool isLoopback(std::uint32_t ip) { return (ip >> 24) == 127u; }

std::vector<Subnet> localSubnets() {
    std::vector<Subnet> out;
    ifaddrs* list = nullptr;
    // A failed query looks the same as having no IPv4 interface: the list is empty and lastError
    // is not set.
    if (::getifaddrs(&list) != 0) return out;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        // Interfaces may lack an address or a netmask, and other families would not fit the
        // sockaddr_in cast below.
        if (!a->ifa_addr || !a->ifa_netmask || a->ifa_addr->sa_family != AF_INET) continue;
        Subnet net;
        net.ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        net.mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
        out.push_back(net);
    }
    ::freeifaddrs(list);
    return out;
}

std::string addressText(std::uint32_t ip) {
    // The highest byte comes first: 0xC0A80105 gives 192.168.1.5.
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
           std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
}

int lastError() { return t_lastError; }

// BSD sockets need no set-up, so this reports success and cleanup has nothing to undo.
int startup() { return 0; }
void cleanup() {}

// Returns 0 or the code of getaddrinfo, which is not a lastError value. On failure out is left
// untouched.
int resolve(const std::string& host, const std::string& port, bool passive, Address& out,
            std::uint32_t passiveAddress) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    addrinfo* result = nullptr;
    int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &result);
    if (rc != 0) return rc;
    sockaddr_in sa;
    // Only the first result is used; the hints limit the answers to IPv4, so it fits a
    // sockaddr_in. It is copied out before the list is freed.
    std::memcpy(&sa, result->ai_addr, sizeof sa);
    ::freeaddrinfo(result);
    out = lf_fromSockaddr(sa);
    // With no host, a listener binds to the address the caller chose in place of the wildcard that
    // AI_PASSIVE gives; the port from the lookup stays.
    if (passive && host.empty()) out.ip = passiveAddress;
    return 0;
}

Handle openUdp() {
    // SOCK_CLOEXEC keeps the socket from being inherited by programs started later.
    Handle h = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (h < 0) lf_fail();
    return h < 0 ? kInvalid : h;
}

Handle openTcp() {
    Handle h = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (h < 0) lf_fail();
    return h < 0 ? kInvalid : h;
}

bool setBlocking(Handle handle, bool blocking) {
    // The flags are read first so that changing O_NONBLOCK leaves the others as they are.
    int flags = ::fcntl(handle, F_GETFL, 0);
    if (flags < 0) {
        lf_fail();
        return false;
    }
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (::fcntl(handle, F_SETFL, flags) == 0) return true;
    lf_fail();
    return false;
}

// Has to be set before bindTo to have an effect on that bind.
bool setReuseAddress(Handle handle) { return lf_setOption(handle, SOL_SOCKET, SO_REUSEADDR); }
// Turns off Nagle's algorithm, so small writes go out without waiting to be gathered.
bool setNoDelay(Handle handle) { return lf_setOption(handle, IPPROTO_TCP, TCP_NODELAY); }

bool bindTo(Handle handle, const Address& address) {
    sockaddr_in sa = lf_toSockaddr(address);
    if (::bind(handle, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return true;
    lf_fail();
    return false;
}

// Tells the port the system picked after a bind to port 0.
bool localAddress(Handle handle, Address& out) {
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        lf_fail();
        return false;
    }
    out = lf_fromSockaddr(sa);
    return true;
}

bool listenOn(Handle handle) {
    if (::listen(handle, SOMAXCONN) == 0) return true;
    lf_fail();
    return false;
}

Handle acceptPeer(Handle listener, Address* peer) {
    for (;;) {
        sockaddr_in sa;
        socklen_t len = sizeof sa;
        // The accepted socket gets its own close-on-exec flag, as it does not inherit the
        // listener's.
        Handle h = ::accept4(listener, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
        if (h >= 0) {
            if (peer) *peer = lf_fromSockaddr(sa);
            return h;
        }
        // A signal is not a failure of the socket, so the wait starts again.
        if (errno == EINTR) continue;
        lf_fail();
        return kInvalid;
    }
}

bool connectTo(Handle handle, const Address& address) {
    sockaddr_in sa = lf_toSockaddr(address);
    // On a non-blocking socket a connection still under way also returns false, with lastError
    // 10036; the caller has to tell that from a real failure.
    if (::connect(handle, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return true;
    lf_fail();
    return false;
}

long receiveFrom(Handle handle, char* buffer, std::size_t capacity, Address* sender) {
    for (;;) {
        sockaddr_in sa;
        socklen_t len = sizeof sa;
        // MSG_TRUNC: the result is the datagram's real length even when it was cut.
        ssize_t n = ::recvfrom(handle, buffer, capacity, MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&sa), &len);
        if (n >= 0) {
            if (sender) *sender = lf_fromSockaddr(sa);
            // May exceed capacity: a 1500-byte datagram read into 512 bytes returns 1500 with only
            // 512 stored. Compare it with capacity before using it as a length.
            return static_cast<long>(n);
        }
        if (errno == EINTR) continue;
        lf_fail();
        return -1;
    }
}

long sendTo(Handle handle, const char* data, std::size_t length, const Address& to) {
    sockaddr_in sa = lf_toSockaddr(to);
    // MSG_NOSIGNAL turns a broken connection into an error code; without it SIGPIPE could end the
    // process.
    ssize_t n = ::sendto(handle, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (n < 0) lf_fail();
    return static_cast<long>(n);
}

long receive(Handle handle, char* buffer, std::size_t capacity) {
    for (;;) {
        ssize_t n = ::recv(handle, buffer, capacity, 0);
        // On a TCP socket 0 means that the peer has finished sending, not that there is nothing
        // yet.
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        lf_fail();
        return -1;
    }
}

// Repeats until all bytes are handed to the system: if 1000 are asked and 600 go, the next call
// sends the remaining 400. After false, part of the data may already be out, so the stream cannot
// simply be sent again. A length of 0 succeeds without a call.
bool sendAll(Handle handle, const char* data, std::size_t length) {
    std::size_t sent = 0;
    while (sent < length) {
        ssize_t n = ::send(handle, data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            lf_fail();
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

int waitReadable(Handle handle, int timeoutMs) {
    pollfd p{handle, POLLIN, 0};
    for (;;) {
        int rc = ::poll(&p, 1, timeoutMs);
        // Errors and hang-ups also count as ready, so the read that follows may return 0 or fail.
        // A negative timeout waits without limit, and 0 only looks.
        if (rc > 0) return 1;
        if (rc == 0) return 0;
        if (errno == EINTR) continue;
        lf_fail();
        return -1;
    }
}

void wake(Handle handle) {
    // Ends traffic both ways but keeps the descriptor, so its number cannot pass to another socket
    // while a different thread still uses it. closeSocket must still follow.
    if (handle != kInvalid) ::shutdown(handle, SHUT_RDWR);
}

void closeSocket(Handle handle) {
    if (handle != kInvalid) ::close(handle);
}

}  // namespace sock
