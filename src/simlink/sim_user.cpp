// The user aircraft: the main-loop requests, the answers on the link thread
// (position with the teleport rule, title, model and wing span, on-ground
// state, simulator time) and the SimConnect error counter.
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

#include <fmt/format.h>

#include "foundation/exceptions.h"
#include "foundation/geometry.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_internal.h"
#include "simlink/sim_link_state.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_user_data.h"
#include "aircraft/dbase_queries.h"
#include "status/messages.h"

UserAircraftData g_userAircraft;
// Guarded by g_simConnectMutex: the link thread stores each position answer here, and other
// threads get copies made under the lock.
UserAircraftData g_userAircraftSim;
LatLon g_previousUserPosition;
std::atomic<std::uint32_t> g_userObjectId{2};
std::atomic<bool> g_userOnGround{false};
// Stays false until an on-ground answer has been accepted, so that a false g_userOnGround can be
// told from one not yet received.
std::atomic<bool> g_userOnGroundKnown{false};
std::atomic<bool> g_newSecond{false};
std::atomic<std::int64_t> g_simTimeUtc{0};
std::string g_userTitle;
std::string g_lastUserStand;
std::vector<std::uint32_t> g_addedObjectIds;
std::atomic<int> g_simConnectErrors{0};
std::atomic<bool> g_simConnectFailed{false};

namespace {

// Null until gf_setLinkStandCalls has run; until then the stand name is empty and the update does
// nothing.
std::atomic<std::string (*)(const LatLon&)> s_nearestStandName{nullptr};
std::atomic<void (*)()> s_updateReservedStand{nullptr};

// NaN marks a span not determined yet; gf_userHalfSpan answers with the largest half span in its
// place.
constexpr double kNoSpan = std::numeric_limits<double>::quiet_NaN();
// Written on the link thread, read by the collision checks of the main loop.
std::atomic<double> lf_userHalfSpan{kNoSpan};

constexpr std::size_t kTitleLength = 48;
constexpr double kTeleportNm = 10.0;

// The first `length` bytes of a UTF-8 text, not cutting a character in two.
std::string lf_cutUtf8(const std::string& text, std::size_t length)
{
    if (text.size() <= length) return text;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    // The cut has moved back past continuation bytes and so falls before the first byte of a
    // character. With a two-byte character in bytes 47 and 48, a length of 48 becomes 47 and the
    // whole character is left out.
    return text.substr(0, length);
}

// Finds the half wing span from the model text, or failing that from the start of the title, and
// stores it for the collision checks. Both arguments are copies because a model deduced from the
// title replaces them, and the category is then looked up for the replacement.
void lf_modelSpan(std::string model, std::string line)
{
    if (model.find("camerapod") != std::string::npos || model.find("Crew Vessel") != std::string::npos) {
        lf_showWingSpanKnown(true);
        lf_userHalfSpan = gf_halfWingspanNm("E190");
        return;
    }
    const double maxSpan = g_maxHalfWingspan;
    // A text of five or more characters is not looked up. It takes the largest span, which counts
    // as unknown and leads to the title check below.
    double span = model.size() < 5 ? gf_halfWingspanNm(model) : maxSpan;
    lf_userHalfSpan = span;
    bool known = span != maxSpan;
    if (!known) {
        static constexpr const char* kAerosoft[] = {"Aerosoft A319", "Aerosoft A320", "Aerosoft A321"};
        for (const char* prefix : kAerosoft) {
            // A search limited to position 0 is a starts-with test. It can match only if the title
            // answer was handled before the model answer.
            if (g_userTitle.rfind(prefix, 0) != 0) continue;
            // The nine characters skipped are the first word of the prefix and its space, which
            // leaves the four-character model for the lookup.
            model = std::string(prefix + 9);
            line = "SimConnect: User aircraft model deduced from title: " + model;
            span = gf_halfWingspanNm(model);
            known = span != 0.0;
            lf_userHalfSpan = known ? span : maxSpan;
            break;
        }
    }
    if (known) {
        lf_showWingSpanKnown(true);
        // The span is in nautical miles, so 0.01 is logged as 18.5 meter.
        line += fmt::format(", half wing span: {:.1F} meter", lf_userHalfSpan.load() * 1852.0);
    } else {
        lf_showWingSpanKnown(false);
        gf_showMessage("User aircraft wing span unknown, max is taken instead, please report in my Forum!", true);
    }
    line += fmt::format(", category: {}", gf_categoryName(gf_modelCategory(model)));
    gf_logIndented(line);
}

// Runs at each position answer but touches the window only when the stand name changes; leaving a
// stand clears the text once.
void lf_showUserStand(const LatLon& position)
{
    const std::string stand = lf_nearestStandName(position);
    if (!stand.empty() && stand != g_lastUserStand)
        lf_showUserStandName(stand);
    else if (stand.empty() && !g_lastUserStand.empty())
        lf_showUserStandName("");
    g_lastUserStand = stand;
}

} // namespace

