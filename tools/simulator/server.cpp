// The stand-in's TCP side: one I/O thread polls the listening socket, every
// client and a wake-up pipe; it reads and answers requests, sends what the
// control methods queued, and runs the clock when it is on.
#include <fmt/format.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "sim_impl.h"

namespace vsim {

namespace {

constexpr std::size_t kMaxPendingOutput = 64 * 1024 * 1024;  // a client that reads nothing is dropped
// Limits one client's share of a polling round, so that a steady sender cannot hold up the other
// clients and the clock. What stays in the socket makes the next poll return at once.
constexpr std::size_t kMaxReadPerRound = 1024 * 1024;

void lf_nonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

}  // namespace

// Appends a whole frame to the client's output; nothing is sent here. The limit counts only unsent
// bytes, those from txHead on. Going over it marks the client dead, and the I/O thread closes it
// at the end of its round. The I/O thread needs no wake-up for its own frames, because it writes
// to every client later in the same round.
void Simulator::Impl::queue(Client& c, const std::vector<std::uint8_t>& frame)
{
    if (c.dead) return;
    if (c.tx.size() - c.txHead + frame.size() > kMaxPendingOutput) {
        std::fprintf(stderr, "vntr-simulator: client %u reads nothing, dropped\n", c.number);
        c.dead = true;
        return;
    }
    c.tx.insert(c.tx.end(), frame.begin(), frame.end());
    if (std::this_thread::get_id() != io.get_id()) wake();
}

// One byte in the pipe ends the poll in run, which otherwise could sleep without limit while
// output waits. Before start and after stop there is no pipe and nothing happens.
void Simulator::Impl::wake()
{
    if (wakeWrite < 0) return;
    char b = 1;
    [[maybe_unused]] auto n = ::write(wakeWrite, &b, 1);  // a full pipe is awake already
}

void Simulator::Impl::acceptClients()
{
    // Takes all waiting connections until accept4 fails. This relies on start having made the
    // listening socket non-blocking; otherwise the last call would block with the mutex held.
    while (true) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (quitting) {
            ::close(fd);
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Client>();
        c->number = nextClient++;
        c->fd = fd;
        clients.push_back(std::move(c));
        clientsChanged.notify_all();
    }
}

// Collects the bytes that have arrived, then handles each complete frame in them. A connection
// that has just closed still gets its received frames parsed, so requests sent right before the
// close are not lost.
void Simulator::Impl::readClient(Client& c)
{
    std::size_t total = 0;
    std::uint8_t buffer[64 * 1024];
    while (!c.dead && total < kMaxReadPerRound) {
        ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            c.rx.insert(c.rx.end(), buffer, buffer + n);
            total += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        c.dead = true;  // closed by the client, or broken
    }
    // Frames are consumed by moving at, and the buffer is trimmed once at the end. An incomplete
    // frame stays in rx for the next round. handleRequest gets a view into rx, so rx must not
    // change during that call.
    std::size_t at = 0;
    while (at < c.rx.size()) {
        simwire::FrameHeader h;
        std::span<const std::uint8_t> pending(c.rx.data() + at, c.rx.size() - at);
        auto status = simwire::peekFrame(pending, h);
        if (status == simwire::FrameStatus::incomplete) break;
        if (status == simwire::FrameStatus::broken) {
            std::fprintf(stderr, "vntr-simulator: client %u sent a frame of %u bytes, dropped\n", c.number, h.size);
            c.dead = true;
            break;
        }
        // Once the connection is to close after its output, further requests are skipped but still
        // removed from the buffer.
        at += h.size;
        if (!c.closeAfterFlush)
            handleRequest(c, h, pending.subspan(simwire::kHeaderSize, h.size - simwire::kHeaderSize));
    }
    c.rx.erase(c.rx.begin(), c.rx.begin() + static_cast<std::ptrdiff_t>(at));
}

// Sends until the output is empty or the socket is full; in the latter case txHead remembers the
// position and run polls for POLLOUT. MSG_NOSIGNAL turns a write to a closed connection into an
// error instead of a SIGPIPE that could end the process.
void Simulator::Impl::writeClient(Client& c)
{
    while (!c.dead && c.txHead < c.tx.size()) {
        ssize_t n = ::send(c.fd, c.tx.data() + c.txHead, c.tx.size() - c.txHead, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.txHead += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        c.dead = true;
    }
    if (c.txHead == c.tx.size()) {
        c.tx.clear();
        c.txHead = 0;
        // Reached only with nothing left to send, so a final message goes out to the socket before
        // the close.
        if (c.closeAfterFlush) c.dead = true;
    }
}

void Simulator::Impl::closeClient(Client& c)
{
    if (c.fd >= 0) {
        ::shutdown(c.fd, SHUT_RDWR);
        ::close(c.fd);
        // run removes exactly the clients whose fd is negative, and a second call does not close
        // the number again.
        c.fd = -1;
    }
    c.dead = true;
}

// The I/O thread's loop. Each round builds the poll list, sleeps without the mutex, then reads,
// advances the clock, writes and removes dead clients, in that order, so answers and clock
// messages leave in the round that made them.
void Simulator::Impl::run()
{
    std::unique_lock lock(mutex);
    std::vector<pollfd> fds;
    // polled[i] belongs to fds[firstClient + i]. The pointers stay good when acceptClients grows
    // the client list, since each client is allocated on its own, and dead ones are erased only
    // after the reads.
    std::vector<Client*> polled;
    while (!stopping) {
        fds.clear();
        polled.clear();
        fds.push_back({wakeRead, POLLIN, 0});
        if (listenFd >= 0) fds.push_back({listenFd, POLLIN, 0});
        std::size_t firstClient = fds.size();
        for (auto& c : clients) {
            short events = POLLIN;
            // Asked for only while output waits; a socket with room is nearly always writable and
            // would keep poll from sleeping.
            if (c->txHead < c->tx.size()) events |= POLLOUT;
            fds.push_back({c->fd, events, 0});
            polled.push_back(c.get());
        }
        // Without the clock, poll waits until a socket or the pipe has something. With it, the
        // wait ends at the nearer due time, or at once when that has passed.
        int timeout = -1;
        auto now = std::chrono::steady_clock::now();
        if (autoClock) {
            auto due = nextSecond;
            if (running && nextFrame < due) due = nextFrame;
            timeout = static_cast<int>(std::max<std::int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()));
        }
        // Control methods need the mutex while this thread sleeps. They may change the state
        // meanwhile, so listenFd and autoClock are looked at again afterwards.
        lock.unlock();
        ::poll(fds.data(), fds.size(), timeout);
        lock.lock();
        if (fds[0].revents & POLLIN) {
            char drain[256];
            while (::read(wakeRead, drain, sizeof drain) > 0) {
            }
        }
        // firstClient is 2 only when the listening socket was in this poll list; otherwise fds[1]
        // would be a client or not exist.
        if (listenFd >= 0 && firstClient == 2 && (fds[1].revents & POLLIN)) acceptClients();
        for (std::size_t i = 0; i < polled.size(); ++i) {
            short rev = fds[firstClient + i].revents;
            if (rev & (POLLIN | POLLHUP | POLLERR)) readClient(*polled[i]);
        }
        if (autoClock) {
            now = std::chrono::steady_clock::now();
            if (now >= nextSecond) {
                doSecond();
                // A small delay keeps the rhythm: due at 10.0 and run at 10.4, the next second is
                // due at 11.0. After more than two seconds the missed ones are skipped: run at
                // 13.0, the next is due at 14.0.
                nextSecond = now - nextSecond > std::chrono::seconds(2) ? now + std::chrono::seconds(1)
                                                                        : nextSecond + std::chrono::seconds(1);
            }
            if (running && now >= nextFrame) {
                doFrame(static_cast<float>(frameRate));
                auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(1.0 / frameRate));
                // The same rule for frames, with four periods as the limit, about 133 ms at 30
                // frames a second.
                nextFrame = now - nextFrame > period * 4 ? now + period : nextFrame + period;
            }
        }
        for (auto& c : clients) writeClient(*c);
        std::size_t before = clients.size();
        for (auto& c : clients)
            if (c->dead) closeClient(*c);
        std::erase_if(clients, [](const std::unique_ptr<Client>& c) { return c->fd < 0; });
        if (clients.size() != before) clientsChanged.notify_all();
    }
    for (auto& c : clients) closeClient(*c);
    clients.clear();
    clientsChanged.notify_all();
}

