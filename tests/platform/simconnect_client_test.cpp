// The client layer over its real connection to the stand-in: open, packet
// ids, message delivery, a vanished or broken peer, calls on bad handles, and
// two threads using one connection.
#include <gtest/gtest.h>

#include "support/free_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/sim_wire.h"
#include "sim_test_connection.h"
#include "support/log_capture.h"

namespace {

// A port on which nothing listens.
std::uint16_t lf_deadPort() { return gf_freeTcpPort(); }

TEST(SimConnectClient, OpenFailsQuicklyWithoutSimulator)
{
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    // The stream is a temporary and closes at the end of this statement, so the whole file is on
    // disk before the open reads it from the current folder.
    std::ofstream(dir.path() / "SimConnect.cfg") << "Port=" << lf_deadPort() << "\n";
    HANDLE h = nullptr;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SimConnect_Open(&h, "Vantrell_P3D", nullptr, 0, nullptr, 0), E_FAIL);
    EXPECT_EQ(h, nullptr);
    // A bound on the waiting time: the refusal must come back quickly and not after a long
    // connection time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// The values travel from the options of the simulator to the open message. The name contains
// two-byte UTF-8 characters, which have to arrive byte for byte, and the four version numbers all
// differ so that swapped fields would show.
TEST(SimConnectClient, OpenAnswerCarriesNameAndVersion)
{
    vsim::Options o = testSimOptions();
    o.appName = "Lockheed Martin\xC2\xAE Prepar3D\xC2\xAE v6";
    o.versionMajor = 6, o.versionMinor = 1, o.buildMajor = 30, o.buildMinor = 7;
    vsim::Simulator sim(o);
    sim.start();
    SimTestConnection c(sim);
    const ReceivedMessage* m = c.waitForKind(SIMCONNECT_RECV_ID_OPEN);
    ASSERT_NE(m, nullptr);
    const auto& open = m->as<SIMCONNECT_RECV_OPEN>();
    EXPECT_STREQ(open.szApplicationName, o.appName.c_str());
    EXPECT_EQ(open.dwApplicationVersionMajor, 6u);
    EXPECT_EQ(open.dwApplicationVersionMinor, 1u);
    EXPECT_EQ(open.dwApplicationBuildMajor, 30u);
    EXPECT_EQ(open.dwApplicationBuildMinor, 7u);
    EXPECT_TRUE(sim.waitForOpenClient(std::chrono::seconds(5)));
    ASSERT_FALSE(sim.calls().empty());
    EXPECT_EQ(sim.calls()[0].text, "Open \"Vantrell_P3D\" 0");
}

// Every call that sends takes the next id: the open is 1, the subscription 2 and the creation 3.
// The exception for the unknown title carries that 3, which is how a caller finds the request that
// failed.
TEST(SimConnectClient, PacketIdsAreTheSendIdsTheSimulatorSees)
{
    vsim::Simulator sim(testSimOptions());
    sim.start();
    SimTestConnection c(sim);
    EXPECT_EQ(c.lastPacketId(), 1u);  // the open
    ASSERT_EQ(SimConnect_SubscribeToSystemEvent(c.h, 201, "Sim"), S_OK);
    ASSERT_EQ(SimConnect_AICreateNonATCAircraft(c.h, "No Such Title", "DLH1", {}, 104), S_OK);
    DWORD createId = c.lastPacketId();
    EXPECT_EQ(createId, 3u);
    const ReceivedMessage* m = c.waitForKind(SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->as<SIMCONNECT_RECV_EXCEPTION>().dwException, SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED);
    EXPECT_EQ(m->as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, createId);
    auto calls = sim.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].sendId, createId);
}

