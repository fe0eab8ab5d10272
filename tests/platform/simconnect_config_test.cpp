/*
 * Checks how the simulator's address is read from SimConnect.cfg. The table feeds text straight to
 * gf_parseSimConnectConfig and compares host, port and the number of reported problems; a rejected
 * value leaves the default standing and adds one problem. The second test goes through
 * gf_simConnectAddress, which looks in the current folder, so it moves into a temporary folder
 * first.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/simconnect_config.h"
#include "support/current_dir.h"
#include "support/temp_dir.h"

namespace {

struct ConfigCase {
    const char* name;
    const char* text;
    std::uint32_t index;
    const char* host;
    std::uint16_t port;
    std::size_t problems;
};

// In the last row the unclosed "[broken" still cuts off the keys after it: Port=4400 is not taken,
// yet nothing counts as a problem.
const ConfigCase kCases[] = {
    {"empty file keeps the default", "", 0, "127.0.0.1", 50500, 0},
    {"keys without a section", "Address=10.0.0.5\r\nPort=4000\r\n", 0, "10.0.0.5", 4000, 0},
    {"section, blanks, comments and letter case", "; cfg\r\n[SimConnect]\r\n  PORT = 4100 \r\n# x\r\naddress=localhost\r\n",
     0, "localhost", 4100, 0},
    {"index picks its own section", "[SimConnect]\nPort=1\n[SimConnect.1]\nPort=4201\n", 1, "127.0.0.1", 4201, 0},
    {"other index's section ignored", "[SimConnect.1]\nPort=4201\n", 0, "127.0.0.1", 50500, 0},
    {"port out of range", "Port=70000\n", 0, "127.0.0.1", 50500, 1},
    {"port not a number", "Port=50x\n", 0, "127.0.0.1", 50500, 1},
    {"port zero", "Port=0\n", 0, "127.0.0.1", 50500, 1},
    {"empty address", "Address=\nPort=4300\n", 0, "127.0.0.1", 4300, 1},
    {"unknown keys and stray lines", "Protocol=IPv4\ngarbage\n[broken\nPort=4400\n", 0, "127.0.0.1", 50500, 0},
};

TEST(SimConnectConfig, TableOfFiles)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems;
        SimConnectAddress a = gf_parseSimConnectConfig(c.text, c.index, &problems);
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(problems.size(), c.problems);
    }
}

TEST(SimConnectConfig, ReadFromTheCurrentFolder)
{
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    // Asked before and after the file is written, so 4567 shows that each call reads the folder
    // anew.
    EXPECT_EQ(gf_simConnectAddress(0).port, 50500);  // no file
    std::ofstream(dir.path() / "SimConnect.cfg") << "[SimConnect]\r\nPort=4567\r\n";
    EXPECT_EQ(gf_simConnectAddress(0).port, 4567);
    EXPECT_EQ(gf_simConnectAddress(0).host, "127.0.0.1");
}

}  // namespace
