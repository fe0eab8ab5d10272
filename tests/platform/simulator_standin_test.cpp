// The simulator stand-in as the program meets it: data answers laid out from
// the client's definitions, AI aircraft created, moved, driven by events,
// given flight plans and removed, the system events and the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/sim_wire.h"
#include "sim_test_connection.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A connection with the user data (96 bytes), the range answer (56 bytes),
// title (STRINGV), model (STRING32) and position (64 bytes) defined.
class StandIn : public ::testing::Test {
protected:
    // The simulator has its title and is running before the client connects. The definitions,
    // event mappings and subscriptions made here are shared by all the fixture's tests, which
    // refer to them by these numbers.
    StandIn() {
        sim.addTitle("Vantrell Demo A320-200 DLH D-AIZA", "A320");
        sim.start();
        c = std::make_unique<SimTestConnection>(sim);
        HANDLE h = c->h;
        struct D { DWORD def; const char* name; const char* units; SIMCONNECT_DATATYPE type; };
        // The order of the rows with the same number fixes the byte offsets that the tests read.
        // Each FLOAT64 and INT64 takes 8 bytes, so in 403 the altitude, sixth in line, starts at 5
        // * 8 = 40. In 404 three such fields put the ATC ID at 24, and its 32 bytes end the block
        // at 56.
        const D defs[] = {
            {403, "Plane Latitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
            {403, "Plane Longitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
            {403, "Plane Pitch degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
            {403, "Plane Bank degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
            {403, "Plane Heading degrees true", "radians", SIMCONNECT_DATATYPE_FLOAT64},
            {403, "Plane Altitude", "feet", SIMCONNECT_DATATYPE_FLOAT64},
            {403, "Plane Alt Above Ground", "feet", SIMCONNECT_DATATYPE_FLOAT64},
            {403, "Ground Velocity", "knots", SIMCONNECT_DATATYPE_FLOAT64},
            {403, "ZULU TIME", "Seconds", SIMCONNECT_DATATYPE_INT64},
            {403, "ZULU DAY OF YEAR", "Number", SIMCONNECT_DATATYPE_INT64},
            {403, "ZULU YEAR", "Number", SIMCONNECT_DATATYPE_INT64},
            {403, "LIGHT STATES", "Mask", SIMCONNECT_DATATYPE_INT64},
            {404, "Plane Alt Above Ground", "feet", SIMCONNECT_DATATYPE_FLOAT64},
            {404, "Ground Altitude", "feet", SIMCONNECT_DATATYPE_FLOAT64},
            {404, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64},
            {404, "ATC ID", nullptr, SIMCONNECT_DATATYPE_STRING32},
            {407, "TITLE", nullptr, SIMCONNECT_DATATYPE_STRINGV},
            {408, "ATC MODEL", nullptr, SIMCONNECT_DATATYPE_STRING32},
            {409, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64},
            {402, "Plane Latitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
            {402, "Plane Longitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
            {402, "Plane Pitch degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
            {402, "Plane Bank degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
            {402, "Plane Heading degrees true", "radians", SIMCONNECT_DATATYPE_FLOAT64},
            {402, "Plane Altitude", "feet", SIMCONNECT_DATATYPE_FLOAT64},
            {402, "Vertical Speed", "feet per second", SIMCONNECT_DATATYPE_FLOAT64},
            {402, "Airspeed True", "knots", SIMCONNECT_DATATYPE_FLOAT64},
        };
        for (const auto& d : defs) SimConnect_AddToDataDefinition(h, d.def, d.name, d.units, d.type, 0, SIMCONNECT_UNUSED);
        // The ids are the client's own choice. 299 is left out on purpose: the refusal test sends
        // it as an unmapped event.
        const std::pair<DWORD, const char*> events[] = {{208, "NAV_LIGHTS_SET"}, {211, "LANDING_LIGHTS_SET"},
                                                         {214, "ALL_LIGHTS_TOGGLE"}, {215, "FREEZE_LATITUDE_LONGITUDE_SET"},
                                                         {216, "FREEZE_ALTITUDE_SET"}, {217, "FREEZE_ATTITUDE_SET"},
                                                         {218, "FLAPS_SET"}, {220, "GEAR_SET"},
                                                         {221, "ENGINE_AUTO_START"}, {223, "THROTTLE_SET"}};
        for (const auto& [id, name] : events) SimConnect_MapClientEventToSimEvent(h, id, name);
        SimConnect_SubscribeToSystemEvent(h, 202, "ObjectAdded");
        SimConnect_SubscribeToSystemEvent(h, 203, "ObjectRemoved");
    }

    // Creates an AI aircraft of the known title; its object id.
    std::uint32_t create(const char* tail, double lat = 50.04, double lon = 8.57) {
        // Latitude, longitude, altitude, pitch, bank, heading, on-ground flag and airspeed, in
        // that order; the aircraft starts on the ground, facing east.
        SIMCONNECT_DATA_INITPOSITION p{lat, lon, 400, 0, 0, 90, 1, 0};
        // S_OK only says that the request was sent. A refusal would come later as an exception
        // message, so success is checked by looking for the tail number in the simulator.
        EXPECT_EQ(SimConnect_AICreateNonATCAircraft(c->h, "Vantrell Demo A320-200 DLH D-AIZA", tail, p, 104), S_OK);
        std::optional<vsim::ObjectState> o;
        EXPECT_TRUE(waitFor([&] { return (o = sim.objectByTail(tail)).has_value(); }));
        // A fatal assertion cannot be used in a function that returns a value, so a failed
        // creation is recorded above and ends here with id 0, before the optional is read.
        if (!o) return 0;
        // ... and its "ObjectAdded" has reached the client.
        EXPECT_TRUE(c->pumpUntil([&] {
            // Looks through everything received so far and matches on the object id, so an
            // "ObjectAdded" for another aircraft does not end the wait.
            for (const auto& m : c->messages)
                if (m.id() == SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE &&
                    m.as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().dwData == o->id)
                    return true;
            return false;
        }));
        return o->id;
    }
    // Waits for the next exception when "already" of them have been received, as the index counts
    // from zero. The result is null if none arrives, so callers test it before use.
    const ReceivedMessage* exceptionAfter(std::size_t already) {
        return c->waitForKind(SIMCONNECT_RECV_ID_EXCEPTION, already);
    }

    // Declared before the connection, which is built on it: members are destroyed in reverse
    // order, so the client goes first and the simulator outlives it.
    vsim::Simulator sim{testSimOptions()};
    std::unique_ptr<SimTestConnection> c;
};

// One client asks for three blocks at once, and the bytes of each answer are compared with the
// layout given in the constructor, including a string of variable length and one of fixed length.
TEST_F(StandIn, UserDataFollowsTheDefinitionLayout)
{
    sim.moveUser(50.0379, 8.5622, 364, 90);
    sim.updateUser([](vsim::ObjectState& u) {
        u.lights = 0x5;
        u.groundSpeedKt = 12;
        // 60 characters would not fit a STRING32, so the full title can only come back through the
        // STRINGV definition.
        u.title = std::string(60, 'T');
        u.atcModel = "B738";
    });
    sim.setZulu(2024, 3, 1, 12 * 3600);
    SimConnect_RequestDataOnSimObject(c->h, 109, 403, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE);
    SimConnect_RequestDataOnSimObject(c->h, 106, 407, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE);
    SimConnect_RequestDataOnSimObject(c->h, 107, 408, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE);
    // Index 2 is the third data message. Answers come in the order of the requests, so once it is
    // there the last three messages are the user data, the title and the model.
    const ReceivedMessage* user = c->waitForKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, 2);
    ASSERT_NE(user, nullptr);
    const ReceivedMessage& d = c->messages[c->messages.size() - 3];
    const auto& head = d.as<SIMCONNECT_RECV_SIMOBJECT_DATA>();
    EXPECT_EQ(head.dwRequestID, 109u);
    EXPECT_EQ(head.dwObjectID, 1u);  // the user object's own id, not the alias 0
    EXPECT_EQ(head.dwDefineCount, 12u);
    // The size without the header, measured from dwData, where the payload starts: 12 fields of 8
    // bytes give 96.
    EXPECT_EQ(d.size - (reinterpret_cast<const std::uint8_t*>(&head.dwData) - reinterpret_cast<const std::uint8_t*>(&head)),
              96u);
    EXPECT_DOUBLE_EQ(d.dataAt<double>(0), 50.0379);
    // The simulator holds degrees, but the definition asked for radians, so 90 becomes about
    // 1.5708. The heading is the fifth field, hence offset 4 * 8 = 32.
    EXPECT_NEAR(d.dataAt<double>(32), 90 * kPi / 180, 1e-12);  // heading in radians
    EXPECT_DOUBLE_EQ(d.dataAt<double>(40), 364);
    EXPECT_DOUBLE_EQ(d.dataAt<double>(56), 12);
    EXPECT_EQ(d.dataAt<std::int64_t>(64), 12 * 3600);
    // 31 days of January, 29 of February and one of March make 61; the count starts at 1.
    EXPECT_EQ(d.dataAt<std::int64_t>(72), 61);  // 1 March of a leap year
    EXPECT_EQ(d.dataAt<std::int64_t>(80), 2024);
    EXPECT_EQ(d.dataAt<std::int64_t>(88), 5);
    const ReceivedMessage& title = c->messages[c->messages.size() - 2];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title.data())), std::string(60, 'T'));
    const ReceivedMessage& model = c->messages[c->messages.size() - 1];
    EXPECT_STREQ(reinterpret_cast<const char*>(model.data()), "B738");
}

// The clock is driven by hand here, so the number of answers can be checked exactly: each tick
// yields one data answer, and each change of state yields one event.
TEST_F(StandIn, PerSecondAndPerFrameAnswersAndSystemEvents)
{
    SimConnect_SubscribeToSystemEvent(c->h, 201, "Sim");
    SimConnect_SubscribeToSystemEvent(c->h, 204, "Frame");
    SimConnect_SubscribeToSystemEvent(c->h, 205, "PositionChanged");
    SimConnect_SubscribeToSystemEvent(c->h, 206, "FlightLoaded");
    SimConnect_RequestDataOnSimObject(c->h, 108, 409, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND);
    const ReceivedMessage* running = c->waitForKind(SIMCONNECT_RECV_ID_EVENT);
    ASSERT_NE(running, nullptr);  // subscribing while the sim runs
    EXPECT_EQ(running->as<SIMCONNECT_RECV_EVENT>().uEventID, 201u);
    EXPECT_EQ(running->as<SIMCONNECT_RECV_EVENT>().dwData, 1u);

    // Requests are handled asynchronously. Without this wait the first tick could run before the
    // request is registered, and the second answer awaited below would not come.
    ASSERT_TRUE(waitFor([&] { return sim.callCount("RequestDataOnSimObject") == 1; }));
    sim.tickSecond();
    sim.tickSecond();
    ASSERT_NE(c->waitForKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, 1), nullptr);
    sim.sendFrame(42.5f);
    const ReceivedMessage* frame = c->waitForKind(SIMCONNECT_RECV_ID_EVENT_FRAME);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->as<SIMCONNECT_RECV_EVENT_FRAME>().uEventID, 204u);
    EXPECT_FLOAT_EQ(frame->as<SIMCONNECT_RECV_EVENT_FRAME>().fFrameRate, 42.5f);

    sim.setSimRunning(false);
    sim.positionChanged();
    sim.loadFlight("C:\\Users\\me\\Documents\\Prepar3D v5 Files\\EDDF.fxml");
    // Messages keep their order, so once the file name is here, the stop and the position change
    // sent before it have arrived too and can be counted.
    const ReceivedMessage* file = c->waitForKind(SIMCONNECT_RECV_ID_EVENT_FILENAME);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->as<SIMCONNECT_RECV_EVENT_FILENAME>().uEventID, 206u);
    EXPECT_STREQ(file->as<SIMCONNECT_RECV_EVENT_FILENAME>().szFileName,
                 "C:\\Users\\me\\Documents\\Prepar3D v5 Files\\EDDF.fxml");
    // The three are the "Sim" event with 1 on subscribing, "Sim" with 0 on the stop, and
    // "PositionChanged". The loaded flight has a message kind of its own and is not among them.
    ASSERT_EQ(c->count(SIMCONNECT_RECV_ID_EVENT), 3u);
    const ReceivedMessage* stopped = c->waitForKind(SIMCONNECT_RECV_ID_EVENT, 1);
    EXPECT_EQ(stopped->as<SIMCONNECT_RECV_EVENT>().dwData, 0u);
    EXPECT_EQ(c->waitForKind(SIMCONNECT_RECV_ID_EVENT, 2)->as<SIMCONNECT_RECV_EVENT>().uEventID, 205u);

    // Cancelled with period NEVER: no more answers.
    SimConnect_RequestDataOnSimObject(c->h, 108, 409, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_NEVER);
    // The cancelling call counts as a request as well, so the count reaches 2. The tick must not
    // come before that, or it would still be answered.
    ASSERT_TRUE(waitFor([&] { return sim.callCount("RequestDataOnSimObject") == 2; }));
    sim.tickSecond();
    // The frame serves as a marker: an answer to the tick would have been sent ahead of it, so
    // when the second frame is in, a count still at 2 proves that the tick stayed silent.
    sim.sendFrame();
    ASSERT_NE(c->waitForKind(SIMCONNECT_RECV_ID_EVENT_FRAME, 1), nullptr);
    EXPECT_EQ(c->count(SIMCONNECT_RECV_ID_SIMOBJECT_DATA), 2u);
}

// Follows one new aircraft through the three ways a client hears of it: the "ObjectAdded" event,
// the assigned id, and the range answer that carries its tail number.
TEST_F(StandIn, CreationAndRangeAnswerWithTheTailNumber)
{
    std::uint32_t obj = create("DLH4AB");
    EXPECT_GT(obj, sim.user().id);
    const ReceivedMessage* added = c->waitForKind(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().uEventID, 202u);
    EXPECT_EQ(added->as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().dwData, obj);
    EXPECT_EQ(added->as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().eObjType, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
    EXPECT_EQ(c->waitForKind(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID)->as<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>().dwObjectID,
              obj);
    // About ten degrees of latitude north of the new aircraft, roughly 1100 km, against the 20 km
    // asked for below.
    sim.addAircraft("Other Traffic", "FAR1", 60.0, 8.0, 30000, 0, false);  // far outside the radius

    SimConnect_RequestDataOnSimObjectType(c->h, 101, 404, 20000, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
    ASSERT_NE(c->waitForKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE, 1), nullptr);
    std::vector<const ReceivedMessage*> answers;
    // The pointers lead into the received messages; nothing more is pumped until their last use.
    for (const auto& m : c->messages)
        if (m.id() == SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE) answers.push_back(&m);
    ASSERT_EQ(answers.size(), 2u);  // the user and the new aircraft
    const ReceivedMessage& ai = *answers[1];
    const auto& head = ai.as<SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE>();
    EXPECT_EQ(head.dwObjectID, obj);
    // Entries are numbered from 1, and each answer also carries the total, so the client can tell
    // the last one: here 2 of 2.
    EXPECT_EQ(head.dwentrynumber, 2u);
    EXPECT_EQ(head.dwoutof, 2u);
    // Offsets follow definition 404: height above ground at 0, the on-ground flag at 16 after the
    // ground altitude, and the tail number at 24. The height equals the 400 given at creation.
    EXPECT_DOUBLE_EQ(ai.dataAt<double>(0), 400);
    EXPECT_EQ(ai.dataAt<std::int64_t>(16), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(ai.data() + 24), "DLH4AB");
    auto o = sim.object(obj);
    EXPECT_EQ(o->title, "Vantrell Demo A320-200 DLH D-AIZA");
    EXPECT_EQ(o->atcModel, "A320");
}

// What the simulator refuses comes back as an exception with the packet id
// of the offending call.
TEST_F(StandIn, RefusalsCarryTheSendIdOfTheCall)
{
    std::uint32_t obj = create("DLH1");
    double block[8] = {};
    // One refused call: how to make it and the exception code it must bring. The calls capture
    // local variables by reference, so they may only run inside this test.
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        DWORD exception;
    };
    std::ofstream(c->folder() / "broken.pln") << "<not a plan";
    // Each row has one thing wrong. The size row passes 56 bytes where definition 402 needs 8 * 8
    // = 64, the release names object 1, which is the user's own, and the radius is one metre above
    // the limit of 200000.
    const std::vector<Case> cases = {
        {"unknown title", [&] { return SimConnect_AICreateNonATCAircraft(c->h, "Unknown", "X1", {}, 104); },
         SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED},
        {"wrong data size", [&] { return SimConnect_SetDataOnSimObject(c->h, 402, obj, 0, 0, 56, block); },
         SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE},
        {"unknown object", [&] { return SimConnect_SetDataOnSimObject(c->h, 402, 9999, 0, 0, 64, block); },
         SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID},
        {"unmapped event", [&] { return SimConnect_TransmitClientEvent(c->h, obj, 299, 1, 301, 0); },
         SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID},
        {"missing flight plan", [&] { return SimConnect_AISetAircraftFlightPlan(c->h, obj, "/no/such.pln", 110); },
         SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED},
        {"broken flight plan",
         [&] { return SimConnect_AISetAircraftFlightPlan(c->h, obj, (c->folder() / "broken.pln").c_str(), 110); },
         SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED},
        {"release of the user aircraft", [&] { return SimConnect_AIReleaseControl(c->h, 1, 103); },
         SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE},
        {"unknown datum name",
         [&] { return SimConnect_AddToDataDefinition(c->h, 500, "NO SUCH VARIABLE", "feet"); },
         SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED},
        {"radius above 200 km",
         [&] { return SimConnect_RequestDataOnSimObjectType(c->h, 101, 404, 200001, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT); },
         SIMCONNECT_EXCEPTION_OUT_OF_BOUNDS},
    };
    // Counted after the aircraft is created, so that the first case waits for a new exception and
    // not for one already received.
    std::size_t seen = c->count(SIMCONNECT_RECV_ID_EXCEPTION);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The call itself succeeds even though the simulator will refuse it; the refusal is a
        // separate message.
        ASSERT_EQ(k.call(), S_OK);
        // Read right after the call, as the next one sent would replace it. This id is the only
        // link between an exception and the call that caused it.
        DWORD sent = c->lastPacketId();
        // Passes the old count and then raises it, so each case waits for exactly one further
        // exception. A case that brought two would shift the ones after it and make them fail.
        const ReceivedMessage* m = exceptionAfter(seen++);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->as<SIMCONNECT_RECV_EXCEPTION>().dwException, k.exception);
        EXPECT_EQ(m->as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, sent);
    }
    EXPECT_FALSE(sim.objectByTail("X1").has_value());
}