// --- Simulator: life and clients ------------------------------------------

Simulator::Simulator(Options options) : m(std::make_unique<Impl>(std::move(options))) {}

Simulator::~Simulator()
{
    stop();
}

void Simulator::start()
{
    std::lock_guard lock(m->mutex);
    if (m->started) return;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m->options.port);
    if (::inet_pton(AF_INET, m->options.address.c_str(), &addr.sin_addr) != 1) {
        ::close(fd);
        throw std::runtime_error(fmt::format("bad address {}", m->options.address));
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || ::listen(fd, 16) < 0) {
        int err = errno;
        ::close(fd);
        throw std::runtime_error(fmt::format("cannot listen on {}:{}: {}", m->options.address, m->options.port,
                                             std::strerror(err)));
    }
    // With port 0 the system picks the port, so the real one has to be asked for after bind.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m->boundPort = ntohs(addr.sin_port);
    lf_nonBlocking(fd);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) < 0) {
        ::close(fd);
        throw std::runtime_error("pipe failed");
    }
    m->listenFd = fd;
    m->wakeRead = pipeFds[0];
    m->wakeWrite = pipeFds[1];
    m->nextFrame = m->nextSecond = std::chrono::steady_clock::now();
    m->stopping = false;
    m->started = true;
    // The new thread first waits for the mutex held here, so it sees io and all the fields above
    // fully set.
    m->io = std::thread([impl = m.get()] { impl->run(); });
}

