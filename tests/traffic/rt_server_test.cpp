// The RealTraffic TCP server against the real traffic-feed stand-in on
// loopback: handshake, editions, position and time lines, loss and return,
// "exit", and the start errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string>

#include "foundation/exceptions.h"
#include "frame/start_up.h"
#include "platform/sockets.h"
#include "simlink/sim_link_state.h"
#include "support/log_capture.h"
#include "support/wait_for.h"
#include "status/reader_status.h"
#include "traffic/rt_server.h"
#include "traffic_feed.h"

namespace {

// True when the feed has received exactly this line, compared in full. It searches what
// receivedLines returns at the moment of the call, so a test about a line still on its way has to
// poll it through waitFor.
bool hasLine(const feed::TrafficFeed& f, const std::string& line) {
    const auto lines = f.receivedLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Matches only at the start of a line: rfind with position 0 cannot find a later occurrence, so
// "Qs121=" inside another line does not count.
bool hasLineStarting(const feed::TrafficFeed& f, const std::string& start) {
    for (const std::string& l : f.receivedLines())
        if (l.rfind(start, 0) == 0) return true;
    return false;
}

// Gives each test a freshly started server on its own port and resets the global state the tests
// read. The server state lives in globals, so a value left by one test would otherwise be seen by
// the next.
class RtServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_realTrafficOnThisPc = true;
        g_rtConnectedShown = false;
        // A peer that does not answer is given up after 300 ms here, which keeps the tests with
        // silent or broken peers short. TearDown puts back 10000 ms.
        gf_rtReplyTimeout() = std::chrono::milliseconds(300);
        // Port "0" lets the system choose a free port, so the number is known only after the start
        // and has to be read back on the next line.
        gf_startRealTrafficServer("0");
        port = std::to_string(gf_realTrafficServerPort());
        g_userAircraft = {};
    }
    void TearDown() override {
        gf_closeRealTraffic();
        gf_rtReplyTimeout() = std::chrono::milliseconds(10000);
        g_userAircraft = {};
    }
    // Options for a feed that connects to this test's server. Level 2 makes it report the
    // professional edition, level 1 the standard one.
    feed::Options feedOptions(int level = 2) {
        feed::Options o;
        o.serverPort = port;
        o.level = level;
        return o;
    }
    // Runs the handshake against a feed; true when the server ended connected.
    bool handshake(feed::TrafficFeed& f) {
        // The client starts before the server waits for it, so a connection attempt may already be
        // pending when gf_connectRealTraffic begins.
        f.startClient();
        // gf_connectRealTraffic blocks until a peer has passed the version exchange or the server
        // is closed, so it runs on its own thread and the test can put a limit on the wait.
        auto done = std::async(std::launch::async, [] { gf_connectRealTraffic(); });
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // The destructor of a future from std::async waits for its task. Without this close,
            // returning false would hang here for as long as the server went on waiting.
            gf_closeRealTraffic();  // unblocks the wait
            return false;
        }
        return g_rtClientConnected.load();
    }
    std::string port;
};

TEST_F(RtServerTest, HandshakeWithProfessionalEdition) {
    LogCapture log;
    feed::TrafficFeed f(feedOptions(2));
    ASSERT_TRUE(handshake(f));
    EXPECT_TRUE(hasLine(f, "Qs999=version"));
    EXPECT_TRUE(g_rtProfessional.load());
    EXPECT_EQ(gf_rtEditionText(), "RT9.0.1234 edition:  prof");
    EXPECT_TRUE(g_rtConnectedShown.load());
    EXPECT_TRUE(log.contains("Waiting for RealTraffic to connect to Vantrell_P3D ..."));
    EXPECT_TRUE(log.contains("RealTraffic connected"));
}

TEST_F(RtServerTest, HandshakeWithStandardEdition) {
    // Level 1 is still a complete handshake: the server ends connected, and only the professional
    // flag and the edition text differ from level 2.
    feed::TrafficFeed f(feedOptions(1));
    ASSERT_TRUE(handshake(f));
    EXPECT_FALSE(g_rtProfessional.load());
    EXPECT_EQ(gf_rtEditionText(), "RT9.0.1234 edition:  stnd");
}