// After a quit the dispatch hands out the one message and then reports failure. Sending may still
// succeed for a moment, so the check on the request is repeated until it fails.
TEST(SimConnectClient, QuitIsDeliveredOnceThenCallsFail)
{
    vsim::Simulator sim(testSimOptions());
    sim.start();
    SimTestConnection c(sim);
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_OPEN), nullptr);
    sim.quit();
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_QUIT), nullptr);
    // The condition pumps once more itself to see the return value, which pumpUntil() drops.
    EXPECT_TRUE(c.pumpUntil([&] { return c.pump() == E_FAIL; }));
    EXPECT_EQ(c.count(SIMCONNECT_RECV_ID_QUIT), 1u);
    EXPECT_TRUE(waitFor([&] { return SimConnect_RequestDataOnSimObject(c.h, 1, 1, 0, SIMCONNECT_PERIOD_ONCE) == E_FAIL; }));
    // The simulator is gone: a new open fails, the old handle still closes.
    HANDLE again = nullptr;
    EXPECT_EQ(SimConnect_Open(&again, "Vantrell_P3D", nullptr, 0, nullptr, 0), E_FAIL);
    EXPECT_EQ(SimConnect_Close(c.h), S_OK);
    // The handle is dead after the first close, and a second close must report that. Setting c.h
    // to null afterwards keeps the destructor from closing it a third time.
    EXPECT_EQ(SimConnect_Close(c.h), E_FAIL);
    c.h = nullptr;
}

// Here the connection breaks without a quit from the simulator. The client layer makes up the quit
// message itself, once, so a program needs to handle just one kind of ending.
TEST(SimConnectClient, VanishedPeerGivesOneQuit)
{
    vsim::Simulator sim(testSimOptions());
    sim.start();
    SimTestConnection c(sim);
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_OPEN), nullptr);
    sim.dropClients();
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_QUIT), nullptr);
    EXPECT_EQ(c.pump(), E_FAIL);
    EXPECT_EQ(c.count(SIMCONNECT_RECV_ID_QUIT), 1u);
    EXPECT_EQ(SimConnect_TransmitClientEvent(c.h, 100, 208, 1, 301, 0), E_FAIL);
}

TEST(SimConnectClient, StoppedSimulatorMidSessionNeverHangs)
{
    // Held by pointer so that it can be destroyed in the middle of the test. The connection
    // outlives it, which works because SimTestConnection uses the simulator in its constructor and
    // keeps no reference.
    auto sim = std::make_unique<vsim::Simulator>(testSimOptions());
    sim->start();
    SimTestConnection c(*sim);
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_OPEN), nullptr);
    sim.reset();  // the process of the simulator ends
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_QUIT), nullptr);
    // The first writes after the peer has gone may still be accepted, hence the repeated try.
    EXPECT_TRUE(waitFor([&] { return FAILED(SimConnect_SetDataOnSimObject(c.h, 402, 100, 0, 0, 0, nullptr)); }));
}

TEST(SimConnectClient, CallsOnBadHandlesFail)
{
    HANDLE none = nullptr;
    // A made-up value that no open has returned. The calls must recognise it without reading
    // through it as a pointer.
    HANDLE stale = reinterpret_cast<HANDLE>(std::uintptr_t{987654});
    for (HANDLE h : {none, stale}) {
        DWORD id = 0;
        EXPECT_TRUE(FAILED(SimConnect_CallDispatch(h, [](SIMCONNECT_RECV*, DWORD, void*) {}, nullptr)));
        EXPECT_TRUE(FAILED(SimConnect_GetLastSentPacketID(h, &id)));
        EXPECT_TRUE(FAILED(SimConnect_AddToDataDefinition(h, 1, "Plane Latitude", "degree")));
        EXPECT_TRUE(FAILED(SimConnect_AIRemoveObject(h, 100, 105)));
        EXPECT_TRUE(FAILED(SimConnect_Close(h)));
    }
    vsim::Simulator sim(testSimOptions());
    sim.start();
    SimTestConnection c(sim);
    // Exactly SIMCONNECT_MAX_NAME characters, so with the closing zero the name is one too long
    // for a field of that size.
    std::string longName(SIMCONNECT_MAX_NAME, 'x');
    EXPECT_EQ(SimConnect_AICreateNonATCAircraft(c.h, longName.c_str(), "X", {}, 104), E_INVALIDARG);
    EXPECT_EQ(SimConnect_AddToDataDefinition(c.h, 1, nullptr, "degree"), E_INVALIDARG);
    // The data alone is as large as a whole frame, which leaves no room for the header and the
    // other fields.
    std::vector<std::uint8_t> huge(simwire::kMaxFrameSize);
    EXPECT_EQ(SimConnect_SetDataOnSimObject(c.h, 402, 100, 0, 0, static_cast<DWORD>(huge.size()), huge.data()),
              E_INVALIDARG);
    // The size is count times unit size, 100000 * 100000 = 10,000,000,000 bytes. That does not fit
    // in 32 bits and goes far beyond the buffer, so it must be refused before anything is copied.
    EXPECT_EQ(SimConnect_SetDataOnSimObject(c.h, 402, 100, 0, 100000, 100000, huge.data()), E_INVALIDARG);
    EXPECT_EQ(SimConnect_Open(nullptr, "x", nullptr, 0, nullptr, 0), E_INVALIDARG);
}

