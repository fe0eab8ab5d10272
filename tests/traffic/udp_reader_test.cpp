// The receiver base on real loopback sockets (ephemeral ports): duplicate
// filter, NUL bytes, buffer overrun, stopping a blocked receive, bind errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/start_up.h"
#include "platform/sockets.h"
#include "support/log_capture.h"
#include "support/wait_for.h"
#include "status/reader_status.h"
#include "traffic/readers.h"
#include "traffic/socket_errors.h"
#include "status/main_window.h"

namespace {

// Keeps the text of every datagram handed on.
class RecordingReader : public UdpReader {
public:
    RecordingReader() : UdpReader("Test Reader") {}
    // Runs on the receiving thread while the test reads `texts` from its own, hence the mutex.
    void processDatagram() override {
        std::lock_guard<std::mutex> lock(mutex);
        texts.emplace_back(text);
    }
    // The flag is atomic because a test may poll it while the reader thread is still running.
    void onStopped() override { stopped = true; }
    // Hands out a copy, so the caller can search it without holding up the receiving thread.
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
    std::mutex mutex;
    std::vector<std::string> texts;
    std::atomic<bool> stopped{false};
};

// A test calls start, sends, then calls sync before it looks at the texts; without sync it would
// race the receiving thread. Each test has its own reader, thread and port.
class UdpReaderTest : public ::testing::Test {
protected:
    // The flag is set before the thread starts, as it decides whether repeats are skipped. Port 0
    // lets the system choose a free port, which boundPort reads back for the sender. Binding comes
    // before the thread, so a datagram sent early waits in the socket instead of being lost.
    void start(bool onThisPc) {
        g_realTrafficOnThisPc = onThisPc;
        reader.openSocket();
        reader.bindPort(0);
        port = reader.boundPort();
        thread = std::thread([this] { reader.receiveLoop(); });
        sender = sock::openUdp();
    }
    void send(const std::string& payload) {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_GE(sock::sendTo(sender, payload.data(), payload.size(), {sock::kLoopback, port}), 0);
    }
    // Sends a marker and waits until it has arrived, so that everything sent
    // before it has been received too.
    void sync() {
        // The number makes each marker differ from the one before, so the duplicate filter cannot
        // swallow it.
        const std::string marker = "#sync#" + std::to_string(++syncs);
        send(marker);
        ASSERT_TRUE(waitFor([&] {
            const std::vector<std::string> texts = reader.taken();
            return std::find(texts.begin(), texts.end(), marker) != texts.end();
        }));
    }
    int syncs = 0;
    // The thread must have ended before the fixture goes, since destroying a joinable std::thread
    // ends the program. Some tests join it themselves, hence the check. The global flag goes back
    // to true for the tests that follow.
    void TearDown() override {
        reader.requestStop();
        if (thread.joinable()) thread.join();
        sock::closeSocket(sender);
        g_realTrafficOnThisPc = true;
    }
    std::vector<std::string> withoutSync() {
        std::vector<std::string> out;
        for (const std::string& t : reader.taken())
            if (t.rfind("#sync#", 0) != 0) out.push_back(t);
        return out;
    }
    RecordingReader reader;
    std::thread thread;
    sock::Handle sender = sock::kInvalid;
    uint16_t port = 0;
};

// The filter compares with the datagram just before, not with all earlier ones: of A, A, B, A the
// second A is skipped, but the last one passes because B came between. The count of 5 is these
// four plus the sync marker.
TEST_F(UdpReaderTest, RepeatedDatagramsFromAnotherComputerAreSkipped) {
    start(false);
    for (const char* d : {"A", "A", "B", "A"}) send(d);
    sync();
    EXPECT_EQ(withoutSync(), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(reader.datagramCount.load(), 5) << "skipped datagrams are counted too";
}

// The same kind of repeats as above, but with the sender on this computer the filter is off and
// all three arrive.
TEST_F(UdpReaderTest, RepeatedDatagramsOnThisComputerAreHandedOn) {
    start(true);
    for (const char* d : {"A", "A", "A"}) send(d);
    sync();
    EXPECT_EQ(withoutSync().size(), 3u);
}

TEST_F(UdpReaderTest, TextEndsAtEmbeddedNul) {
    start(true);
    // The length is given because a std::string built from the bare literal would end at the NUL
    // and send only three bytes.
    send(std::string("abc\0def", 7));
    sync();
    EXPECT_EQ(withoutSync(), (std::vector<std::string>{"abc"}));
}

// The longest datagram taken is 16383 bytes. One byte more is already an overrun, and so is 40000,
// which makes two bad inputs. The 16383 bytes sent last show that the reader carries on after
// both.
TEST_F(UdpReaderTest, OversizedDatagramIsLoggedAndDropped) {
    LogCapture log;
    start(true);
    send(std::string(16384, 'x'));
    send(std::string(40000, 'y'));
    send(std::string(16383, 'z'));
    sync();
    const std::vector<std::string> texts = withoutSync();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].size(), 16383u);
    EXPECT_TRUE(log.contains("buffer overrun: 16384 bytes"));
    EXPECT_EQ(reader.badInputCount.load(), 2);
}