TEST_F(RtServerTest, SilentPeerIsNotTakenForRealTraffic) {
    LogCapture log;
    feed::Options silent = feedOptions();
    // The feed connects and receives the version request but sends no reply, so only the reply
    // timeout can end its turn.
    silent.answerVersion = false;
    feed::TrafficFeed mute(silent);
    mute.startClient();
    auto done = std::async(std::launch::async, [] { gf_connectRealTraffic(); });
    ASSERT_TRUE(waitFor([&] { return hasLine(mute, "Qs999=version"); }));
    // 600 ms is twice the reply timeout set in SetUp, so the server has given up on the mute peer
    // by then. The future must still be pending, because the server goes back to waiting instead
    // of returning unconnected.
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(600)), std::future_status::timeout)
        << "a peer without a version reply is not connected";
    EXPECT_FALSE(g_rtConnectedShown.load());
    mute.stop();

    feed::TrafficFeed real(feedOptions());
    real.startClient();
    // The same call that turned the mute peer away now completes with the real one; it is not
    // started a second time.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(g_rtClientConnected.load());
    EXPECT_TRUE(log.contains("No RealTraffic version received?"));
}

TEST_F(RtServerTest, HostileRepliesNeverConnectOrCrash) {
    LogCapture log;
    // One single wait has to survive all five bad peers and then accept the real feed, so the call
    // is started once, outside the loop.
    auto done = std::async(std::launch::async, [] { gf_connectRealTraffic(); });
    const std::string replies[] = {
        std::string(20000, 'x'),                      // no line end, larger than the buffer
        std::string("\x01\xff\xfe\x00zz\r\n", 8),      // binary
        "{\"version\":\"9.1\",\"lev",                   // cut off, then the peer leaves
        "[1,2]\r\n",                                   // JSON, but no object
        "{\"version\":{\"a\":1}}\r\n",                  // version of the wrong type
    };
    sock::Address server;
    ASSERT_EQ(sock::resolve("127.0.0.1", port, false, server), 0);
    for (const std::string& reply : replies) {
        sock::Handle peer = sock::openTcp();
        ASSERT_TRUE(sock::connectTo(peer, server));
        char buffer[64];
        ASSERT_EQ(sock::waitReadable(peer, 5000), 1);
        // Receiving the request proves that the server has accepted this peer and is now waiting
        // for its reply, so the bad data reaches the version exchange and not an idle socket.
        ASSERT_GT(sock::receive(peer, buffer, sizeof buffer), 0);  // the version request
        sock::sendAll(peer, reply.data(), reply.size());
        sock::wake(peer);
        sock::closeSocket(peer);
        // After each bad reply the wait must still be running: neither ended by the error nor
        // completed as connected.
        EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        EXPECT_FALSE(g_rtConnectedShown.load());
    }
    feed::TrafficFeed real(feedOptions());
    real.startClient();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(g_rtClientConnected.load());
    EXPECT_TRUE(log.contains("RealTraffic version reply not understood"));
}

// The reply is taken whether it ends in CR LF, in LF alone, or is one whole
// JSON object with nothing after it (the peer keeps the connection open).
TEST_F(RtServerTest, VersionReplyWithAnyLineEndIsTaken) {
    for (const std::string reply : {"{\"version\":\"9.2\",\"level\":1}\r\n", "{\"version\":\"9.2\",\"level\":1}\n",
                                    "{\"version\":\"9.2\",\"level\":1}", "  {\"version\":\"9.2\",\"level\":1} "}) {
        SCOPED_TRACE(reply);
        // Each round needs an unconnected server, so the one from SetUp or from the round before
        // is closed first. The new one gets a new port, which is why the address below is built
        // from gf_realTrafficServerPort and not from the port member.
        gf_closeRealTraffic();
        gf_startRealTrafficServer("0");
        // Cleared so that the edition text left by the round before cannot satisfy the comparison
        // below.
        gf_setRtEditionText("");
        // The timeout is longer than the 5 seconds allowed below. A reply that was taken only once
        // the timeout ran out would therefore fail the test.
        gf_rtReplyTimeout() = std::chrono::milliseconds(10000);
        auto done = std::async(std::launch::async, [] { gf_connectRealTraffic(); });
        sock::Address server;
        ASSERT_EQ(sock::resolve("127.0.0.1", std::to_string(gf_realTrafficServerPort()), false, server), 0);
        sock::Handle peer = sock::openTcp();
        ASSERT_TRUE(sock::connectTo(peer, server));
        char buffer[64];
        ASSERT_EQ(sock::waitReadable(peer, 5000), 1);
        ASSERT_GT(sock::receive(peer, buffer, sizeof buffer), 0);  // the version request
        sock::sendAll(peer, reply.data(), reply.size());
        const bool answered = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(answered) << "the reply was not taken";
        EXPECT_TRUE(g_rtClientConnected.load());
        EXPECT_EQ(gf_rtEditionText(), "RT9.2 edition:  stnd");
        sock::wake(peer);
        sock::closeSocket(peer);
        // Ends the wait that is still running, as the future's destructor at the end of the round
        // would otherwise block on it.
        if (!answered) gf_closeRealTraffic();
    }
}

