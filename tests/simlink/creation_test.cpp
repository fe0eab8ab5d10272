// Creations go out at the next frame and come back paired with the new object
// (frozen, released, reported to the main loop) or with their refusal.
#include <algorithm>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "link_fixture.h"
#include "link_helpers.h"
#include "simlink/sim_creations.h"
#include "support/wait_for.h"

namespace {

constexpr double kLat = 50.0333;
constexpr double kLon = 8.5706;
const std::string kTitle = "Vantrell Demo A320 Lufthansa";

class Creation : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(connect());
        sim->addTitle(kTitle, "A320");
        sim->moveUser(kLat, kLon, 364, 250);
    }

    // Creates one aircraft through the link and waits for it in the stand-in.
    std::uint32_t create(const std::string& callsign, std::uint32_t hexid, double altitudeFt, bool onGround)
    {
        gf_queueCreation(makeCreation(callsign, kTitle, hexid, kLat + 0.01, kLon, altitudeFt, onGround));
        EXPECT_TRUE(frame());
        std::uint32_t id = 0;
        EXPECT_TRUE(waitFor([&] {
            auto o = sim->objectByTail(callsign);
            if (o) id = o->id;
            return o.has_value();
        }));
        return id;
    }

    // The packet id of the creation call for the callsign.
    std::uint32_t createSendId(const std::string& callsign) const
    {
        for (const vsim::CallRecord& call : sim->calls())
            if (call.kind == "AICreateNonATCAircraft" && call.args.size() > 1 && call.args[1] == callsign)
                return call.sendId;
        return 0;
    }

    std::size_t countEvents(std::int32_t type) const
    {
        return static_cast<std::size_t>(std::count_if(pendingEvents.begin(), pendingEvents.end(),
                                                      [&](const SimEvent& e) { return e.type == type; }));
    }
};

struct PairCase {
    const char* name;
    std::uint32_t hexid;
    double altitudeFt;
    bool onGround;
    std::int32_t type;
    double data2;
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << c.name;
}

const PairCase kPairCases[] = {
    {"LiveAircraftInTheAir", 4000123, 3000.0, false, kSimEventLiveCreated, 3000.0},
    {"LiveAircraftOnTheGround", 10001, 0.0, true, kSimEventLiveCreated, 0.0},
    {"StaticParkedAircraft", 10000, 0.0, true, kSimEventStaticCreated, 0.0},
    {"StaticParkedAircraftWithIdZero", 0, 0.0, true, kSimEventStaticCreated, 0.0},
};

class Pairing : public Creation, public ::testing::WithParamInterface<PairCase> {};

TEST_P(Pairing, NewObjectIsFrozenReleasedAndReported)
{
    const PairCase& c = GetParam();
    const std::uint32_t id = create("DLH4AB", c.hexid, c.altitudeFt, c.onGround);
    ASSERT_GT(id, 0u);
    ASSERT_EQ(requestAircraftInRange(), S_OK);

    SimEvent created;
    ASSERT_TRUE(waitForSimEvent(c.type, created));
    EXPECT_EQ(created.objectId, id);
    EXPECT_EQ(created.value, c.hexid);
    EXPECT_EQ(created.countdown, 0);
    EXPECT_DOUBLE_EQ(created.data1, 0.0);
    EXPECT_DOUBLE_EQ(created.data2, c.data2);

    // The three freezes go out with the next frame.
    ASSERT_TRUE(frame());
    ASSERT_TRUE(waitFor([&] {
        auto o = sim->object(id);
        return o && o->frozenLatLon && o->frozenAltitude && o->frozenAttitude;
    }));
    auto o = sim->object(id);
    EXPECT_TRUE(o->released);
    EXPECT_EQ(o->title, kTitle);
    EXPECT_NEAR(o->lat, kLat + 0.01, 1e-9);

    // A paired creation is forgotten: a late refusal of it reports nothing.
    sim->sendException(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, createSendId("DLH4AB"));
    ASSERT_TRUE(frame());
    takeSimEvents();
    EXPECT_EQ(std::count_if(pendingEvents.begin(), pendingEvents.end(),
                            [](const SimEvent& e) { return e.type == kSimEventCreationRefused; }),
              0);
}

