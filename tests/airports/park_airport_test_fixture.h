#pragma once
// A park airport for the loading tests: EDDF as the active park airport, a
// fresh program folder with the log, and the options the loading changes put
// back afterwards.
#include "airports/airport_file.h"
#include "airports/park_airport_file.h"
#include "foundation/options.h"
#include "traffic/traffic_step.h"

#include "support/airport_file_builder.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

class ParkAirportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_connectTraffic();  // the traffic reader follows the park elevation, as at start-up
        g_stands.clear();
        g_handmadeAirport = false;
        g_parkAirport = Airport{"EDDF", "FRA", 50.0333, 8.5706, 111.0};
        g_parkAirportFileInfo = {};
    }
    void TearDown() override
    {
        g_stands.clear();
        g_parkAirport = {};
        g_handmadeAirport = false;
        MAX_LIVE.value = maxLive;
        LATERAL_RANGE.value = lateralRange;
        gf_setRange(lateralRange);
        parking_percentage.value = parkingPercentage;
        MAX_FIT.value = maxFit;
        AUTO_RANGE.value = autoRange;
        LEARN_SOFT.value = learnSoft;
        WEEK.value = week;
    }
    // Loads the file as the park airport's local file airports/my_ORBX/EDDF.xml.
    std::string load(const AirportFileBuilder& file)
    {
        file.write(kSource);
        return gf_readApf(kSource, info, qf);
    }
    static constexpr const char* kSource = "airports/my_ORBX/EDDF.xml";
    static constexpr const char* kLearned = "airports/learned/simaddon/EDDF.xml";

    LogCapture log;
    AirportFileInfo info;
    QualityFactors qf;
    const int maxLive = MAX_LIVE.value;
    const int lateralRange = LATERAL_RANGE.value;
    const int parkingPercentage = parking_percentage.value;
    const int maxFit = MAX_FIT.value;
    const bool autoRange = AUTO_RANGE.value;
    const bool learnSoft = LEARN_SOFT.value;
    const bool week = WEEK.value;
};
