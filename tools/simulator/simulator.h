// The simulator stand-in: a headless flight simulator that serves the
// simulator connection (src/platform/sim_wire.h) as the real one would,
// within what the program uses. It runs as the program vntr-simulator and,
// for tests, inside the test process on an ephemeral port.
//
// Every method may be called from any thread. Messages to clients are queued
// and sent by the stand-in's own I/O thread.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vsim {

struct Options {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;  // 0: an ephemeral port (see Simulator::port)
    // The OPEN answer.
    std::string appName = "Lockheed Martin\xC2\xAE Prepar3D\xC2\xAE v5";
    std::uint32_t versionMajor = 5, versionMinor = 4, buildMajor = 22, buildMinor = 54;
    // Installed aircraft titles come from the aircraft.cfg / sim.cfg files here.
    std::filesystem::path installFolder;
    bool simRunning = true;
    // With the clock on, frames come at frameRate while the simulation runs and
    // seconds pass in real time; otherwise only sendFrame / tickSecond move time.
    bool autoClock = false;
    double frameRate = 30;
    double groundAltitudeFt = 0;  // flat world
    double staticCgFt = 7.5;      // static centre-of-gravity height of every AI aircraft
    double staticPitchRad = 0.02;
    std::uint32_t userObjectId = 1;
    std::uint32_t firstAiObjectId = 100;
    std::size_t maxAiObjects = 1000;
    std::size_t callLogLimit = 200000;  // oldest records are dropped beyond this
};

// One simulation object: the user aircraft or an AI aircraft.
struct ObjectState {
    std::uint32_t id = 0;
    bool user = false;
    bool createdByClient = false;  // an AI aircraft created through the connection
    std::string title, tailNumber, atcModel;
    double lat = 0, lon = 0, altitudeFt = 0;
    double pitchDeg = 0, bankDeg = 0, headingDeg = 0;
    double verticalSpeedFps = 0, airspeedKt = 0, groundSpeedKt = 0;
    bool onGround = true;
    std::uint32_t lights = 0;  // bit mask as LIGHT STATES: nav 1, beacon 2, landing 4, taxi 8,
                               // strobe 16, logo 256, cabin 512
    bool enginesRunning = false;
    std::uint32_t flaps = 0, gear = 1, throttle = 0, spoilers = 0;
    double spoilersPercent = 0, throttle1Percent = 0, throttle2Percent = 0;
    bool frozenLatLon = false, frozenAltitude = false, frozenAttitude = false;
    bool released = false;
    std::string flightPlan, departure, destination;
    std::map<std::string, std::uint32_t> lastEvents;  // sim event name -> last data
    std::uint64_t positionUpdates = 0;                 // SetDataOnSimObject calls received
};

// One call received from a client, in arrival order.
struct CallRecord {
    std::uint32_t client = 0;   // 1, 2, ... in order of connection
    std::uint32_t sendId = 0;   // the packet id of the call
    std::string kind;           // the call's name without "SimConnect_", e.g. "AddToDataDefinition"
    std::vector<std::string> args;  // its arguments as texts (numbers decimal, enums by name)
    std::string text;           // kind and args, texts quoted: AddToDataDefinition 402 "Plane Latitude" ...
};

// Where an AI aircraft of a client was, once a second, and how it flew there.
struct TrackPoint {
    double lat = 0, lon = 0, altitudeFt = 0;
    bool onGround = true;
    double seconds = 0;  // steady time since the track's first point
    double bankDeg = 0, headingDeg = 0, airspeedKt = 0;
};
struct Track {
    std::string tailNumber;
    std::vector<TrackPoint> points;
    std::chrono::steady_clock::time_point firstSample{}, lastSample{};
};

struct State {
    bool simRunning = true;
    std::int64_t zuluEpochSeconds = 0;
    std::size_t clients = 0;
    std::vector<ObjectState> objects;  // the user aircraft first, then by id
};

struct TitleInfo {
    std::string title, atcModel, file;
};

// Titles of the [fltsim.N] sections of every aircraft.cfg / sim.cfg below a
// folder (file names matched case-insensitively).
std::vector<TitleInfo> scanInstalledTitles(const std::filesystem::path& folder);

nlohmann::json toJson(const ObjectState& object);
nlohmann::json toJson(const State& state);

class Simulator {
public:
    explicit Simulator(Options options = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds and starts serving; throws std::runtime_error when it cannot bind.
    void start();
    // Closes every connection and stops (no QUIT sent). Idempotent.
    void stop();
    std::uint16_t port() const;
    // Writes "SimConnect.cfg" pointing at this stand-in into `folder`.
    void writeClientConfig(const std::filesystem::path& folder) const;

    // --- clients ---
    std::size_t clientCount() const;
    // Clients that sent their open request (and got the OPEN answer).
    std::size_t openClientCount() const;
    bool waitForOpenClient(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // --- installed titles ---
    void addTitle(const std::string& title, const std::string& atcModel = {});
    std::size_t loadTitles(const std::filesystem::path& installFolder);
    std::vector<std::string> titles() const;

    // --- the user aircraft ---
    ObjectState user() const;
    void updateUser(const std::function<void(ObjectState&)>& change);
    void moveUser(double lat, double lon, double altitudeFt, double headingDeg);
    void setZulu(int year, int month, int day, int secondsOfDay);

    // --- the simulation ---
    void setSimRunning(bool running);  // "Sim" event 1 / 0
    bool simRunning() const;
    void sendFrame(float frameRate = 0);  // 0: Options::frameRate
    void tickSecond();                    // one simulated second
    void setAutoClock(bool on, double frameRate = 0);
    void loadFlight(const std::string& fileName);  // "FlightLoaded" file-name message
    void positionChanged();                        // "PositionChanged" event
    void quit();         // QUIT to every client, connections closed, no new ones accepted
    void dropClients();  // connections closed without QUIT
    bool quitting() const;

    // --- objects not made by a client (other traffic) ---
    std::uint32_t addAircraft(const std::string& title, const std::string& tailNumber, double lat, double lon,
                              double altitudeFt, double headingDeg, bool onGround);
    bool removeAircraft(std::uint32_t id);

    // --- sent on demand ---
    void sendException(std::uint32_t code, std::uint32_t sendId, std::uint32_t index = 0);
    // A frame of the given message kind with this payload (see sim_wire.h).
    void sendRaw(std::uint32_t type, const std::vector<std::uint8_t>& payload);
    // Bytes as they stand, framing included.
    void sendRawBytes(const std::vector<std::uint8_t>& bytes);

    // --- what happened ---
    State state() const;
    nlohmann::json stateJson() const;
    std::optional<ObjectState> object(std::uint32_t id) const;
    std::optional<ObjectState> objectByTail(const std::string& tailNumber) const;
    std::vector<CallRecord> calls() const;
    std::uint64_t callCount(const std::string& kind) const;  // kept beyond the log limit
    void clearCalls();
    // The tracks of the client's AI aircraft, removed ones included.
    std::vector<Track> tracks() const;
    // Draws the tracks as a PNG map (ground and air in two colours, a scale,
    // the title); false when the file cannot be written.
    bool writeTrackPicture(const std::filesystem::path& file, const std::string& title) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

}  // namespace vsim