INSTANTIATE_TEST_SUITE_P(Objects, Pairing, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Creation, UnknownTitleComesBackAsRefusalOfThatCreation)
{
    gf_queueCreation(makeCreation("BAW12", kTitle, 4000001, kLat, kLon, 0, true));
    gf_queueCreation(makeCreation("AFR77", "No Such Livery", 4000002, kLat, kLon, 0, true));
    gf_queueCreation(makeCreation("KLM5", "Neither This One", 0, kLat, kLon, 0, true));
    ASSERT_TRUE(frame());

    ASSERT_TRUE(waitFor([&] {
        takeSimEvents();
        return countEvents(kSimEventCreationRefused) == 2;
    }));
    std::vector<std::uint32_t> refused;  // in the order of the creations
    for (const SimEvent& e : pendingEvents)
        if (e.type == kSimEventCreationRefused) refused.push_back(e.value);
    EXPECT_EQ(refused, (std::vector<std::uint32_t>{4000002, 0}));
    EXPECT_TRUE(sim->objectByTail("BAW12").has_value());
    EXPECT_FALSE(sim->objectByTail("AFR77").has_value());
    // The created one still waits for its pairing.
    ASSERT_EQ(requestAircraftInRange(), S_OK);
    SimEvent created;
    ASSERT_TRUE(waitForSimEvent(kSimEventLiveCreated, created));
    EXPECT_EQ(created.value, 4000001u);
}

TEST_F(Creation, CreationCallThatFailsIsLoggedCountedAndForgotten)
{
    const std::string tooLong(300, 'X');  // beyond what the connection carries
    gf_queueCreation(makeCreation("DLH9", tooLong, 4000009, kLat, kLon, 0, true));
    ASSERT_TRUE(frame());
    EXPECT_TRUE(log->contains("! Simcon call to create ac in sim failed, hexid:4000009, liv: \"" + tooLong +
                              "\", callsign: DLH9"));
    EXPECT_EQ(g_simConnectErrors.load(), 1);
    EXPECT_EQ(sim->callCount("AICreateNonATCAircraft"), 0u);
    EXPECT_TRUE(exits->requests().empty());
}

TEST_F(Creation, ExceptionForAnUnknownPacketProducesNothing)
{
    create("DLH4AB", 4000123, 0, true);
    sim->sendException(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 999999);
    ASSERT_TRUE(frame());
    takeSimEvents();
    EXPECT_TRUE(pendingEvents.empty());
    EXPECT_FALSE(log->contains("load flight plan failed"));
    ASSERT_EQ(requestAircraftInRange(), S_OK);
    SimEvent created;
    EXPECT_TRUE(waitForSimEvent(kSimEventLiveCreated, created)) << "the creation is still remembered";
}

// Another program's object, with or without an ATC id.
TEST_F(Creation, ForeignObjectIsLoggedAndLeftAlone)
{
    int n = 0;
    for (const std::string atcId : {"N123AB", ""}) {
        SCOPED_TRACE(atcId);
        const std::uint32_t id = sim->addAircraft(kTitle, atcId, kLat, kLon + 0.01 * ++n, 0, 90, true);
        ASSERT_TRUE(frame());  // the ObjectAdded message is handled by now
        ASSERT_EQ(requestAircraftInRange(), S_OK);
        const std::string line = "just created, but not by Vantrell_P3D, oid: " + std::to_string(id) +
                                 ", callsign \"" + atcId + "\" unknown";
        ASSERT_TRUE(waitFor([&] { return log->contains(line); }));
        ASSERT_TRUE(frame());
        takeSimEvents();
        // (An object seen before is an old one by now: it may report its ground data.)
        EXPECT_TRUE(std::none_of(pendingEvents.begin(), pendingEvents.end(),
                                 [&](const SimEvent& e) { return e.objectId == id; }));
        pendingEvents.clear();
        EXPECT_FALSE(sim->object(id)->released);
        EXPECT_FALSE(sim->object(id)->frozenLatLon);
    }
}

TEST_F(Creation, KnownObjectsNearTheGroundReportTheirGroundData)
{
    const std::uint32_t live = create("DLH4AB", 4000123, 1200, false);
    const std::uint32_t high = create("DLH5CD", 4000124, 2600, false);
    const std::uint32_t parked = create("EWG1*", 77, 0, true);
    ASSERT_EQ(requestAircraftInRange(), S_OK);  // pairs all three
    ASSERT_TRUE(waitFor([&] {
        takeSimEvents();
        return countEvents(kSimEventLiveCreated) == 2 && countEvents(kSimEventStaticCreated) == 1;
    }));
    pendingEvents.clear();

    ASSERT_EQ(requestAircraftInRange(), S_OK);
    SimEvent ground;
    ASSERT_TRUE(waitForSimEvent(kSimEventGroundData, ground));
    ASSERT_TRUE(frame());
    takeSimEvents();
    ASSERT_EQ(pendingEvents.size(), 1u) << "none for the high one nor for the static copy";
    EXPECT_EQ(ground.objectId, live);
    EXPECT_EQ(ground.value, 0u);
    EXPECT_DOUBLE_EQ(ground.data1, 0.0);
    EXPECT_DOUBLE_EQ(ground.data2, 1200.0);
    (void)high;
    (void)parked;
}

