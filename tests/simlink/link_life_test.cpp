// The life of the link: the simulator quitting or vanishing ends the program,
// the flight changing under it restarts it, the simulator's exceptions and
// malformed messages are logged and the link goes on.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/exit.h"
#include "link_fixture.h"
#include "link_helpers.h"
#include "platform/sim_wire.h"
#include "support/wait_for.h"
#include "status/main_window.h"

namespace {

// Copies the text under the mutex, since it may be changed from another thread while a test polls
// it. The returned string is built before the lock is released.
std::string errorLine()
{
    std::lock_guard lock(g_mainWindow.messageMutex);
    return g_mainWindow.errorText;
}

std::string messageLine()
{
    std::lock_guard lock(g_mainWindow.messageMutex);
    return g_mainWindow.messageText;
}

// Tests here begin with a registered link and a running flight. A failed ASSERT in SetUp makes
// gtest skip the test body, so the bodies can use sim without a check.
class LinkLife : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(connect());
    }

    // Compares the first recorded request, because that is the one that counts in the program. It
    // polls, as the request arrives some time after the test has provoked it.
    bool exitRequested(ExitRequest expected)
    {
        return waitFor([&] {
            const auto r = exits->requests();
            return !r.empty() && r.front() == expected;
        });
    }
};

TEST_F(LinkLife, SimulatorQuittingEndsTheProgramWithReasonOne)
{
    sim->quit();
    ASSERT_TRUE(exitRequested({1, 0}));
    EXPECT_TRUE(log->contains(" Flight Simulator no longer connected, Vantrell_P3D will stop ..."));
    EXPECT_FALSE(g_simRunning.load());
    EXPECT_TRUE(waitFor([&] { return sim->clientCount() == 0; }));
    // Stopping the link after the quit must not ask for a second exit, so the requests are counted
    // after this call.
    disconnect();
    EXPECT_EQ(exits->requests().size(), 1u);
}

TEST_F(LinkLife, LostConnectionEndsTheProgramWithReasonOne)
{
    sim->dropClients();
    ASSERT_TRUE(exitRequested({1, 0}));
    EXPECT_TRUE(log->contains(" Flight Simulator no longer connected, Vantrell_P3D will stop ..."));
    EXPECT_FALSE(g_simRunning.load());
}

TEST_F(LinkLife, HugeMessageIsTreatedAsALostConnection)
{
    simwire::Writer w(SIMCONNECT_RECV_ID_EVENT);
    std::vector<std::uint8_t> bytes = w.u32(0).u32(201).u32(1).finish();
    bytes[0] = 0xF0;  // size field far beyond any bound
    // Read low byte first, 0x7F becomes the top byte of the size, which then claims more than two
    // billion bytes. The link has to give up the connection instead of waiting for that much data.
    bytes[3] = 0x7F;
    sim->sendRawBytes(bytes);
    ASSERT_TRUE(exitRequested({1, 0}));
}

TEST_F(LinkLife, QuitDuringAPendingExitOnlyClosesTheLink)
{
    // Set before the quit is sent, so that the link finds an exit already under way when the
    // message arrives.
    g_exiting = true;
    sim->quit();
    // The result is kept and checked further down. An ASSERT here would leave the test at once,
    // with the link not stopped and g_exiting still true.
    const bool closed = waitFor([&] { return sim->clientCount() == 0; });
    disconnect();
    g_exiting = false;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(exits->requests().empty());
    EXPECT_FALSE(log->contains("no longer connected"));
}

TEST_F(LinkLife, SimEventSetsTheRunningFlag)
{
    // connect() returned with the flag true, so the change to false comes first; waiting for true
    // straight away would prove nothing.
    sim->setSimRunning(false);
    ASSERT_TRUE(waitFor([] { return !g_simRunning.load(); }));
    sim->setSimRunning(true);
    ASSERT_TRUE(waitFor([] { return g_simRunning.load(); }));
    EXPECT_TRUE(exits->requests().empty());
}

// The payload of a frame built with the wire writer.
std::vector<std::uint8_t> payloadOf(simwire::Writer& w)
{
    // finish() returns header and payload together. sendRaw gets the message id as its own
    // argument, so the header is cut off here.
    const std::vector<std::uint8_t>& bytes = w.finish();
    return std::vector<std::uint8_t>(bytes.begin() + simwire::kHeaderSize, bytes.end());
}

struct RestartCase {
    const char* name;
    void (*provoke)(vsim::Simulator&);
    const char* line;
};

// gtest finds this overload through the argument's namespace and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const RestartCase& c, std::ostream* os)
{
    *os << c.name;
}

const RestartCase kRestartCases[] = {
    {"PositionChanged", [](vsim::Simulator& s) { s.positionChanged(); }, "===> User ac position changed"},
    {"FlightFileLoaded", [](vsim::Simulator& s) { s.loadFlight("C:\\Flights\\EDDF.fxml"); }, "===> New file loaded"},
    {"FlightLoadedEvent",
     [](vsim::Simulator& s) {
         // This case builds the event by hand: no group, event id 206, data 0. The link subscribes
         // to "FlightLoaded" under 206, so the number has to match the registration.
         simwire::Writer w(SIMCONNECT_RECV_ID_EVENT);
         w.u32(SIMCONNECT_UNUSED).u32(206).u32(0);
         s.sendRaw(SIMCONNECT_RECV_ID_EVENT, payloadOf(w));
     },
     "===> Flight loaded"},
};