void Simulator::stop()
{
    {
        std::lock_guard lock(m->mutex);
        if (!m->started) return;
        m->stopping = true;
        m->wake();
    }
    // Joined without the mutex, because run needs it to finish its round. The descriptors are
    // closed only after the thread that polls them has ended.
    if (m->io.joinable()) m->io.join();
    std::lock_guard lock(m->mutex);
    if (m->listenFd >= 0) ::close(m->listenFd);
    ::close(m->wakeRead);
    ::close(m->wakeWrite);
    m->listenFd = m->wakeRead = m->wakeWrite = -1;
    m->started = false;
}

std::uint16_t Simulator::port() const
{
    std::lock_guard lock(m->mutex);
    return m->boundPort;
}

void Simulator::writeClientConfig(const std::filesystem::path& folder) const
{
    // Written aside and renamed, so that a reader never sees half a file.
    auto temp = folder / "SimConnect.cfg.tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        // port() takes the mutex itself, so this method must not be called with it held. The inner
        // block closes the file before the rename.
        out << "[SimConnect]\r\nAddress=" << m->options.address << "\r\nPort=" << port() << "\r\n";
    }
    std::filesystem::rename(temp, folder / "SimConnect.cfg");
}

std::size_t Simulator::clientCount() const
{
    std::lock_guard lock(m->mutex);
    return m->clients.size();
}

std::size_t Simulator::openClientCount() const
{
    std::lock_guard lock(m->mutex);
    std::size_t n = 0;
    for (const auto& c : m->clients) n += c->opened && !c->dead ? 1 : 0;
    return n;
}

bool Simulator::waitForOpenClient(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m->mutex);
    // The wait releases the mutex, so the I/O thread can go on accepting and answering. A client
    // that is already open ends it at once.
    return m->clientsChanged.wait_for(lock, limit, [&] {
        for (const auto& c : m->clients)
            if (c->opened && !c->dead) return true;
        return false;
    });
}

void Simulator::quit()
{
    std::lock_guard lock(m->mutex);
    if (m->quitting) return;
    m->quitting = true;
    if (m->listenFd >= 0) {  // no new connections from now on
        ::shutdown(m->listenFd, SHUT_RDWR);
        ::close(m->listenFd);
        m->listenFd = -1;
    }
    simwire::Writer w(3);  // QUIT
    m->queueAll(w.finish());
    // Set after QUIT is queued; the I/O thread closes each connection once its output is sent.
    for (auto& c : m->clients) c->closeAfterFlush = true;
    m->wake();
}

void Simulator::dropClients()
{
    std::lock_guard lock(m->mutex);
    // Only marks them; the I/O thread closes them, and writeClient sends nothing more to a dead
    // client.
    for (auto& c : m->clients) c->dead = true;
    m->wake();
}

bool Simulator::quitting() const
{
    std::lock_guard lock(m->mutex);
    return m->quitting;
}

}  // namespace vsim
