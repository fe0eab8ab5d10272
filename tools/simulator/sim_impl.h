// Inside of the simulator stand-in: clients, objects and the one mutex that
// guards them. The I/O thread (server.cpp) reads requests and hands them to
// handleRequest (requests.cpp); the control methods (control.cpp) change the
// world and queue messages. Everything here is used under Impl::mutex.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/ascii.h"
#include "platform/sim_wire.h"
#include "simulator.h"

namespace vsim {

struct Datum {
    std::string name;   // as given by the client
    std::string units;
    std::uint32_t type = 0;  // SIMCONNECT_DATATYPE
};

struct DataRequest {
    std::uint32_t requestId = 0, defineId = 0, objectId = 0, period = 0;
};

struct Client {
    std::uint32_t number = 0;
    int fd = -1;
    std::vector<std::uint8_t> rx;
    std::vector<std::uint8_t> tx;
    std::size_t txHead = 0;
    bool opened = false;
    bool closeAfterFlush = false;
    bool dead = false;
    std::string name;
    std::map<std::uint32_t, std::vector<Datum>> definitions;
    std::map<std::uint32_t, std::string> subscriptions;  // client event id -> system event name
    std::map<std::uint32_t, std::string> mappedEvents;   // client event id -> sim event name
    std::map<std::uint32_t, std::uint32_t> groupPriority;
    std::map<std::uint32_t, std::vector<std::uint32_t>> groups;
    std::vector<DataRequest> periodic;
};


// --- datum values (values.cpp) ---

// Size in bytes of a datum of this type; 0 for STRINGV (variable) and for an
// unknown type.
std::size_t datumSize(std::uint32_t type);
bool datumNameKnown(std::string_view name);
struct WorldInfo {
    double groundAltitudeFt = 0;
    double staticCgFt = 0;
    double staticPitchRad = 0;
    std::int64_t zuluEpochSeconds = 0;
};
// Appends the datum's value for the object to `out`.
void encodeDatum(const ObjectState& object, const WorldInfo& world, const Datum& datum,
                 std::vector<std::uint8_t>& out);
// Sets the datum from `in` (which starts at it); returns the bytes taken, 0
// when the block is too short.
std::size_t applyDatum(ObjectState& object, const WorldInfo& world, const Datum& datum,
                       std::span<const std::uint8_t> in);
// Fixed size of a definition, or 0 when it holds a STRINGV or is empty.
std::size_t definitionSize(const std::vector<Datum>& datums);
const char* dataTypeName(std::uint32_t type);
void applyClientEvent(ObjectState& object, const std::string& simEvent, std::uint32_t data);

struct Simulator::Impl {
    Options options;
    mutable std::mutex mutex;
    mutable std::condition_variable clientsChanged;

    int listenFd = -1;
    int wakeRead = -1, wakeWrite = -1;
    std::uint16_t boundPort = 0;
    std::thread io;
    bool started = false;
    bool stopping = false;
    bool quitting = false;

    std::vector<std::unique_ptr<Client>> clients;
    std::uint32_t nextClient = 1;
    std::map<std::uint32_t, ObjectState> objects;  // the user aircraft included
    std::uint32_t nextObjectId = 0;
    std::map<std::string, TitleInfo> titles;  // by lowerKey(title)
    bool running = true;
    std::int64_t zulu = 0;  // seconds since 1970 UTC

    bool autoClock = false;
    double frameRate = 30;
    std::chrono::steady_clock::time_point nextFrame, nextSecond;

    // Positions of the client's AI aircraft, one sample a second each.
    std::map<std::uint32_t, Track> tracks;

    std::deque<CallRecord> callLog;
    std::map<std::string, std::uint64_t> callCounts;

    explicit Impl(Options o);

    WorldInfo world() const;
    ObjectState& userObject();

    // Messages (under the mutex). The I/O thread sends them.
    void queue(Client& c, const std::vector<std::uint8_t>& frame);
    void queueAll(const std::vector<std::uint8_t>& frame);
    void wake();
    void sendSystemEvent(const std::string& eventName, std::uint32_t data);
    void sendAddRemove(const std::string& eventName, std::uint32_t objectId);
    void sendException(Client& c, std::uint32_t code, std::uint32_t sendId, std::uint32_t index);
    void sendObjectData(Client& c, std::uint32_t messageKind, const DataRequest& r, const ObjectState& o,
                        std::uint32_t entry, std::uint32_t outOf);
    void answerPeriodic(std::uint32_t period);
    void doFrame(float rate);
    void doSecond();
    void removeObject(std::uint32_t id);

    // Requests (requests.cpp).
    void handleRequest(Client& c, const simwire::FrameHeader& h, std::span<const std::uint8_t> payload);
    void record(Client& c, std::uint32_t sendId, std::string kind, std::vector<std::string> args,
                std::vector<bool> quoted = {});

    // The I/O thread (server.cpp).
    void run();
    void acceptClients();
    void readClient(Client& c);
    void writeClient(Client& c);
    void closeClient(Client& c);
};

}  // namespace vsim
