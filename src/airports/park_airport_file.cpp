// Loading the park airport's file (see park_airport_file.h).
#include "airports/park_airport_file.h"

#include <atomic>
#include <cmath>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/airport_file.h"
#include "airports/airport_lookup.h"
#include "airports/airport_paths.h"
#include "airports/learned_file.h"
#include "airports/stand_choice.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/xml.h"
#include "records/traffic_filter.h"
#include "status/main_window.h"
#include "status/parking_controls.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

namespace fs = std::filesystem;

// Loads the park airport's file into the shared stand list and airport state, lays the learned
// file over it, then numbers and links the stands and publishes the result. gf_readApf wraps
// lf_readApf and returns a failure text, empty on success. The order matters: the learned file can
// add or replace stands, so numbering, linking and the snapshot come after it. The code works on
// globals such as g_stands and g_parkAirport, so g_parkAirport must be set before the call.
AirportFileInfo g_parkAirportFileInfo;
std::int32_t g_rtTrafficWeek = 0;

std::string gf_qualityText(const QualityFactors& qf)
{
    // Negative factors stand for missing ones. Real 60 gives "60", real 30 with soft 80 gives
    // "30/80", and two negatives give blanks.
    if (qf.real < 0 && qf.soft < 0) return "  ";
    if (qf.real < 45) return fmt::format("{:2}/{:2}", qf.real, qf.soft);
    return fmt::format("{:2}", qf.real);
}

// Needs the stand numbers assigned, since a stand recognises itself by number. It appends to
// adjacent without clearing it, so a second run over the same stands would double the links. Each
// pair is met from both sides, which makes the links mutual.
void lf_linkNeighbourStands()
{
    // Slightly less than the nautical miles of a degree of latitude: two stands
    // this far apart north-south are at least this far apart.
    constexpr double kNmPerDegreeLatitude = 59.9;
    for (Stand& a : g_stands) {
        for (const Stand& b : g_stands) {
            if (a.number == b.number) continue;
            // A cheap rejection that spares the full distance: a gap of 0.001 degrees gives 1.1 *
            // 0.001 * 59.9, about 0.066 nm, which already exceeds two radii of 0.02 nm.
            if (1.1 * std::fabs(a.lat - b.lat) * kNmPerDegreeLatitude >= a.radius + b.radius) continue;
            // The circles must overlap by a margin: with radii summing to 0.05 nm, a distance of
            // 0.045 links (0.0495) and 0.046 does not (0.0506).
            if (a.radius + b.radius > 1.1 * gf_distanceNm({a.lat, a.lon}, {b.lat, b.lon})) a.adjacent.push_back(b.number);
        }
        a.adjacent.shrink_to_fit();
    }
}

