// libFuzzer target: RealTraffic's reply to the version request, sent over a
// real loopback connection to the program's server and taken through its line
// framing. A reply that is not understood is refused; nothing else may happen
// to it, and it never leaves the professional edition set.
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/sockets.h"
#include "traffic/rt_server.h"

namespace {

// libFuzzer's own timer signals may interrupt the peer's connect, which then
// goes on by itself: it has succeeded once the socket is writable without error.
bool lf_connectGoesOn(sock::Handle peer)
{
    if (sock::lastError() != 10004) return false;  // only an interrupted call
    ::pollfd writable{peer, POLLOUT, 0};
    int error = 0;
    ::socklen_t length = sizeof error;
    return ::poll(&writable, 1, 5000) == 1 && ::getsockopt(peer, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
           error == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool server = [] {
        gf_startRealTrafficServer("0");
        return true;
    }();
    (void)server;
    const sock::Handle peer = sock::openTcp();
    if (peer == sock::kInvalid) fuzz::fail("no socket for the peer");
    if (!sock::connectTo(peer, {sock::kLoopback, gf_realTrafficServerPort()}) && !lf_connectGoesOn(peer))
        fuzz::fail("no connection to the server");
    if (!waitForClient()) fuzz::fail("the server did not take the connection");
    // The whole reply, then the end of the peer's sending: a reply without a
    // line end is read up to the connection's end, never waited for.
    if (size > 0 && !sock::sendAll(peer, reinterpret_cast<const char*>(data), size)) fuzz::fail("the reply was not sent");
    ::shutdown(peer, SHUT_WR);

    const bool understood = lf_askVersion(std::chrono::milliseconds(2000));
    if (!understood && g_rtProfessional.load()) fuzz::fail("a refused reply left the professional edition set");
    // The peer goes with a reset, so that no connection waits out its time
    // and the loopback ports of a long run never run short; the server notices
    // the lost peer at its next send, as it does when RealTraffic is closed.
    const ::linger reset{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    sock::closeSocket(peer);
    for (int i = 0; i < 100 && g_rtClientConnected; ++i) sendDataPacket("Qs123=0\r\n");
    if (g_rtClientConnected) fuzz::fail("the server did not notice the peer's reset");
    g_rtProfessional = false;
    return 0;
}
