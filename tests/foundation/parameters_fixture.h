#pragma once
// Shared by the tests of "parameters.xml": a data folder of its own, the
// entries of a new file, and small readers of the saved file.
#include "foundation/options.h"
#include "foundation/parameter_file.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace parameters_test {

namespace fs = std::filesystem;

inline Parameter<int> g_testWindowX{kMainWindowXKey, kMainWindowXDefault, kMainWindowPosMin, kMainWindowPosMax};
inline Parameter<int> g_testWindowY{kMainWindowYKey, kMainWindowYDefault, kMainWindowPosMin, kMainWindowPosMax};

// The entries of a new file, in loading order, with their default texts.
inline const std::vector<std::pair<std::string, std::string>> kNewFile = {
    {"RANDOM", "true"},
    {"AEROWINX", "false"},
    {"AFG_AUTOMATIC", "true"},
    {"COLLISION_USER_AIR", "true"},
    {"COLLISION_USER_GND", "true"},
    {"COLLISION_LIVE_PARKED_GND", "false"},
    {"SUPPRESS_STUB", "true"},
    {"LOG", "true"},
    {"ALWAYS_ON_TOP", "false"},
    {"SCAN_LIVERIES", "true"},
    {"LIG_AUTOMATIC", "true"},
    {"LIG_PRIORITIZE", "false"},
    {"SCAN_AIRPORTS", "true"},
    {"LIGHT_AIRCRAFT", "true"},
    {"HELICOPTERS", "true"},
    {"HIGH_PERF_AIRCRAFT", "true"},
    {"NAV_LIGHTS_WHILE_PARKED", "true"},
    {"AUTO_RANGE", "true"},
    {"LEARN_SOFT", "true"},
    {"STRAIGHT_PBS_ONLY", "false"},
    {"PARK_SOFT", "true"},
    {"PARK_FAKE", "false"},
    {"WEEK", "false"},
    {"INITIAL_LOAD_ONLY", "false"},
    {"GUID_CHANGES", "true"},
    {"CUSTOM_PARKING_PERCENTAGE", "-1"},
    {"MAIN_WINDOW_X", "400"},
    {"MAIN_WINDOW_Y", "20"},
    {"LAST_EPOCH_TIME", "0"},
    {"HOLDING_THRESHOLD_METERS", "250"},
    {"MAX_HOLDING_MINUTES", "20"},
    {"P3D_VERSION", "5"},
    {"MATCHING_DEPTH", "4"},
    {"LATERAL_RANGE", "40"},
    {"MAX_FIT", "47"},
    {"AUTO_RANGE_ABOVE_HEIGHT", "49000"},
    {"MAX_LIVE", "-1"},
    {"AIRPORT_RANGE", "20"},
    {"AIRPORT_HEIGHT", "18000"},
    {"CUSTOM_MAX_PARK", "-1"},
    {"PROGRAM_VERSION", ""},
    {"SIM_INSTALL_PATH", ""},
    {"PORT_NUMBER", "10747"},
    {"PROGRAM_INSTALL_PATH", ""},
    {"DESTINATION", ""},
    {"BLOCK_CALLSIGN", ""},
};

inline std::string fileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

inline std::string entries(const std::string& body) { return "<?xml version=\"1.0\"?>\n<parameters>\n" + body + "</parameters>\n"; }

inline std::string entry(const std::string& key, const std::string& value)
{
    return "\t<parameter name=\"" + key + "\" value=\"" + value + "\" />\n";
}

// The (name, value) pairs of the file's parameter elements, in file order.
inline std::vector<std::pair<std::string, std::string>> fileEntries(const fs::path& p)
{
    pugi::xml_document doc;
    std::vector<std::pair<std::string, std::string>> out;
    if (!doc.load_file(p.c_str())) {
        return out;
    }
    for (pugi::xml_node n : doc.child("parameters").children("parameter")) {
        out.emplace_back(n.attribute("name").value(), n.attribute("value").value());
    }
    return out;
}

inline std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& part)
{
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [&](const std::string& l) { return l.find(part) != std::string::npos; });
    return out;
}

class ParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_setDataFolder(data.path());
        gf_registerWindowPositionOptions(&g_testWindowX, &g_testWindowY);
        for (auto* f : gf_liveryFolderOptions()) {
            f->setValue("");
        }
        for (auto* f : gf_airportFolderOptions()) {
            f->setValue("");
        }
    }
    void TearDown() override { gf_setDataFolder({}); }

    fs::path file() const { return data.path() / "parameters.xml"; }

    TempDir data;
    LogCapture log;
};

}  // namespace parameters_test
