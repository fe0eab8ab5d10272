/*
 * Puts the global state behind static parking into a known condition before a test and clears it
 * again afterwards. A test adds stands and their uses, then calls loaded, and after that places
 * aircraft or queued positions, because these refer to the stand numbers given by loading. Time
 * comes from g_testClock, which the installed clock reads at every call, so a test can move it at
 * any point. The helpers write straight into the shared lists, without going through the
 * simulator.
 */
#pragma once
// A park airport for the static parking tests: EDDF active with stands built
// in the test (learned uses by weekday and half hours), the week time set by
// the test, a fresh program folder with the log, clean aircraft tables, and
// the options the tests change put back afterwards.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "aircraft/dbase.h"
#include "support/livery_tables_builder.h"
#include "airports/airport_file.h"
#include "airports/airport_state.h"
#include "parking/park_activation.h"
#include "airports/park_airport_file.h"
#include "airports/park_airports.h"
#include "parking/parking_renewal.h"
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "parking/static_parking.h"
#include "airports/world_airports.h"
#include "foundation/options.h"
#include "foundation/run_state.h"
#include "foundation/week_time.h"
#include "simlink/sim_link_state.h"
#include "traffic/removal_rules.h"
#include "traffic/motion_internal.h"
#include "traffic/readers.h"
#include "traffic/traffic_queue.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_step.h"
#include "status/main_window.h"
#include "ui/option_controls.h"

#include "support/log_capture.h"

// The options the static parking reads, as a test found them.
struct ParkingOptions {
    // The initial values are read when the fixture object is constructed. The test framework does
    // that before SetUp, so they are the values from before this test changed anything.
    int percentage = parking_percentage.value;
    int customPercentage = CUSTOM_PARKING_PERCENTAGE.value;
    int customMaxPark = CUSTOM_MAX_PARK.value;
    int maxFit = MAX_FIT.value;
    int maxLive = MAX_LIVE.value;
    bool week = WEEK.value;
    bool random = RANDOM.value;
    bool helicopters = HELICOPTERS.value;
    bool parkSoft = PARK_SOFT.value;
    bool parkFake = PARK_FAKE.value;
    bool initialLoadOnly = INITIAL_LOAD_ONLY.value;
    bool learnSoft = LEARN_SOFT.value;
    bool log = LOG.value;
    std::string destination = DESTINATION.getValue();

    // Writes back every option read above. An option added to the struct needs its line here too,
    // or a test's change would leak into the next test.
    void restore() const
    {
        parking_percentage.value = percentage;
        CUSTOM_PARKING_PERCENTAGE.value = customPercentage;
        CUSTOM_MAX_PARK.value = customMaxPark;
        MAX_FIT.value = maxFit;
        MAX_LIVE.value = maxLive;
        WEEK.value = week;
        RANDOM.value = random;
        HELICOPTERS.value = helicopters;
        PARK_SOFT.value = parkSoft;
        PARK_FAKE.value = parkFake;
        INITIAL_LOAD_ONLY.value = initialLoadOnly;
        LEARN_SOFT.value = learnSoft;
        LOG.value = log;
        DESTINATION.setValue(destination);
    }
};

inline constexpr std::int64_t kMonday0000 = 1717372800;  // 2024-06-03 00:00 UTC, a Monday
// Seconds since the epoch. The variable is global because the clock handed over in SetUp is a
// lambda without captures, and inline so that several test files can share the header.
inline std::int64_t g_testClock = kMonday0000;

class StaticParkingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the frame wires them at start-up.
        gf_connectTraffic();
        gf_connectStaticParking();
        // Has to precede the rest of the set-up: clearing switches static parking off and resets
        // the airport state, which would undo the lines below.
        lf_clear();
        gf_setSystemClock([] { return g_testClock; });
        // Day 2, slot 20 becomes 86400 + 20 * 1800 + 60 seconds after Monday midnight. The extra
        // minute keeps the time off the edge between two slots, and messages therefore show 10:01.
        at({2, 20});  // Tuesday 10:00
        g_parkAirport = Airport{"EDDF", "FRA", 50.0333, 8.5706, 364.0};
        gf_setParkAirportFilter({"EDDF", "FRA", 50.0333, 8.5706, 364.0});
        g_staticParkingActive = true;
        parking_percentage.value = 30;
        // With -1 in both custom options the plain 30 percent decides, so 20 stands allow 6
        // aircraft. A test that sets CUSTOM_MAX_PARK to 2 gets that limit instead.
        CUSTOM_PARKING_PERCENTAGE.value = -1;
        CUSTOM_MAX_PARK.value = -1;
        MAX_FIT.value = 47;
        WEEK.value = false;
        RANDOM.value = false;
        HELICOPTERS.value = true;
        PARK_SOFT.value = true;
        PARK_FAKE.value = false;
        INITIAL_LOAD_ONLY.value = false;
        LOG.value = true;
        DESTINATION.setValue("");
        // Metres divided by 1852, so the half wingspans are in nautical miles, while stand radii
        // are given in metres.
        g_halfWingspans = {{"A320", 18.0 / 1852.0}, {"A388", 40.0 / 1852.0}, {"C172", 5.5 / 1852.0}};
        gf_buildLiveryTablesForTest({{gf_livery("DLH", "A320", "Demo A320 DLH"), gf_livery("UAE", "A388", "Demo A388 UAE"),
                                      gf_livery("ZZZ", "C172", "Demo C172")}});
    }
    // Clears the lists while the test's clock is still installed, then takes the clock out and
    // puts the options back.
    void TearDown() override
    {
        lf_clear();
        gf_setSystemClock(nullptr);
        options.restore();
        g_halfWingspans.clear();
    }

    // The week time of the clock: day 1..7, slot 0..47 (a minute into it).
    static void at(WeekTime t) { g_testClock = kMonday0000 + (t.day - 1) * 86400LL + t.slot * 1800LL + 60; }

    // A stand east of the first by `eastM` metres.
    Stand& stand(const std::string& name, double eastM, double radiusM = 30.0, bool heli = false)
    {
        // A degree of longitude is 60 nautical miles of 1852 m, shortened by the cosine of the
        // latitude, about 71,428 m here. An offset of 100 m thus becomes 0.0014 degrees.
        const double lon = 8.5600 + eastM / (1852.0 * 60.0 * 0.6428);  // cos 50 degrees
        g_stands.emplace_back(name, std::vector<StandOption>{}, StandPlace{50.0450, lon, 1.0}, radiusM, false, false,
                              heli);
        return g_stands.back();
    }
    // Numbers the stands and links their neighbours, as a load does.
    static void loaded()
    {
        // Numbers run from 1 in the order the stands were added, so the first stand is number 1.
        // Call this after the last stand: one added later has neither a number from here nor links
        // to its neighbours.
        std::int32_t n = 1;
        for (Stand& s : g_stands) s.number = n++;
        lf_linkNeighbourStands();
        gf_publishStandSnapshot();
    }
    // A learned use of the slots first..last of the day.
    static StandOption& use(Stand& s, const std::string& airl, const std::string& type, const std::string& reg,
                            int day, int first, int last, const std::string& cs = "", const std::string& cs2 = "",
                            int real = 1)
    {
        StandOption o;
        o.airl = airl;
        o.type = type;
        o.reg = reg;
        o.day = day;
        for (int i = first; i <= last; ++i) o.hh.set(static_cast<std::size_t>(i));
        o.cs = cs;
        o.cs2 = cs2;
        o.real = real;
        // Counts from 1 within the stand, and starts again after a test has cleared the stand's
        // list.
        o.seq = static_cast<std::int32_t>(s.options.size()) + 1;
        s.options.push_back(o);
        // Refers to the stored entry, so a caller can still set its status or flags. Use it before
        // adding another use to the same stand, which may move the entries.
        return s.options.back();
    }
    // The stand must exist, because the search result is dereferenced without a check.
    static Stand& byName(const std::string& name) { return *gf_findStandByName(name); }
    // A static parked aircraft on the stand, in the simulator.
    static ParkedAircraft& parkedStatic(const Stand& s, const std::string& callsign, const std::string& airl,
                                        const std::string& type, WeekTime parkedAt, const std::string& cs = "",
                                        const std::string& cs2 = "", std::uint32_t objectId = 0)
    {
        AircraftData data;
        data.callsign = callsign;
        data.airl = airl;
        data.type = type;
        data.cs = cs;
        data.cs2 = cs2;
        // Derived from the list's length, so the first aircraft gets 1, and clearing the list
        // starts the numbers again.
        data.hexid = static_cast<std::uint32_t>(g_parkedAircraft.size() + 1);
        g_parkedAircraft.emplace_back(std::move(data), static_cast<std::uint32_t>(s.number), s.lat, s.lon, s.heading,
                                      false);
        ParkedAircraft& a = g_parkedAircraft.back();
        a.simStatus = inSim;
        // An id of 0 means none was given, and one is made from the aircraft's number: 501 for the
        // first.
        a.objectId = objectId != 0 ? objectId : 500 + a.hexid;
        a.parkedAt = parkedAt;
        return a;
    }
    // A live aircraft in the simulator in the state, on the stand.
    static LiveAircraft& live(const std::string& callsign, std::uint32_t state, std::uint32_t standNumber,
                              std::int64_t parkedSince = 0)
    {
        LiveAircraft a;
        a.callsign = callsign;
        a.airl = "DLH";
        a.type = "A320";
        // Starts at 20000, and the object id at 20900, which keeps live aircraft apart from the
        // static ones with their small numbers.
        a.hexid = 20000 + static_cast<std::uint32_t>(g_liveAircraft.size());
        a.objectId = 900 + a.hexid;
        a.simStatus = inSim;
        a.state = state;
        a.standId = standNumber;
        // Parked just now (the steady clock's ticks), earlier for a smaller value.
        a.parkedSince = motion::steadyNow100ns() + parkedSince;
        g_liveAircraft.push_back(std::move(a));
        return g_liveAircraft.back();
    }
    // A queued position.
    static StaticParking position(std::int32_t standNumber, std::int32_t fit, AirlineModel model, std::string cs,
                                  std::string cs2 = "", std::string reg = "", bool useCs = true)
    {
        return {standNumber, fit, std::move(model), std::move(cs), std::move(cs2), std::move(reg), useCs};
    }
    static std::vector<std::string> queuedStands()
    {
        // Keeps the queue's order, so a comparison checks the sequence of the positions as well as
        // which stands are in it.
        std::vector<std::string> names;
        for (const StaticParking& p : g_staticParkingQueue) names.push_back(gf_standNameText(p.standNumber));
        return names;
    }
    bool logged(const std::string& part) const { return log.contains(part); }
    // Callsigns the Traffic Reader heard in the feed.
    static void heardInFeed(std::initializer_list<std::string> callsigns)
    {
        // The heard callsigns belong to the Traffic Reader and are guarded by the queue's mutex.
        // New ones are added to those already there.
        const std::lock_guard lock(g_trafficQueueMutex);
        g_trafficReader.heardCallsigns.insert(callsigns.begin(), callsigns.end());
    }

    LogCapture log;
    // Holds the former option values from construction until TearDown restores them.
    ParkingOptions options;

private:
    // Serves both ends of a test: before it, to drop what other tests left behind, and after it,
    // to leave nothing of its own. The two resets come first, followed by the single globals. A
    // new global that parking code changes belongs here as well, or its value would carry over.
    static void lf_clear()
    {
        gf_resetTraffic();
        gf_resetAirportState();
        g_staticStayers.clear();
        g_liveStayers.clear();
        g_heardCallsigns.clear();
        {
            // The inner block releases the mutex right after the set is emptied, before the
            // remaining globals are reset.
            const std::lock_guard lock(g_trafficQueueMutex);
            g_trafficReader.heardCallsigns.clear();
        }
        g_trafficReader.collectHeard = false;
        g_staticIdCounter = 0;
        g_staticParkingActive = false;
        g_parkingSettingsChanged = false;
        g_staticRenewalBusy = false;
        g_userOnGround = false;
        g_userOnGroundKnown = false;
        g_userAircraft = {};
        g_userAircraftSim = {};
        g_realFitReached = 0;
        g_softFitReached = -1;
        g_lastUserLat = 0.0;
        g_lastUserLon = 0.0;
        g_mainWindow.averageFitStatic = -1.0f;
        g_mainWindow.maxPark = 0;
    }
};