// A feed that leaves and comes back is asked its edition again: a standard
// edition after a professional one gets no more time lines.
TEST_F(RtServerTest, ReconnectingFeedIsAskedItsEditionAgain) {
    auto professional = std::make_unique<feed::TrafficFeed>(feedOptions(2));
    ASSERT_TRUE(handshake(*professional));
    ASSERT_TRUE(g_rtProfessional.load());
    // A position away from 0/0 is needed, because a null position sends nothing and the loss is
    // noticed by a failing send.
    g_userAircraft.lat = 50.03;
    g_userAircraft.lon = 8.57;
    professional->disconnect();
    // The condition itself does the sending, so every poll is another attempt that can run into
    // the closed connection.
    ASSERT_TRUE(waitFor([] {
        gf_sendUserPosition();
        return !g_rtConnectedShown.load();
    }));
    professional.reset();

    feed::TrafficFeed standard(feedOptions(1));
    standard.startClient();
    ASSERT_TRUE(waitFor([] {
        gf_sendUserPosition();
        return g_rtConnectedShown.load();
    }));
    EXPECT_TRUE(hasLine(standard, "Qs999=version"));
    EXPECT_FALSE(g_rtProfessional.load());
    EXPECT_EQ(gf_rtEditionText(), "RT9.0.1234 edition:  stnd");
}

TEST_F(RtServerTest, PositionAndTimeLines) {
    feed::TrafficFeed f(feedOptions());
    ASSERT_TRUE(handshake(f));
    g_userAircraft.pitch = 0.0523;
    g_userAircraft.bank = -0.1;
    g_userAircraft.heading = 1.5708;
    g_userAircraft.altitude = 20;
    g_userAircraft.groundSpeed = 3;
    g_userAircraft.lat = 52;
    g_userAircraft.lon = 4.5;
    gf_sendUserPosition();
    // Times of 0 and -5 go out before the valid one. As TCP keeps the order, a line wrongly sent
    // for them would have arrived by the time a valid one is seen, and the count below would
    // exceed 1.
    gf_sendSimTime(0);
    gf_sendSimTime(-5);
    gf_sendSimTime(1766340000);
    ASSERT_TRUE(waitFor([&] { return hasLineStarting(f, "Qs123="); }));
    // Pitch and bank are scaled by 100000 (0.0523 gives 5230, -0.1 gives -10000), altitude and
    // ground speed by 1000 (20 gives 20000, 3 gives 3000). Heading is passed on as it is with six
    // decimals, and latitude and longitude go from degrees to radians: 52 becomes 0.907571 and 4.5
    // becomes 0.078540.
    EXPECT_TRUE(hasLine(f, "Qs121=5230;-10000;1.570800;20000;3000;0.907571;0.078540"));
    // The time is given in seconds and sent in milliseconds.
    EXPECT_TRUE(hasLine(f, "Qs123=1766340000000"));
    int simTimes = 0;
    for (const std::string& l : f.receivedLines()) simTimes += l.rfind("Qs123=", 0) == 0;
    EXPECT_EQ(simTimes, 1) << "nothing is sent for a time of 0 or less";
}

TEST_F(RtServerTest, NullPositionSendsNothing) {
    feed::TrafficFeed f(feedOptions());
    ASSERT_TRUE(handshake(f));
    // Not exactly zero: values this close to 0/0 already count as no position.
    g_userAircraft.lat = 0.0005;
    g_userAircraft.lon = 0.01;
    gf_sendUserPosition();
    gf_sendSimTime(1);  // a marker that arrives after anything sent before it
    ASSERT_TRUE(waitFor([&] { return hasLineStarting(f, "Qs123="); }));
    EXPECT_FALSE(hasLineStarting(f, "Qs121="));
}

