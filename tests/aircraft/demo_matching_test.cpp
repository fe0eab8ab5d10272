// The demo's aircraft over the demo's liveries: the demo data base, a scan of
// the demo simulator's two AI packages, and every aircraft of the demo
// recording made into a record as the feed intake makes it, with its airline
// from the registration table as the placement takes it. Each gets its
// expected title at its expected step, and steps 1 to 5 all occur.
#include "aircraft/dbase.h"
#include "aircraft/dbase_queries.h"
#include "aircraft/livery_matching.h"
#include "aircraft/livery_scan.h"
#include "aircraft/livery_tables.h"
#include "aircraft/regcode_merge.h"
#include "aircraft/scan_reports.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/program_folders.h"
#include "foundation/workers.h"
#include "frame/program_state.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_reader.h"

#include "support/child_process.h"
#include "support/dbase_builder.h"
#include "support/livery_tables_builder.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

struct Expected {
    std::string title;
    int step;
};

// The demo recording's records, one per aircraft id, as the intake queues them.
std::vector<TrafficRecord> lf_recordedAircraft()
{
    TrafficReader reader;
    reader.setReferencePosition({50.0379, 8.5622});
    g_rangeNm = 40.0;
    gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 364.0});
    gf_setAcceptTraffic(true);
    std::ifstream in(gf_sourceDir() / "demo" / "traffic" / "eddf_demo.rec");
    std::string line;
    std::map<std::uint32_t, TrafficRecord> byId;
    while (std::getline(in, line)) {
        const std::size_t t = line.find(" T ");
        if (line.starts_with("#") || t == std::string::npos) continue;
        std::string datagram = line.substr(t + 3);
        reader.text = datagram;
        reader.processDatagram();
        std::lock_guard lock(g_trafficQueueMutex);
        for (const TrafficRecord& record : g_trafficQueue) byId.try_emplace(record.hexid, record);
        g_trafficQueue.clear();
    }
    std::vector<TrafficRecord> records;
    for (auto& [id, record] : byId) records.push_back(std::move(record));
    return records;
}

class DemoMatching : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_resetProgramState();
        fs::create_directories(log.folder() / "data");
        gf_setDataFolder(log.folder() / "data");
        for (const char* folder : {"input", "output/info", "output/errors"}) fs::create_directories(folder);
        gf_writeFile(g_dbaseTempPath, gf_dbaseXml(gf_demoDbase()));
        ASSERT_TRUE(gf_readDbaseFile(g_dbaseTempPath));
        gf_clearLiveryTablesForTest();
        const fs::path addons = gf_sourceDir() / "demo" / "sim" / "Addons";
        SCAN_LIVERIES.value = true;
        LIG_AUTOMATIC.value = false;
        lfolder0.setValue((addons / "Vantrell AI Traffic" / "SimObjects").string());
        lfolder1.setValue((addons / "Vantrell AI Extras" / "SimObjects").string());
        g_workerLimit = 2;
        g_runningWorkers = 0;
        MATCHING_DEPTH.value = 4;
        RANDOM.value = false;
        LOG.value = true;
    }
    void TearDown() override
    {
        lfolder0.setValue("");
        lfolder1.setValue("");
        gf_clearLiveryTablesForTest();
        lf_clearScanReports();
        gf_clearDbase();
        gf_resetProgramState();
        gf_setDataFolder({});
    }

    LogCapture log;
};

TEST_F(DemoMatching, EveryRecordedAircraftGetsItsExpectedLivery)
{
    gf_scanLiveries();
    ASSERT_TRUE(g_liveriesProcessed);
    // The scan's faults, reported as the scan reports them.
    EXPECT_TRUE(log.contains("1 invalid aircraft.cfg files, see "));
    const std::vector<std::string> invalid = readLines(g_invalidAircraftCfgFilesPath);
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_NE(invalid[0].find("non-consecutive [fltsim.x] numbers at .x=2"), std::string::npos);
    EXPECT_TRUE(log.contains("1 empty aircraft.cfg files, see "));
    for (const char* line : {"registration codes", "similar model definitions", "Category Rotorcraft: 1 pax liverie",
                             "1 model have a generic livery"})
        EXPECT_TRUE(log.contains(line)) << line;

    const std::map<std::string, Expected> expected = {
        {"DLH9AB", {"Vantrell Demo A321-200 DLH D-AISB", 1}},    // bound to its registration
        {"BAW907", {"Vantrell Demo A320-200 BAW G-EUYA", 2}},    // its airline's livery of the type
        {"DLH400", {"Vantrell Demo 747-400 DLH D-ABVA", 3}},     // its airline's similar type
        {"DLH400_", {"Vantrell Demo 747-400 DLH D-ABVA", 3}},    // its ghost
        {"CFG5TW", {"Vantrell Demo A320-200 House colours", 4}}, // no livery of its own: generic
        {"CHX29", {"Vantrell Demo Helicopter EC35 D-HVTA", 5}},  // a helicopter of any airline
    };
    std::set<int> steps;
    std::set<std::string> matched;
    for (TrafficRecord& record : lf_recordedAircraft()) {
        LiveAircraft aircraft;
        static_cast<AircraftData&>(aircraft) = AircraftData(std::move(record));
        // The registration table's airline (its operator when set) and type, as the placement takes them.
        std::optional<DbaseRegcode> entry;
        for (const std::string& variant : gf_regcodeVariants(aircraft.reg)) {
            if (gf_lookupRegcode(entry, variant)) break;
        }
        if (entry) {
            aircraft.airl = entry->opr.empty() ? entry->airlineModel.airl : entry->opr;
            aircraft.type = entry->airlineModel.type;
            aircraft.cargo = entry->cargo;
            aircraft.applyType();
        }
        if (aircraft.airl.empty() && !aircraft.airlineFromCallsign()) aircraft.airl = "PVT";
        const auto it = expected.find(aircraft.callsign);
        if (it == expected.end()) continue;  // lines the intake keeps for other reasons
        SCOPED_TRACE(aircraft.callsign);
        const auto before = g_matchCounts;
        gf_matchLivery(aircraft);
        int step = 0;
        for (std::size_t k = 0; k < 6; ++k)
            if (g_matchCounts[k] != before[k]) step = static_cast<int>(k) + 1;
        EXPECT_EQ(std::string(aircraft.title), it->second.title);
        EXPECT_EQ(step, it->second.step);
        steps.insert(step);
        matched.insert(aircraft.callsign);
    }
    EXPECT_EQ(matched.size(), expected.size());
    EXPECT_EQ(steps, (std::set<int>{1, 2, 3, 4, 5}));
}

} // namespace
