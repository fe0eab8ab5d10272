// The check of the simulator that answers the open, and the open retries.
#include <ostream>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/options.h"
#include "link_fixture.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "support/wait_for.h"
#include "status/main_window.h"

namespace {

std::string errorLine()
{
    std::lock_guard lock(g_mainWindow.messageMutex);
    return g_mainWindow.errorText;
}

struct OpenCase {
    const char* name;
    const char* appName;
    std::uint32_t version[4];
    const char* installPath;
    int p3dVersion;
    const char* connectedLine;  // logged text, nullptr when none
    const char* error;          // error line, "" when the check passes
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

// The v6 rows differ in the program's settings alone. Version 6 passes with an empty path, and
// version 5 passes when the path contains "V6", but version 5 with a path ending in "P3Dv5" is
// refused with error 78. The non-ASCII bytes of the names are absent from the expected texts.
const OpenCase kOpenCases[] = {
    {"V5WithEmptyPathAndVersion5", "Lockheed Martin\xC2\xAE Prepar3D\xC2\xAE v5", {5, 4, 22, 54}, "", 5,
     "Lockheed Martin Prepar3D v5 (5.4.22.54) connected ", ""},
    {"V6WithVersion6", "Lockheed Martin\xC2\xAE Prepar3D\xC2\xAE v6", {6, 0, 34, 31}, "", 6,
     "Lockheed Martin Prepar3D v6 (6.0.34.31) connected ", ""},
    {"V6WithV6InThePath", "Lockheed Martin\xC2\xAE Prepar3D\xC2\xAE v6", {6, 0, 34, 31}, "D:\\P3D V6", 5,
     "Lockheed Martin Prepar3D v6 (6.0.34.31) connected ", ""},
    {"V6WithV5PathAndVersion5", "Lockheed Martin\xC2\xAE Prepar3D\xC2\xAE v6", {6, 0, 34, 31}, "C:\\Sims\\P3Dv5", 5,
     "Lockheed Martin Prepar3D v6 (6.0.34.31) connected ",
     "78: wrong P3D version \"Lockheed Martin Prepar3D v6 (6.0.34.31)\" connects ... ?"},
    {"KittyHawkIsRefusedBeforeAnyVersionText", "KittyHawk", {1, 0, 0, 0}, "", 5, nullptr,
     "78: KittyHawk, (MSFS) not being P3D connects ... ?"},
    {"SunRiseIsRefused", "Sun-Rise\xE2\x84\xA2", {1, 0, 0, 0}, "", 5, nullptr,
     "78: SunRise, (MSFS) not being P3D connects ... ?"},
};

class OpenCheck : public LinkTest, public ::testing::WithParamInterface<OpenCase> {
protected:
    void TearDown() override
    {
        // Stops the link first; the install path is a global that would otherwise carry over into
        // the next case.
        LinkTest::TearDown();
        SIM_INSTALL_PATH.setValue("");
    }
};

TEST_P(OpenCheck, NameAndVersionDecideWhetherTheLinkRuns)
{
    const OpenCase& c = GetParam();
    options.appName = c.appName;
    options.versionMajor = c.version[0];
    options.versionMinor = c.version[1];
    options.buildMajor = c.version[2];
    options.buildMinor = c.version[3];
    SIM_INSTALL_PATH.setValue(c.installPath);
    // Replaces the version 5 given in SetUp, and has to run before the link starts and checks the
    // simulator.
    gf_initSimConnectQueues(c.p3dVersion);

    const bool passes = std::string(c.error).empty();
    if (passes) {
        ASSERT_TRUE(connect());
        EXPECT_EQ(errorLine(), "");
    } else {
        // connect() is no use here: it also waits for the running flag, which a link that has
        // stopped dispatching does not set.
        sim = std::make_unique<vsim::Simulator>(options);
        sim->start();
        sim->writeClientConfig(log->folder());
        gf_startSimClient();
        ASSERT_TRUE(waitFor([] { return !errorLine().empty(); }));
        EXPECT_EQ(errorLine(), c.error);
        // The link no longer dispatches, but keeps the connection until it is stopped.
        EXPECT_EQ(sim->clientCount(), 1u);
        disconnect();
        EXPECT_TRUE(waitFor([&] { return sim->clientCount() == 0; }));
    }
    // The two refused names have no connected line, because the refusal comes before the version
    // text is logged.
    if (c.connectedLine)
        EXPECT_TRUE(log->contains(c.connectedLine));
    else
        EXPECT_FALSE(log->contains(" connected "));
    EXPECT_TRUE(exits->requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Simulators, OpenCheck, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

using OpenRetry = LinkTest;

TEST_F(OpenRetry, WaitsForTheSimulatorAndConnectsOnceItRuns)
{
    // Nothing listens where the configuration points at first.
    {
        // The enclosing braces close the file, so its content is written out before the link reads
        // it.
        std::ofstream cfg(log->folder() / "SimConnect.cfg");
        cfg << "[SimConnect]\nAddress=127.0.0.1\nPort=1\n";
    }
    gf_startSimClient();
    EXPECT_FALSE(g_simRunning.load());

    ASSERT_TRUE(waitFor([&] { return log->contains("Waiting for Prepar3Dv5 ..."); }));
    sim = std::make_unique<vsim::Simulator>(options);
    sim->start();
    sim->writeClientConfig(log->folder());  // read again at the next try
    EXPECT_TRUE(sim->waitForOpenClient());
    EXPECT_TRUE(waitFor([] { return g_simRunning.load(); }));
    EXPECT_EQ(sim->callCount("Open"), 1u);
}

} // namespace