// No datagram is sent, so nothing but the stop request can wake the receive. The checks on
// `stopped` and the socket come after the join, when the reader has finished with both.
TEST_F(UdpReaderTest, StopWakesBlockedReceivePromptly) {
    start(true);
    ASSERT_TRUE(reader.socketOpen());
    const auto t0 = std::chrono::steady_clock::now();
    reader.requestStop();
    thread.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_TRUE(reader.stopped);
    EXPECT_FALSE(reader.socketOpen()) << "the reader closes its own socket";
}

// A reset of the reader state right after a stop request clears the stop flag;
// the shut-down socket then answers every receive at once. The reader must end
// all the same, not spin on it.
TEST_F(UdpReaderTest, StoppedReaderEndsEvenWhenTheStopFlagIsResetAtOnce) {
    start(true);
    reader.requestStop();
    reader.stopRequested.store(false);
    // Polls instead of joining at once, because a join would hang for good if the loop did not
    // end.
    EXPECT_TRUE(waitFor([&] { return reader.stopped.load(); })) << "the reader loop still runs";
    if (!reader.stopped) reader.requestStop();  // let TearDown end the thread
    thread.join();
    EXPECT_FALSE(reader.socketOpen());
}

// Another socket holds the port, and the reader runs on the test's own thread. Its bind error must
// reach four places: the error flag, the log, the closed socket and the message of the main
// window.
TEST(ReaderThreads, PortInUseEndsTheReaderWithItsError) {
    LogCapture log;
    g_realTrafficOnThisPc = true;
    g_readerError = false;
    sock::Handle blocker = sock::openUdp();
    ASSERT_TRUE(sock::bindTo(blocker, {sock::kLoopback, 0}));
    sock::Address taken;
    // The blocker was bound to port 0, so the number the system gave it has to be asked for.
    ASSERT_TRUE(sock::localAddress(blocker, taken));

    gf_runTrafficReader(taken.port);  // returns at once with the error

    EXPECT_TRUE(g_readerError.load());
    EXPECT_TRUE(log.contains("Traffic Reader disconnected"));
    EXPECT_TRUE(log.contains("The TrafficReader  has stopped with an error: sys error 32: bind to stream socket "
                             "failed with error: 10048 Address already in use"));
    EXPECT_FALSE(g_trafficReader.socketOpen());
    {
        std::lock_guard<std::mutex> lock(g_mainWindow.messageMutex);
        EXPECT_NE(g_mainWindow.messageText.find("TrafficReader "), std::string::npos);
    }
    // The port and the global error flag are given back, so that later tests do not start with an
    // error.
    sock::closeSocket(blocker);
    g_readerError = false;
}

