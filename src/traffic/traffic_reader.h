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
#include "traffic/udp_reader.h"

class TrafficReader : public UdpReader {
public:
    // Fields a traffic line must carry (0 to 28).
    static constexpr std::size_t kFieldCount = rtfeed::kFieldCount;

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
    void lf_parseLine();

    mutable std::mutex filterMutex;           // guards the two values below
    LatLon referencePosition{};
    std::optional<double> parkElevation;
};