// The handler throws on the message with send id 7 while the one with id 8 is still to come. The
// throw has to reach the caller of the dispatch, and the next pump must go on with id 8 instead of
// repeating or losing a message.
TEST(SimConnectClient, ExceptionInTheHandlerLeavesTheConnectionUsable)
{
    vsim::Simulator sim(testSimOptions());
    sim.start();
    SimTestConnection c(sim);
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_OPEN), nullptr);
    sim.sendException(3, 7, 0);
    sim.sendException(19, 8, 0);
    bool thrown = false;
    c.onMessage = [](SIMCONNECT_RECV* p) {
        if (p->dwID == SIMCONNECT_RECV_ID_EXCEPTION && static_cast<SIMCONNECT_RECV_EXCEPTION*>(p)->dwSendID == 7)
            throw std::runtime_error("handler failed");
    };
    EXPECT_TRUE(waitFor([&] {
        try {
            c.pump();
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        return thrown;
    }));
    c.onMessage = nullptr;
    // Index 1 and not 0: collect() stores a message before it calls onMessage, so the one that
    // threw is already in the list.
    const ReceivedMessage* next = c.waitForKind(SIMCONNECT_RECV_ID_EXCEPTION, 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, 8u);
}

// Bad input from the peer: an unknown kind is handed on as a bare header, a
// short body is logged and skipped, an oversize frame ends the connection.
TEST(SimConnectClient, MalformedMessagesAreSkippedOrEndTheConnection)
{
    LogCapture log;
    vsim::Simulator sim(testSimOptions());
    sim.start();
    SimTestConnection c(sim);
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_OPEN), nullptr);
    sim.sendRaw(77, {1, 2, 3});
    sim.sendRaw(SIMCONNECT_RECV_ID_EXCEPTION, {22, 0, 0, 0, 5});                // truncated
    sim.sendRaw(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, {1, 0, 0, 0, 2, 0, 0, 0});   // truncated
    // 34 bytes: seven fields of four bytes, then a length at offset 28 that promises far more than
    // the few bytes behind it. The reader has to check the length against the body before it
    // copies.
    std::vector<std::uint8_t> blobTooLong(7 * 4 + 6, 0);
    blobTooLong[28] = blobTooLong[29] = 0xFF;                                   // says 65535 bytes
    blobTooLong[32] = 1;
    blobTooLong[33] = 2;
    sim.sendRaw(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, blobTooLong);
    // A well-formed message as the end mark. Messages arrive in order, so once this one is there
    // the four before it have been dealt with and the counts below are final.
    sim.sendException(23, 9, 0);
    const ReceivedMessage* ex = c.waitForKind(SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(ex->as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, 9u);
    ASSERT_EQ(c.count(77), 1u);
    EXPECT_EQ(c.count(SIMCONNECT_RECV_ID_SIMOBJECT_DATA), 0u);
    EXPECT_EQ(c.count(SIMCONNECT_RECV_ID_EXCEPTION), 1u);
    EXPECT_TRUE(log.contains("! SimConnect: malformed message kind 1"));
    EXPECT_TRUE(log.contains("! SimConnect: malformed message kind 8"));

    // A frame that says it is 1 GB long.
    sim.sendRawBytes({0x00, 0x00, 0x00, 0x40, 8, 0, 0, 0, 0, 0, 0, 0});
    // The first four bytes are the length, low byte first: 0x40000000 = 1,073,741,824. The quit
    // has to come from the length alone, without waiting for that many bytes or reserving memory
    // for them.
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_QUIT), nullptr);
    EXPECT_TRUE(log.contains("connection dropped"));
    EXPECT_EQ(c.pump(), E_FAIL);
}