void gf_setLinkStandCalls(const LinkStandCalls& calls)
{
    s_nearestStandName = calls.nearestStandName;
    s_updateReservedStand = calls.updateReservedStand;
}

std::string lf_nearestStandName(const LatLon& position)
{
    // Loaded once, so that the pointer tested is also the pointer called.
    const auto nearest = s_nearestStandName.load();
    return nearest != nullptr ? nearest(position) : std::string();
}

void lf_updateReservedStand()
{
    if (const auto update = s_updateReservedStand.load()) update();
}

double gf_userHalfSpan()
{
    const double span = lf_userHalfSpan.load();
    return std::isnan(span) ? g_maxHalfWingspan : span;
}

std::optional<std::int64_t> gf_simTimeFromZulu(std::int64_t year, std::int64_t dayOfYear, std::int64_t secondsOfDay)
{
    // The upper limits are inclusive: day 366 of a 365-day year gives 1 January of the next year,
    // and second 86400 gives the next midnight.
    if (year < 1970 || year > 9999 || dayOfYear < 1 || dayOfYear > 366 || secondsOfDay < 0 || secondsOfDay > 86400)
        return std::nullopt;
    using namespace std::chrono;
    const sys_days newYear{std::chrono::year{static_cast<int>(year)} / January / 1};
    // The count is in days since 1970 and dayOfYear starts at 1. Year 1970, day 2, second 3600
    // gives 0 + 86400 + 3600 = 90000.
    return newYear.time_since_epoch().count() * 86400LL + (dayOfYear - 1) * 86400 + secondsOfDay;
}

void lf_onUserTitle(const std::string& text)
{
    if (text.empty()) {
        gf_log("! title of your ac is empty?");
        return;
    }
    const std::string title = lf_cutUtf8(text, kTitleLength);
    // The shortened title is compared, because that is what g_userTitle holds; comparing the full
    // text would report a long title as new at each answer.
    if (title == g_userTitle) return;
    lf_showUserAircraftTitle(title);
    g_userTitle = title;
    gf_logIndented("SimConnect: User aircraft title: " + title);
}

void lf_onUserModel(const std::string& model)
{
    // An empty or odd user model only costs the user's wing span: the error is
    // shown, the largest half span serves, and the link goes on dispatching.
    const auto fallBack = [](const vtl::UserErrorException& e) {
        gf_showError(e.what());
        lf_showWingSpanKnown(false);
        lf_userHalfSpan = g_maxHalfWingspan;
    };
    if (model.empty()) {
        // The exception object only carries its number and text to fallBack; it is not thrown.
        fallBack(vtl::UserErrorException(71, "atc_model= in [General] section of your aircraft.cfg is empty or missing"));
        return;
    }
    try {
        gf_logIndented(fmt::format("model raw: {} ", model));
        lf_modelSpan(model, "SimConnect: User aircraft model: " + model);
    } catch (const std::exception&) {
        fallBack(vtl::UserErrorException(73, "It looks like you have not selected an aircraft as user vehicle"));
    }
}

void lf_onUserOnGround(bool onGround)
{
    // Until a real position has arrived the on-ground answer is ignored and stays unknown, but
    // g_newSecond is still set below.
    if (!gf_isNullPosition(g_userAircraftSim.lat, g_userAircraftSim.lon)) {
        // The value is stored before the known flag, so a reader that sees the flag set also finds
        // a received value.
        g_userOnGround = onGround;
        g_userOnGroundKnown = true;
    }
    g_newSecond = true;
}

