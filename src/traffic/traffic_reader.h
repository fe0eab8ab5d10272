#pragma once
// The Traffic Reader: one RealTraffic traffic line per datagram on port
// 49005, checked field by field and queued as a TrafficRecord.

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/feed_format.h"
#include "foundation/geometry.h"
#include "records/aircraft_records.h"
#include "records/traffic_filter.h"
#include "traffic/udp_reader.h"

// The field of a traffic line that was refused (code 0: none), with the text
// of its error; the text is built only for a refusal.
struct FieldRefusal {
    int code = 0;
    std::string message;
};

class TrafficReader : public UdpReader {
public:
    // Fields a traffic line must carry (0 to 28).
    static constexpr std::size_t kFieldCount = rtfeed::kFieldCount;
    // Heard callsigns kept at most: far more than one airport's traffic over
    // a renewal period, so a damaged or hostile feed cannot grow the set.
    static constexpr std::size_t kMaxHeardCallsigns = 20000;

    TrafficReader();

    // Ignores vehicle lines, splits the datagram at commas and parses it.
    void processDatagram() override;
    void onStopped() override;
    // Checks the fields of the current line and queues its record; never throws.
    void processLine();

    // The main thread's filter values; each is set and read as a whole.
    void setReferencePosition(LatLon position);
    LatLon referencePositionNow() const;
    void setParkElevation(std::optional<double> elevationFt);
    std::optional<double> parkElevationNow() const;

    // Callsigns heard in the feed while collectHeard is set; inserted, cleared
    // and copied only under g_trafficQueueMutex.
    std::set<std::string> heardCallsigns;
    std::vector<std::string_view> fields;     // views into the current datagram
    std::atomic<bool> collectHeard{false};
    // Time stamp of the last traffic line, seconds.
    std::atomic<double> lastTimestamp{0.0};

private:
    // The filter values a line is judged by, taken at most once per line and
    // then only when the main thread has changed them (reader thread only).
    struct FilterSnapshot {
        std::uint32_t version = 0;            // filterVersion when taken
        std::uint32_t parkVersion = 0;
        LatLon reference{};
        double cosReferenceLat = 1.0;
        std::optional<double> parkElevation;
        ParkAirportFilter park;
        double cosParkLat = 1.0;
    };

    // An accepted line: its numbers, and its texts as views into the datagram
    // (copied only into the queue's slot).
    struct ParsedLine {
        Waypoint waypoint;
        double timestamp = 0.0;
        std::uint32_t hexid = 0;
        std::string_view type;
        std::string_view callsign;
        std::string_view reg;
        std::string_view departure;
        std::string_view destination;
    };
    void lf_refreshFilters();
    // Reads the fields into `line`; true when it is to be queued. A refused
    // field is noted in `refusal`.
    bool lf_parseLine(ParsedLine& line);
    void lf_noteHeard(std::string_view callsign);  // under g_trafficQueueMutex

    bool heardFullLogged = false;             // under g_trafficQueueMutex

    mutable std::mutex filterMutex;           // guards the two values below
    LatLon referencePosition{};
    std::optional<double> parkElevation;
    std::atomic<std::uint32_t> filterVersion{1};  // counts their changes, written under filterMutex
    FilterSnapshot filters;
    std::string_view heardCallsign;           // of the current line, inserted with the queueing
    FieldRefusal refusal;                     // of the current line
};
