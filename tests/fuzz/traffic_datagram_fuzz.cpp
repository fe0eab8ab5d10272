// libFuzzer target: one traffic datagram through the Traffic Reader's split,
// field checks and queueing, with every filter open so that the whole line is
// read. Whatever the bytes, a queued record holds finite numbers and a
// position on the globe.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "foundation/options.h"
#include "fuzz_support.h"
#include "records/traffic_filter.h"
#include "traffic/traffic_queue.h"
#include "traffic/traffic_reader.h"

namespace {

TrafficReader& lf_reader()
{
    static TrafficReader* reader = [] {
        auto* r = new TrafficReader();
        r->setReferencePosition(LatLon{50.0379, 8.5622});
        r->setParkElevation(364.0);
        r->collectHeard = true;
        g_rangeNm = 20000.0;
        gf_setParkAirportFilter(ParkAirportFilter{"EDDF", "FRA", 50.0379, 8.5622, 364.0});
        gf_setAcceptTraffic(true);
        return r;
    }();
    return *reader;
}

bool lf_finite(const Waypoint& wp)
{
    return std::isfinite(wp.lat) && std::isfinite(wp.lon) && std::isfinite(wp.altitude) &&
           std::isfinite(wp.groundSpeed) && std::isfinite(wp.track) && std::isfinite(wp.verticalSpeed) &&
           std::isfinite(wp.trueAirspeed) && (!wp.roll || std::isfinite(*wp.roll)) &&
           (!wp.trueHeading || std::isfinite(*wp.trueHeading));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TrafficReader& reader = lf_reader();
    reader.text = fuzz::textOf(data, size);
    reader.processDatagram();
    std::lock_guard lock(g_trafficQueueMutex);
    for (const TrafficRecord& r : g_trafficQueue) {
        if (!lf_finite(r.waypoint)) fuzz::fail("queued record with a number that is not finite");
        if (std::fabs(r.waypoint.lat) > 90 || std::fabs(r.waypoint.lon) > 180) fuzz::fail("queued record off the globe");
        if (r.hexid <= 10000) fuzz::fail("queued record with a static aircraft's id");
    }
    g_trafficQueue.clear();
    reader.heardCallsigns.clear();
    return 0;
}