// With RealTraffic on this computer only loopback passes; otherwise loopback and the local ranges
// do. The first octet is the high byte. Several rows sit at the edges of a range: 0xAC10 is
// 172.16, inside the private block, while 0xAC20 is 172.32, just past its end. 0x643FFFFF and
// 0x64800001 lie just below and just above the shared range.
TEST(ReaderThreads, SendersOutsideTheLocalNetworkAreRefused) {
    struct Case { uint32_t ip; bool onThisPc; bool allowed; };
    for (const Case& c : {Case{0x7F000001, true, true}, Case{0xC0A80105, true, false},
                          Case{0xC0A80105, false, true}, Case{0x0A000001, false, true},
                          Case{0xAC100001, false, true}, Case{0xAC200001, false, false},
                          Case{0x08080808, false, false}, Case{0x7F000001, false, true},
                          // link-local, and the shared range of VPNs and carrier-grade NAT
                          Case{0xA9FE0102, false, true}, Case{0x64400001, false, true},
                          Case{0x647FFFFE, false, true}, Case{0x64800001, false, false},
                          Case{0x643FFFFF, false, false}, Case{0x64400001, true, false}}) {
        EXPECT_EQ(gf_udpSenderAllowed(c.ip, c.onThisPc), c.allowed) << sock::addressText(c.ip) << " " << c.onThisPc;
    }
}

// A public address is taken when it lies in a network of this computer's own
// interfaces (a LAN on public addresses), and only then.
TEST(ReaderThreads, SendersOfTheOwnNetworksAreAccepted) {
    // The mask keeps the first three octets: 0xCB007140 gives 0xCB007100 like the own address, but
    // 0xCB007240 gives 0xCB007200 and is refused. Without the list the same public sender is
    // refused too.
    const std::vector<sock::Subnet> own = {{0xCB007105, 0xFFFFFF00}};  // 203.0.113.5/24
    EXPECT_TRUE(gf_udpSenderAllowed(0xCB007140, false, own));
    EXPECT_FALSE(gf_udpSenderAllowed(0xCB007240, false, own));
    EXPECT_FALSE(gf_udpSenderAllowed(0xCB007140, false));
    EXPECT_FALSE(gf_udpSenderAllowed(0xCB007140, true, own)) << "RealTraffic on this computer speaks over loopback";

    const std::vector<sock::Subnet> here = sock::localSubnets();
    EXPECT_TRUE(std::any_of(here.begin(), here.end(), [](const sock::Subnet& n) { return n.contains(sock::kLoopback); }))
        << "the loopback interface is one of this computer's networks";
}

// The number always leads the text, so a code missing from the table can still be looked up.
TEST(ReaderThreads, ErrorTexts) {
    EXPECT_EQ(gf_winsockErrorText(10093), "10093 WSAStartup not yet called");
    EXPECT_EQ(gf_winsockErrorText(10048), "10048 Address already in use");
    EXPECT_EQ(gf_winsockErrorText(1), "1 Unknown errror code");
}

// A refresh judges a reader by whether its datagram count has moved since the last look. Each
// reader is judged alone: three new datagrams bring the traffic reader back to receiving while the
// weather reader stays stalled.
TEST(ReaderThreads, IndicatorsFollowTheCounts) {
    g_rtConnectedShown = true;
    gf_resetReaderState();
    // Makes the previous count equal to the current one, so the first refresh finds nothing new.
    g_trafficReader.previousCount = g_trafficReader.datagramCount.load();
    g_trafficReaderState = kReaderReceiving;  // both readers have bound their sockets
    g_weatherReaderState = kReaderReceiving;
    const auto repaints = gf_statusBandRepaints();
    gf_refreshReaderIndicators();  // nothing new on either reader
    EXPECT_EQ(g_trafficReaderState.load(), kReaderStalled);
    EXPECT_EQ(g_weatherReaderState.load(), kReaderStalled);
    gf_refreshReaderIndicators();
    // Two refreshes with two stalled readers make at least four repaints.
    EXPECT_GE(gf_statusBandRepaints(), repaints + 4) << "a stalled reader repaints at every refresh";
    g_trafficReader.datagramCount.fetch_add(3);
    gf_refreshReaderIndicators();
    EXPECT_EQ(g_trafficReaderState.load(), kReaderReceiving);
    EXPECT_EQ(g_weatherReaderState.load(), kReaderStalled);

    // A reader that has stopped or failed is never shown as stalled.
    g_weatherReaderState = kReaderStopped;
    gf_refreshReaderIndicators();
    EXPECT_EQ(g_weatherReaderState.load(), kReaderStopped);

    g_rtConnectedShown = false;
    g_trafficReaderState = kReaderStopped;
    gf_refreshReaderIndicators();
    EXPECT_EQ(g_trafficReaderState.load(), kReaderStopped) << "nothing while RealTraffic is not connected";
}

}  // namespace