// Takes one aircraft through its whole life in a single test; later checks build on earlier steps,
// such as the light toggle on the lights switched on before it.
TEST_F(StandIn, PositionsEventsFlightPlanAndRemoval)
{
    std::uint32_t obj = create("DLH2");
    // In the order of definition 402: latitude, longitude, pitch, bank and heading in radians,
    // altitude, vertical speed and true airspeed.
    double block[8] = {50.1, 8.6, -0.05, 0.1, kPi / 2, 2500, 10, 180};
    ASSERT_EQ(SimConnect_SetDataOnSimObject(c->h, 402, obj, 0, 0, sizeof block, block), S_OK);
    // The order matters for the lights: 208 and 211 switch two on, and 214 comes last, so it turns
    // those two off and the others on.
    const std::pair<DWORD, DWORD> events[] = {{208, 1}, {211, 1}, {215, 1}, {216, 1}, {217, 1},
                                              {218, 10240}, {220, 0}, {221, 0}, {223, 8191}, {214, 0}};
    for (const auto& [ev, data] : events) SimConnect_TransmitClientEvent(c->h, obj, ev, data, 301, 0);
    SimConnect_AIReleaseControl(c->h, obj, 103);
    // Binary mode keeps the line ends as written; in text mode Windows would turn each \r\n into
    // \r\r\n.
    std::ofstream(c->folder() / "123.pln", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document Type=\"AceXML\" version=\"4,3\">\r\n"
           "<FlightPlan.FlightPlan>\r\n<FPType>IFR</FPType>\r\n<DepartureID>FRA</DepartureID>\r\n"
           "<DestinationID>JFK</DestinationID>\r\n</FlightPlan.FlightPlan>\r\n</SimBase.Document>\r\n";
    SimConnect_AISetAircraftFlightPlan(c->h, obj, (c->folder() / "123.pln").c_str(), 110);
    // Calls are handled in the order sent, so when the last one is counted, the position, the
    // events and the release have been applied too.
    ASSERT_TRUE(waitFor([&] { return sim.callCount("AISetAircraftFlightPlan") == 1; }));

    auto o = sim.object(obj);
    ASSERT_TRUE(o);
    EXPECT_DOUBLE_EQ(o->lat, 50.1);
    EXPECT_NEAR(o->headingDeg, 90, 1e-9);
    // -0.05 radians is about -2.86 degrees; the simulator stores degrees, so the division by pi
    // brings rounding and the check allows for it.
    EXPECT_NEAR(o->pitchDeg, -0.05 * 180 / kPi, 1e-9);
    EXPECT_DOUBLE_EQ(o->altitudeFt, 2500);
    // It was created on the ground; the position set at 2500 feet has lifted it off.
    EXPECT_FALSE(o->onGround);
    EXPECT_EQ(o->positionUpdates, 1u);
    // The two lights set before the toggle are the bits 0x1 and 0x4, together 0x5. Toggling the
    // mask 0x31F over them leaves 0x31A.
    EXPECT_EQ(o->lights, 0x31Fu & ~0x5u);  // nav and landing on, then all toggled
    EXPECT_TRUE(o->frozenLatLon && o->frozenAltitude && o->frozenAttitude);
    EXPECT_EQ(o->flaps, 10240u);
    EXPECT_EQ(o->gear, 0u);
    EXPECT_TRUE(o->enginesRunning);
    EXPECT_EQ(o->throttle, 8191u);
    EXPECT_EQ(o->lastEvents.at("FLAPS_SET"), 10240u);
    EXPECT_TRUE(o->released);
    EXPECT_EQ(o->departure, "FRA");
    EXPECT_EQ(o->destination, "JFK");
    auto j = sim.stateJson();
    ASSERT_EQ(j["objects"].size(), 2u);
    EXPECT_EQ(j["objects"][1]["tailNumber"], "DLH2");
    EXPECT_EQ(j["objects"][1]["frozen"]["attitude"], true);
    EXPECT_EQ(j["objects"][1]["lights"]["taxi"], true);

    // The creation has already brought a message of this kind, so the count so far is used as the
    // index of the next one, the removal.
    std::size_t before = c->count(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
    ASSERT_EQ(SimConnect_AIRemoveObject(c->h, obj, 105), S_OK);
    const ReceivedMessage* removed = c->waitForKind(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE, before);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().uEventID, 203u);
    EXPECT_EQ(removed->as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>().dwData, obj);
    EXPECT_FALSE(sim.object(obj).has_value());
    auto calls = sim.calls();
    // The log holds the calls in order with their arguments, here the object id and the request
    // id. Nothing is sent after the removal, so it must be the last entry.
    EXPECT_EQ(calls.back().text, "AIRemoveObject " + std::to_string(obj) + " 105");
}

// Here the simulator's own clock runs, unlike in the tests above, so the checks wait for messages
// and do not count on exact numbers.
TEST(SimulatorClock, FramesRunOnlyWhileTheSimulationRuns)
{
    vsim::Options o = testSimOptions();
    o.autoClock = true;
    o.frameRate = 200;
    vsim::Simulator sim(o);
    sim.start();
    SimTestConnection c(sim);
    SimConnect_AddToDataDefinition(c.h, 409, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64);
    SimConnect_SubscribeToSystemEvent(c.h, 204, "Frame");
    SimConnect_RequestDataOnSimObject(c.h, 108, 409, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND);
    // Index 10 is the eleventh frame, which shows that frames keep coming without a call to
    // sendFrame.
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_EVENT_FRAME, 10), nullptr);
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA), nullptr);  // a second passed
    EXPECT_FLOAT_EQ(c.waitForKind(SIMCONNECT_RECV_ID_EVENT_FRAME)->as<SIMCONNECT_RECV_EVENT_FRAME>().fFrameRate, 200.0f);
    // After the stop (marked by a "PositionChanged" event), seconds go on and frames do not.
    SimConnect_SubscribeToSystemEvent(c.h, 205, "PositionChanged");
    // Both subscriptions must be registered before the stop, or the marker event would be sent to
    // nobody and the wait for it would fail.
    ASSERT_TRUE(waitFor([&] { return sim.callCount("SubscribeToSystemEvent") == 2; }));
    sim.setSimRunning(false);
    sim.positionChanged();
    // "PositionChanged" is the only subscription here that arrives as a plain event, so the first
    // such message is the marker.
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_EVENT), nullptr);
    std::size_t marker = c.messages.size();
    std::size_t seconds = c.count(SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
    // Waits for one more second to pass. At 200 frames a second a clock that had not stopped its
    // frames would deliver many in that time, so finding none after the marker is meaningful.
    ASSERT_NE(c.waitForKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, seconds), nullptr);
    for (std::size_t i = marker; i < c.messages.size(); ++i)
        EXPECT_NE(c.messages[i].id(), SIMCONNECT_RECV_ID_EVENT_FRAME);
}

}  // namespace