class FlightChange : public LinkLife, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(FlightChange, RestartsTheProgramAfterThirtySeconds)
{
    GetParam().provoke(*sim);
    // Reason 2 with a delay of 30 seconds asks for a restart, unlike the {1, 0} of a simulator
    // that has gone.
    ASSERT_TRUE(exitRequested({2, 30}));
    EXPECT_TRUE(log->contains(GetParam().line));
}

// The case name becomes part of the test name, so names in the table must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Changes, FlightChange, ::testing::ValuesIn(kRestartCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExceptionCase {
    std::uint32_t code;
    const char* line;  // logged; nullptr: nothing logged
};

TEST_F(LinkLife, SimulatorExceptionsAreLoggedAndTheLinkGoesOn)
{
    const ExceptionCase cases[] = {
        {3, nullptr},  // unrecognized id while the user position is not known yet
        {19, "SIMCON EXCEP 19"},
        {24, "SIMCON EXCEP 24"},
        {23, "===> Simconnect Exception: load flight plan failed"},
        {7, "===> SIMCON EXCEP 7"},
        {11, "SimConnect: too many objects (max 1000)"},
    };
    for (const ExceptionCase& c : cases) {
        sim->sendException(c.code, 1234, 2);
        // Messages on one connection arrive in order, so once this frame is counted the exception
        // before it has been handled. That is why the log can be checked without waiting, and it
        // also shows that the link goes on.
        ASSERT_TRUE(frame());
        if (c.line) {
            EXPECT_TRUE(log->contains(c.line)) << c.code;
        }
    }
    EXPECT_FALSE(log->contains("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID"));
    // Code 11 comes last in the table, so its text is the one left in the message line.
    EXPECT_EQ(messageLine(), "SimConnect: too many objects (max 1000)");

    // Once the user position is known, an unrecognized id is worth a line.
    sim->moveUser(50.0, 8.0, 1000, 0);
    gf_requestUserPosition();
    // The exception must not be sent before the link holds the position, or it would be passed
    // over in silence like the first row of the table.
    ASSERT_TRUE(waitFor([] { return gf_lastUserAircraftSim().lat == 50.0; }));
    sim->sendException(3, 1234, 2);
    EXPECT_TRUE(waitFor([&] { return log->contains("===> SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID"); }));
    EXPECT_TRUE(exits->requests().empty());
    EXPECT_EQ(errorLine(), "");
}

TEST_F(LinkLife, VersionMismatchEndsTheLinkWithItsError)
{
    sim->sendException(5, 1, 7);
    ASSERT_TRUE(waitFor([] { return !errorLine().empty(); }));
    // The 7 is the last argument of sendException and has to turn up in the text. The mismatch is
    // shown as an error, and no exit is requested for it.
    EXPECT_EQ(errorLine(), "95: Simconnect Version Mismatch, dwindex: 7 ");
    EXPECT_TRUE(exits->requests().empty());
}

TEST_F(LinkLife, MalformedMessagesAreLoggedAndSkipped)
{
    sim->sendRaw(99, {});
    simwire::Writer shortData(SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
    const std::uint8_t fewBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The header promises 12 values but 8 bytes follow, enough for a single FLOAT64. The link has
    // to compare the length before it copies anything.
    shortData.u32(kReqUserAircraft).u32(1).u32(kDefUserAircraft).u32(0).u32(1).u32(1).u32(12).blob(fewBytes);
    sim->sendRaw(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, payloadOf(shortData));
    ASSERT_TRUE(frame());
    EXPECT_TRUE(log->contains("! Unknown Dispatch dwID 99"));
    EXPECT_TRUE(log->contains("! Data of request 109 too short: 8 bytes"));
    // A latitude still at 0.0 shows that no part of the short message was stored.
    EXPECT_EQ(gf_lastUserAircraftSim().lat, 0.0);

    // The link still works.
    sim->moveUser(50.0, 8.0, 1000, 0);
    gf_requestUserPosition();
    EXPECT_TRUE(waitFor([] { return gf_lastUserAircraftSim().lat == 50.0; }));
    EXPECT_TRUE(exits->requests().empty());
}

TEST(SimConnectErrors, TheThirdFailedRequestMarksTheLinkFailedAndRestarts)
{
    LogCapture log;
    ExitRecorder exits;
    gf_resetSimConnectState();
    gf_initSimConnectQueues(5);

    gf_requestUserPosition();  // no connection: the request fails
    EXPECT_TRUE(log.contains("===> SimConnect request user ac position fails"));
    // The failed request above was error 1, so this call returns 2 and stays below the limit. The
    // next one returns 3, which sets the failed flag and asks for a restart in 10 seconds.
    EXPECT_EQ(gf_countSimConnectError(), 2);
    EXPECT_FALSE(g_simConnectFailed.load());
    EXPECT_TRUE(exits.requests().empty());

    EXPECT_EQ(gf_countSimConnectError(), 3);
    EXPECT_TRUE(g_simConnectFailed.load());
    EXPECT_TRUE(log.contains("SimConnect request error 3, see Log.txt"));
    EXPECT_EQ(exits.requests(), (std::vector<ExitRequest>{{2, 10}}));

    // A failed link asks nothing more of the simulator.
    const auto before = log.lines().size();
    gf_requestUserPosition();
    // A request that was really tried would fail and log a line as the first one did, so an
    // unchanged line count shows that it returned early.
    EXPECT_EQ(log.lines().size(), before);
    // Setting up the queues again clears the failed flag, which is how a restarted link gets a
    // fresh start.
    gf_initSimConnectQueues(5);
    EXPECT_FALSE(g_simConnectFailed.load());
    gf_resetSimConnectState();
}

} // namespace