void lf_onUserAircraft(const UserAircraftData& received, std::uint32_t objectId)
{
    UserAircraftData data = received;
    if (data.altitude < 0.0) data.altitude = 0.0;
    {
        // The lock covers only the copy; the stand lookup and the exit request below run without
        // it.
        std::lock_guard lock(g_simConnectMutex);
        g_userAircraftSim = data;
    }
    const LatLon position{data.lat, data.lon};
    // The distance is measured between two successive answers, so a long flight does not add up to
    // a teleport. With no previous position the first answer is accepted from anywhere.
    if (!gf_isNullPosition(g_previousUserPosition.lat, g_previousUserPosition.lon) &&
        gf_distanceNm(g_previousUserPosition, position) > kTeleportNm) {
        gf_log("Teleport");
        lf_requestExit(EXIT_RESTART, 30);
    }
    g_previousUserPosition = position;
    lf_showUserStand(position);
    if (lf_rtProfessional()) {
        // Date fields out of range leave the last simulator time in place.
        if (auto seconds = gf_simTimeFromZulu(data.zuluYear, data.zuluDayOfYear, data.zuluTime))
            g_simTimeUtc = *seconds;
    }
    g_userObjectId = objectId;
}

// Asks for a new position but returns the record stored by an earlier answer, since the new one
// arrives later on the link thread. Before the first answer the record is in its start state. Once
// g_simConnectFailed is set no further request goes out.
UserAircraftData gf_requestUserPosition()
{
    std::lock_guard lock(g_simConnectMutex);
    if (!g_simConnectFailed &&
        FAILED(SimConnect_RequestDataOnSimObject(g_hSimConnect, kReqUserAircraft, kDefUserAircraft,
                                                 SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE))) {
        gf_logError("SimConnect request user ac position fails");
        gf_countSimConnectError();
    }
    return g_userAircraftSim;
}

// The title is requested first because the model handler may need it to deduce the model. A failed
// title request does not hold back the model request.
void gf_requestUserTitleAndModel()
{
    std::lock_guard lock(g_simConnectMutex);
    if (FAILED(SimConnect_RequestDataOnSimObject(g_hSimConnect, kReqUserTitle, kDefUserTitle, SIMCONNECT_OBJECT_ID_USER,
                                                 SIMCONNECT_PERIOD_ONCE))) {
        gf_logError("SimConnect request user ac title fails");
        gf_countSimConnectError();
    }
    if (FAILED(SimConnect_RequestDataOnSimObject(g_hSimConnect, kReqUserModel, kDefUserModel, SIMCONNECT_OBJECT_ID_USER,
                                                 SIMCONNECT_PERIOD_ONCE))) {
        gf_logError("SimConnect reques user ac model fails");
        gf_countSimConnectError();
    }
}

// Counts all errors since the last reset, not just successive ones. The first two are only
// counted; the third and each later one shows a message, sets the failed mark and requests a
// restart. The request functions here call it with g_simConnectMutex held, so it must not take
// that mutex.
int gf_countSimConnectError()
{
    const int count = ++g_simConnectErrors;
    if (count < 3) return count;
    gf_showMessage(fmt::format("SimConnect request error {}, see Log.txt", count), true);
    g_simConnectFailed = true;
    lf_requestExit(EXIT_RESTART, 10);
    return count;
}

UserAircraftData gf_lastUserAircraftSim()
{
    std::lock_guard lock(g_simConnectMutex);
    return g_userAircraftSim;
}

// Puts the user aircraft state back to its start values and then empties the queues.
// g_simConnectFailed is not touched here, so requests stay blocked until it is cleared elsewhere.
void gf_resetSimConnectState()
{
    {
        std::lock_guard lock(g_simConnectMutex);
        g_userAircraftSim = {};
    }
    g_userAircraft = {};
    g_previousUserPosition = {};
    g_userObjectId = 2;
    g_userOnGround = false;
    g_userOnGroundKnown = false;
    g_newSecond = false;
    g_simTimeUtc = 0;
    g_userTitle.clear();
    g_lastUserStand.clear();
    lf_userHalfSpan = kNoSpan;
    g_addedObjectIds.clear();
    g_simConnectErrors = 0;
    g_simRunning = false;
    gf_clearSimConnectQueues();
}