// A creation the range answers never hold is given up after the limit: its
// object goes, by the id the simulator assigned, and the main loop is told.
TEST_F(Creation, UnpairedCreationIsWithdrawnAndItsObjectRemoved)
{
    // 30 nm north, outside the 20 km of the range requests.
    gf_queueCreation(makeCreation("DLH30N", kTitle, 4000130, kLat + 0.5, kLon, 3000, false));
    ASSERT_TRUE(frame());
    std::uint32_t id = 0;
    ASSERT_TRUE(waitFor([&] {
        if (auto o = sim->objectByTail("DLH30N")) id = o->id;
        return id != 0;
    }));
    const std::uint32_t paired = create("DLH4AB", 4000123, 3000, false);
    ASSERT_EQ(requestAircraftInRange(), S_OK);
    SimEvent created;
    ASSERT_TRUE(waitForSimEvent(kSimEventLiveCreated, created));
    ASSERT_EQ(created.objectId, paired);
    g_unpairedCreationLimit = std::chrono::milliseconds(200);
    SimEvent withdrawn;
    ASSERT_TRUE(waitFor([&] {
        EXPECT_TRUE(frame());
        takeSimEvents();
        for (const SimEvent& e : pendingEvents)
            if (e.type == kSimEventCreationWithdrawn) withdrawn = e;
        return withdrawn.type == kSimEventCreationWithdrawn;
    }));
    EXPECT_EQ(withdrawn.value, 4000130u);
    EXPECT_EQ(withdrawn.objectId, id);
    EXPECT_TRUE(waitFor([&] { return !sim->object(id).has_value(); }));
    EXPECT_TRUE(sim->object(paired).has_value()) << "a paired creation is never withdrawn";
    EXPECT_TRUE(log->contains("DLH30N (hexid 4000130) not paired within 0.2 s, creation withdrawn, oid: " +
                              std::to_string(id)));
    // A range answer that would have held it pairs nothing now.
    pendingEvents.clear();
    ASSERT_EQ(requestAircraftInRange(200000), S_OK);
    ASSERT_TRUE(frame());
    takeSimEvents();
    EXPECT_EQ(countEvents(kSimEventLiveCreated), 0u);
}

// Every object of the program goes when the link stops: paired ones, one
// never paired, and one whose creation was still on its way.
TEST_F(Creation, StopRemovesEveryObjectOfTheProgram)
{
    const std::uint32_t foreign = sim->addAircraft(kTitle, "N123AB", kLat, kLon + 0.02, 0, 90, true);
    create("DLH4AB", 4000123, 0, true);
    create("EWG1*", 77, 0, true);
    ASSERT_EQ(requestAircraftInRange(), S_OK);
    ASSERT_TRUE(waitFor([&] {
        takeSimEvents();
        return countEvents(kSimEventLiveCreated) == 1 && countEvents(kSimEventStaticCreated) == 1;
    }));
    create("DLH5CD", 4000124, 0, true);  // not paired
    gf_queueCreation(makeCreation("DLH6EF", kTitle, 4000125, kLat, kLon, 0, true));
    sim->sendFrame(0);  // the creation goes out (or not) just as the link stops
    disconnect();
    EXPECT_TRUE(waitFor([&] {
        for (const auto& o : sim->state().objects)
            if (o.createdByClient) return false;
        return true;
    }));
    EXPECT_TRUE(sim->object(foreign).has_value());
}

TEST_F(Creation, RemovedObjectIsReported)
{
    const std::uint32_t id = create("DLH4AB", 4000123, 0, true);
    ASSERT_EQ(requestAircraftInRange(), S_OK);
    SimEvent created;
    ASSERT_TRUE(waitForSimEvent(kSimEventLiveCreated, created));

    gf_queueRemoval(id);
    ASSERT_TRUE(frame());
    SimEvent removed;
    ASSERT_TRUE(waitForSimEvent(kSimEventObjectRemoved, removed));
    EXPECT_EQ(removed.objectId, id);
    EXPECT_FALSE(sim->object(id).has_value());
}

} // namespace
