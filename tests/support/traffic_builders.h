#pragma once
// Builders of what the traffic tests make again and again: a RealTraffic
// traffic line by field name, the records the reader queues from one, and a
// reader fed without a socket. The first two
// start from the example airliner of foundation/feed_format.h (in cruise near
// Frankfurt); a test sets only the fields its case is about.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/feed_format.h"
#include "records/aircraft_records.h"

class TrafficReader;

// A traffic line of rtfeed::kFieldCount fields: every named field its example
// value, the fields the reader does not read "x".
class TrafficLine {
public:
    TrafficLine();
    TrafficLine(std::initializer_list<std::pair<rtfeed::TrafficField, std::string>> fields);

    TrafficLine& set(rtfeed::TrafficField field, std::string value);
    // Taxiing: altitude 0, 12 kt.
    TrafficLine& onGround();
    const std::string& operator[](rtfeed::TrafficField field) const { return fields[field]; }

    // The datagram: the fields joined by commas.
    std::string text() const;
    // The first `count` fields only (a short line).
    std::string text(std::size_t count) const;

private:
    std::vector<std::string> fields;
};

// The record the reader queues from the example line (hexid, time stamp and
// the due tick given): airborne at 35000 ft, 450 kt, track 270, 460 kt true
// airspeed, true heading 271 from ADS-B, "DLH4AB" B738 "D-ABCD" from FRA to JFK.
TrafficRecord gf_exampleRecord(std::uint32_t hexid = 4921773, double timestamp = 1718000000.5, int32_t dueTick = 3000);
// The same aircraft taxiing: altitude 0, 12 kt, on the ground.
TrafficRecord gf_exampleGroundRecord(std::uint32_t hexid = 4921773, double timestamp = 1718000000.5,
                                     int32_t dueTick = 3000);

// A traffic reader without a socket: each datagram is handed to it as its UDP
// receive would, and the records it queued are taken from the traffic queue.
// Its reference position is near Frankfurt (50.0, 8.6).
class ReaderFeed {
public:
    ReaderFeed();
    ~ReaderFeed();
    ReaderFeed(const ReaderFeed&) = delete;
    ReaderFeed& operator=(const ReaderFeed&) = delete;

    void feed(const std::string& datagram);
    // The queued records in their order; the queue is left empty.
    std::vector<TrafficRecord> taken();
    TrafficReader& reader() { return *traffic; }

private:
    std::unique_ptr<TrafficReader> traffic;
    std::string datagram;  // the reader's view of the current datagram points into it
};