// The program sends from its main thread while the link thread dispatches;
// everything sent arrives and nothing is lost or interleaved.
TEST(SimConnectClient, SendingAndDispatchingOnTwoThreads)
{
    vsim::Simulator sim(testSimOptions());
    sim.addTitle("Demo");
    sim.start();
    SimTestConnection c(sim);
    ASSERT_EQ(SimConnect_SubscribeToSystemEvent(c.h, 204, "Frame"), S_OK);
    // The order of the names is the layout of the data block: the sender's eight doubles follow
    // it, with the altitude 400 at index 5.
    const char* names[] = {"Plane Latitude", "Plane Longitude", "Plane Pitch degrees", "Plane Bank degrees",
                           "Plane Heading degrees true", "Plane Altitude", "Vertical Speed", "Airspeed True"};
    for (const char* n : names) SimConnect_AddToDataDefinition(c.h, 402, n, "degree");
    ASSERT_EQ(SimConnect_AICreateNonATCAircraft(c.h, "Demo", "T1", {50, 8, 400, 0, 0, 0, 1, 0}, 104), S_OK);
    ASSERT_TRUE(waitFor([&] { return sim.objectByTail("T1").has_value(); }));
    std::uint32_t obj = sim.objectByTail("T1")->id;

    constexpr int kSends = 2000;
    std::atomic<bool> done{false};
    // This thread uses the handle and its own block and leaves the message list alone. The list is
    // filled and counted by the main thread, so it needs no lock.
    std::thread sender([&] {
        double block[8] = {50, 8, 0, 0, 0, 400, 0, 0};
        for (int i = 0; i < kSends; ++i) {
            block[0] = 50 + i * 1e-5;
            SimConnect_SetDataOnSimObject(c.h, 402, obj, 0, 0, sizeof block, block);
        }
        done = true;
    });
    // Frames are sent and dispatched while the other thread sends, and on until
    // one has been dispatched: a fast sender may be through before the first.
    EXPECT_TRUE(waitFor([&] {
        sim.sendFrame();
        c.pump();
        return done.load() && c.count(SIMCONNECT_RECV_ID_EVENT_FRAME) > 0;
    }));
    sender.join();
    // Each send has to arrive as an update of its own; a lost or merged one would leave the count
    // below 2000.
    EXPECT_TRUE(waitFor([&] { return sim.object(obj)->positionUpdates == kSends; }));
    // The last position is 50 + 1999 * 0.00001 = 50.01999. Finding it at the end shows that the
    // sends were not reordered.
    EXPECT_NEAR(sim.object(obj)->lat, 50 + (kSends - 1) * 1e-5, 1e-9);
    // The sender can finish before the first frame was dispatched: one more.
    sim.sendFrame();
    EXPECT_TRUE(waitFor([&] {
        c.pump();
        return c.count(SIMCONNECT_RECV_ID_EVENT_FRAME) > 0u;
    }));
    EXPECT_EQ(c.count(SIMCONNECT_RECV_ID_EXCEPTION), 0u);
}

// Calls made inside a handler (the frame flush) are written together when it
// returns; their order and packet ids stay those of the calls.
TEST(SimConnectClient, CallsInsideTheHandlerKeepTheirOrder)
{
    vsim::Simulator sim(testSimOptions());
    sim.start();
    SimTestConnection c(sim);
    ASSERT_EQ(SimConnect_SubscribeToSystemEvent(c.h, 204, "Frame"), S_OK);
    ASSERT_EQ(SimConnect_MapClientEventToSimEvent(c.h, 208, "NAV_LIGHTS_SET"), S_OK);
    // Waits until the set-up calls have been recorded, so the handler's calls follow them in the
    // list.
    ASSERT_TRUE(waitFor([&] { return sim.callCount("MapClientEventToSimEvent") == 1; }));
    std::uint32_t obj = sim.addAircraft("Other", "O1", 50, 8, 0, 0, true);
    DWORD createId = 0;
    c.onMessage = [&](SIMCONNECT_RECV* p) {
        if (p->dwID != SIMCONNECT_RECV_ID_EVENT_FRAME) return;
        // A large batch within a single dispatch. Only one frame is sent, so the count of 600
        // below stands for exactly one run of the handler.
        for (int i = 0; i < 600; ++i) SimConnect_TransmitClientEvent(c.h, obj, 208, i & 1, 301, 0);
        SimConnect_AICreateNonATCAircraft(c.h, "Unknown", "X", {}, 104);
        // The id must be known at the time of the call, although the data is written after the
        // handler returns. With the open as 1 and two set-up calls, the 600 events get 4 to 603
        // and the creation 604.
        SimConnect_GetLastSentPacketID(c.h, &createId);
    };
    sim.sendFrame();
    ASSERT_TRUE(c.pumpUntil([&] { return createId != 0; }));
    c.onMessage = nullptr;
    ASSERT_EQ(SimConnect_AIRemoveObject(c.h, obj, 105), S_OK);  // made outside the handler
    const ReceivedMessage* ex = c.waitForKind(SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(ex->as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, createId);
    ASSERT_TRUE(waitFor([&] { return sim.callCount("AIRemoveObject") == 1; }));
    auto calls = sim.calls();
    ASSERT_EQ(sim.callCount("TransmitClientEvent"), 600u);
    // Steps of exactly one from the open to the removal: a gap would be a lost call, a step back a
    // reordered one.
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_EQ(calls[i].sendId, calls[i - 1].sendId + 1);
    EXPECT_EQ(calls.back().kind, "AIRemoveObject");
    EXPECT_EQ(sim.object(obj), std::nullopt);
}

}  // namespace