namespace {

std::atomic<ParkElevationSink> s_parkElevationSink{nullptr};

// The park airport's elevation becomes the traffic filter's: the ground/air
// threshold of the feed's lines near the airport.
void lf_publishParkElevation()
{
    // The pointer is loaded once, so the null test and the call see the same sink even if it is
    // replaced meanwhile.
    if (const ParkElevationSink sink = s_parkElevationSink.load()) sink(g_parkAirport.alt);
    ParkAirportFilter filter = gf_parkAirportFilter();
    // A filter set for another airport keeps its own elevation.
    if (filter.code == g_parkAirport.code) {
        filter.elevation = g_parkAirport.alt;
        gf_setParkAirportFilter(filter);
    }
}

void lf_showParkingBand(const AirportFileInfo& info, const QualityFactors& qf)
{
    gf_setStatusText(&MainWindow::airportFileSource, info.publisher, kParkingBand);
    g_mainWindow.handmadeFile = g_handmadeAirport;
    g_mainWindow.rtTrafficWeek = g_rtTrafficWeek;
    gf_logIndented(fmt::format("{:24}: {}", "publisher", info.publisher));
    gf_logIndented(fmt::format("{:24}: {} ft", "altitude", info.altitude));
    gf_logIndented(fmt::format("{:24}: {}", "num_parkpos", g_stands.size()));
    gf_logIndented(fmt::format("{:24}: {}", "quality factor", gf_qualityText(qf)));
    gf_logIndented(fmt::format("{:24}: {}", "RT traffic week", g_rtTrafficWeek));
    gf_setStatusText(&MainWindow::qualityText, gf_qualityText(qf), kParkingBand);
}

std::string lf_readApf(const std::string& source, AirportFileInfo& info, QualityFactors& qf)
{
    if (g_parkAirport.code.empty()) return "gf_readApf, no park airport set";
    fs::path local = gf_sourcePath(source);
    if (!gf_isLocalSource(source)) {
        std::string failure = lf_downloadAirportFile(source, g_parkAirportCopyPath);
        if (!failure.empty()) return failure;
        local = g_parkAirportCopyPath;
    }
    // Cleared before parsing, so a file that fails to load does not leave the previous airport's
    // handmade flag standing.
    g_handmadeAirport = false;
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_file(local.c_str());
    if (!result) return fmt::format("{} could not be loaded: {}", source, result.description());
    if (!gf_checkMeta(doc)) return fmt::format("{} but refused to load, copyright problem", source);

    g_rtTrafficWeek = lf_readIntParameter(doc, "RT_traffic_week").value_or(0);
    info.publisher = lf_readStringParameter(doc, "publisher").value_or("");
    const std::optional<int> altitude = lf_readIntParameter(doc, "altitude");
    // The altitude is the one parameter that is required here; the others fall back to a default.
    if (!altitude) throw vtl::UserErrorException(65, "Parameter altitude not found");
    info.altitude = *altitude;
    g_parkAirport.alt = *altitude;
    info.airportName = lf_readStringParameter(doc, "airport_name").value_or("");

    lf_readParkPositions(doc);
    qf = {lf_readIntParameter(doc, "Qf_real").value_or(-1), lf_readIntParameter(doc, "Qf_soft").value_or(-1)};

    // The path depends on the publisher, which therefore has to be read first.
    info.learnedPath = lf_learnedFilePath(source, info.publisher);
    if (!fs::exists(info.learnedPath)) {
        parking_percentage.value = 30;
        parking_percentage.enable(false);
        parking_percentage.showValue();
        gf_logIndented(fmt::format("{:24}: {}%", parking_percentage.name, 30));
    } else {
        lf_readLearned(info.learnedPath, info, g_stands, g_handmadeAirport);
        // The factors read from the archived file are replaced, because the learned file may have
        // changed the stands.
        qf = lf_QualityFactor();
        if (g_handmadeAirport) gf_log("A handmade airport file overruled the archived file!");
    }
    g_mainWindow.standCount = static_cast<std::int32_t>(g_stands.size());
    gf_repaint(kParkingBand);

    std::int32_t number = 1;
    // Numbers run from 1 in list order over the final list, including manual or handmade stands.
    for (Stand& stand : g_stands) stand.number = number++;
    lf_linkNeighbourStands();
    // The simulator link's thread finds the user's stand among these from now on.
    gf_publishStandSnapshot();

    gf_log(fmt::format("Airport file read from \"{}\" for {}",
                       g_handmadeAirport ? info.learnedPath.string() : source, info.airportName));
    lf_showParkingBand(info, qf);

    g_staticParkingActive.exchange(true);
    g_flushStaticButton.enable(true);
    g_parkingSettingsChanged = false;
    lf_publishParkElevation();
    gf_repaint(kParkingBand);
    // An empty list is reported only after everything has been published, so this text does not
    // mean the load was abandoned.
    return g_stands.empty() ? "no stands found" : "";
}

} // namespace

void gf_setParkElevationSink(ParkElevationSink sink) { s_parkElevationSink = sink; }

std::string gf_readApf(const std::string& source, AirportFileInfo& info, QualityFactors& qf)
{
    try {
        return lf_readApf(source, info, qf);
    } catch (const vtl::UserErrorException&) {
        // Passed on to the caller, whereas the handler below turns an exception into the returned
        // text.
        throw;
    } catch (const std::exception& e) {
        return fmt::format("exception in readApf: {}", e.what());
    }
}
