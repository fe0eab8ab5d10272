/*
 * Builds the input of traffic tests at three stages: the text line, the finished record, and a
 * reader that makes records from lines. ReaderFeed passes a line straight to processDatagram, and
 * taken() then empties the shared traffic queue under its mutex, so a test feeds first and takes
 * afterwards.
 */
#include "support/traffic_builders.h"

#include <mutex>

#include "traffic/traffic_queue.h"
#include "traffic/traffic_reader.h"

TrafficLine::TrafficLine() : fields(rtfeed::kFieldCount, "x") {
    // A field without an example value (null) keeps its "x".
    for (std::size_t i = 0; i < rtfeed::kFieldCount; ++i)
        if (const char* example = rtfeed::gf_exampleValue(i)) fields[i] = example;
}

TrafficLine::TrafficLine(std::initializer_list<std::pair<rtfeed::TrafficField, std::string>> values) : TrafficLine() {
    for (const auto& [field, value] : values) set(field, value);
}

TrafficLine& TrafficLine::set(rtfeed::TrafficField field, std::string value) {
    fields.at(field) = std::move(value);
    return *this;
}

TrafficLine& TrafficLine::onGround() {
    set(rtfeed::kAltitude, "0");
    return set(rtfeed::kGroundSpeed, "12");
}

std::string TrafficLine::text() const { return text(fields.size()); }

// A count above the number of fields gives the whole line, a count of 0 an empty one.
std::string TrafficLine::text(std::size_t count) const {
    std::string line;
    for (std::size_t i = 0; i < count && i < fields.size(); ++i) {
        if (i) line += ',';
        line += fields[i];
    }
    return line;
}

TrafficRecord gf_exampleRecord(std::uint32_t hexid, double timestamp, int32_t dueTick) {
    TrafficRecord r;
    r.hexid = hexid;
    r.timestamp = timestamp;
    r.callsign = "DLH4AB";
    r.type = "B738";
    r.reg = "D-ABCD";
    r.route = {"FRA", "JFK"};
    Waypoint& wp = r.waypoint;
    wp.lat = 50.1;
    wp.lon = 8.6;
    wp.altitude = 35000;
    wp.groundSpeed = 450;
    wp.track = 270;
    wp.trueAirspeed = 460;
    // The heading is in radians while the track above stays in degrees: 271 degrees become about
    // 4.73.
    wp.trueHeading = 271.0 * 3.14159265358979323846 / 180.0;  // from the ADS-B message type
    wp.adsbHeading = true;
    wp.airborne = true;
    wp.dueTick = dueTick;
    return r;
}

TrafficRecord gf_exampleGroundRecord(std::uint32_t hexid, double timestamp, int32_t dueTick) {
    TrafficRecord r = gf_exampleRecord(hexid, timestamp, dueTick);
    r.waypoint.altitude = 0;
    r.waypoint.groundSpeed = 12;
    r.waypoint.airborne = false;
    return r;
}

ReaderFeed::ReaderFeed() : traffic(std::make_unique<TrafficReader>()) { traffic->setReferencePosition({50.0, 8.6}); }

// Defined here because unique_ptr needs the complete TrafficReader to delete it, and the header
// only declares that class.
ReaderFeed::~ReaderFeed() = default;

void ReaderFeed::feed(const std::string& line) {
    // The copy has to come first: the reader's text views this member, which outlives the caller's
    // string.
    datagram = line;
    traffic->text = datagram;
    traffic->processDatagram();
}

std::vector<TrafficRecord> ReaderFeed::taken() {
    std::lock_guard<std::mutex> lock(g_trafficQueueMutex);
    std::vector<TrafficRecord> out(g_trafficQueue.begin(), g_trafficQueue.end());
    g_trafficQueue.clear();
    return out;
}