namespace {

// Runs the wait on a thread of its own; true when it returned within the bound.
bool lf_waitReturns(HANDLE h, DWORD timeoutMs, std::chrono::seconds bound, const std::function<void()>& meanwhile = {})
{
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        gf_simWaitForMessage(h, timeoutMs);
        returned = true;
    });
    // Runs on the calling thread and may come before the waiter has entered the wait. This is why
    // a wake given early has to be kept for the next wait.
    if (meanwhile) meanwhile();
    const bool ok = waitFor([&] { return returned.load(); }, bound);
    // Without this wake a failed check would sit in join() until the full time-out. The join
    // itself cannot be left out, as the thread refers to the local flag.
    if (!ok) gf_simWakeWait(h);
    waiter.join();
    return ok;
}

}  // namespace

// The link thread sleeps in the wait between messages: a message, a wake and
// a vanished peer each end it long before its time-out.
TEST(SimConnectClient, WaitForMessageEndsWithMessageWakeOrLostPeer)
{
    vsim::Simulator sim(testSimOptions());
    sim.start();
    SimTestConnection c(sim);
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_OPEN), nullptr);
    ASSERT_EQ(SimConnect_SubscribeToSystemEvent(c.h, 204, "Frame"), S_OK);
    ASSERT_TRUE(waitFor([&] { return sim.callCount("SubscribeToSystemEvent") == 1; }));
    // 60 seconds, well above the bound of 10, so a return within the bound cannot come from the
    // time-out.
    constexpr DWORD kLong = 60000;

    EXPECT_TRUE(lf_waitReturns(c.h, kLong, std::chrono::seconds(10), [&] { sim.sendFrame(30.0f); }));
    // The wait leaves the message where it is, and the pump still delivers it afterwards.
    EXPECT_NE(c.waitForKind(SIMCONNECT_RECV_ID_EVENT_FRAME), nullptr);
    EXPECT_TRUE(lf_waitReturns(c.h, kLong, std::chrono::seconds(10), [&] { gf_simWakeWait(c.h); }));
    // A wake given before the wait ends the next wait.
    gf_simWakeWait(c.h);
    EXPECT_TRUE(lf_waitReturns(c.h, kLong, std::chrono::seconds(10)));
    // With nothing to wake it the wait lasts its time-out.
    const auto start = std::chrono::steady_clock::now();
    // Lasting the full 50 ms also shows that the earlier wake was used up by one wait and does not
    // end a second one.
    EXPECT_TRUE(lf_waitReturns(c.h, 50, std::chrono::seconds(10)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

    EXPECT_TRUE(lf_waitReturns(c.h, kLong, std::chrono::seconds(10), [&] { sim.dropClients(); }));
    EXPECT_NE(c.waitForKind(SIMCONNECT_RECV_ID_QUIT), nullptr);
    // On a lost connection the wait returns at once, even after the quit has been delivered, so a
    // loop around it does not sleep on a dead handle.
    EXPECT_TRUE(lf_waitReturns(c.h, kLong, std::chrono::seconds(10)));
    EXPECT_EQ(gf_simWaitForMessage(nullptr, 10), E_INVALIDARG);
}