TEST_F(RtServerTest, LostConnectionIsNoticedAndRealTrafficTakenBack) {
    LogCapture log;
    feed::TrafficFeed f(feedOptions());
    ASSERT_TRUE(handshake(f));
    g_userAircraft.lat = 50.03;
    g_userAircraft.lon = 8.57;
    f.disconnect();
    // The first send after the peer left may still succeed; the next fails.
    ASSERT_TRUE(waitFor([] {
        gf_sendUserPosition();
        return !g_rtConnectedShown.load();
    }));
    EXPECT_FALSE(g_rtClientConnected.load());
    EXPECT_TRUE(log.contains("RealTraffic gone? Wait for RealTraffic to re-connect ..."));
    EXPECT_TRUE(log.contains("RealTraffic client socket closed"));

    // The caller is never blocked while RealTraffic is away.
    const auto t0 = std::chrono::steady_clock::now();
    gf_sendUserPosition();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));

    // The same feed object connects again. The sends in the condition below go on until the server
    // shows the connection as restored.
    f.startClient();
    ASSERT_TRUE(waitFor([] {
        gf_sendUserPosition();
        return g_rtConnectedShown.load();
    }));
    EXPECT_TRUE(log.contains("RealTraffic re-connected"));
    gf_sendUserPosition();
    EXPECT_TRUE(waitFor([&] { return hasLineStarting(f, "Qs121="); }));
}

TEST_F(RtServerTest, CloseSaysExit) {
    feed::TrafficFeed f(feedOptions());
    ASSERT_TRUE(handshake(f));
    gf_closeRealTraffic();
    EXPECT_TRUE(waitFor([&] { return f.exitReceived(); })) << ::testing::PrintToString(f.receivedLines());
    EXPECT_FALSE(g_rtClientConnected.load());
    // Closing gives up the listening socket as well as the client, so no peer can connect until
    // the server is started again.
    EXPECT_EQ(g_rtListenSocket.load(), sock::kInvalid);
}

TEST_F(RtServerTest, CloseEndsAWaitForRealTraffic) {
    // No feed is started in this test, so only the close can end the call.
    auto done = std::async(std::launch::async, [] { gf_connectRealTraffic(); });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    gf_closeRealTraffic();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(g_rtClientConnected.load());
}

TEST_F(RtServerTest, PortInUseFailsWithBindError) {
    try {
        // The server from SetUp still holds this port, so the second bind is refused. 10048 in the
        // expected text is the Windows Sockets code for an address already in use.
        gf_startRealTrafficServer(port);
        FAIL() << "a second server on the same port must fail";
    } catch (const vtl::SysErrorException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "sys error 5: Bind failed at port " + port + " with error 10048 Address already in use");
    }
}

TEST(RtServerLines, PositionLineFormats) {
    UserAircraftData user{};
    user.groundSpeed = 100;
    user.lat = 50;
    user.lon = 8;
    // Scaled by 100000 this is -0.01, which must appear as 0 and not as -0.
    user.pitch = -0.0000001;
    const std::string line = gf_positionLine(user);
    // A ground speed of 100 scales to 100000, which comes out in exponent form as 1e+05. The line
    // carries its own CR LF.
    EXPECT_EQ(line, "Qs121=0;0;0.000000;0;1e+05;0.872665;0.139626\r\n");
}

TEST(RtServerLines, VersionReplies) {
    // A null edition marks a reply that is refused; the edition text is then not compared. A
    // missing level counts as professional, and a missing version is shown as a question mark.
    struct Case { const char* reply; bool ok; bool professional; const char* edition; };
    for (const Case& c : {Case{R"({"version":"9.1"})", true, true, "RT9.1 edition:  prof"},
                          Case{R"({"version":"9.1","level":1})", true, false, "RT9.1 edition:  stnd"},
                          Case{R"({"level":2})", true, true, "RT? edition:  prof"},
                          Case{R"({"version":7})", false, false, nullptr},
                          // the level is read as the number it is, never cut to fit
                          Case{R"({"version":"9.1","level":2.0})", true, true, "RT9.1 edition:  prof"},
                          Case{R"({"version":"9.1","level":2.5})", true, false, "RT9.1 edition:  stnd"},
                          Case{R"({"version":"9.1","level":4294967298})", true, false, "RT9.1 edition:  stnd"},
                          Case{R"({"version":"9.1","level":3e9})", true, false, "RT9.1 edition:  stnd"},
                          Case{R"({"version":"9.1","level":"2"})", false, false, nullptr},
                          Case{R"({"version":"9.1","level":true})", false, false, nullptr},
                          Case{"not json", false, false, nullptr},
                          Case{"", false, false, nullptr}}) {
        gf_setRtEditionText("");
        // Preset to the opposite of the expected value, so the check passes only if the parser
        // writes the flag. Refused replies must write it too and set it to false.
        g_rtProfessional = !c.professional;
        EXPECT_EQ(lf_parseRealTrafficVersion(c.reply), c.ok) << c.reply;
        EXPECT_EQ(g_rtProfessional.load(), c.professional) << c.reply;
        if (c.edition) {
            EXPECT_EQ(gf_rtEditionText(), c.edition);
        }
    }
}

}  // namespace
