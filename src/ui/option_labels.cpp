// The labels beside the option controls, painted with the status window (GUI
// thread). Some labels turn yellow or grey with their option's state.
#include "ui/option_labels.h"

#include <fmt/format.h>

#include "airports/airport_scan.h"
#include "foundation/options.h"
#include "platform/window_shell.h"
#include "records/traffic_filter.h"
#include "status/main_window.h"
#include "ui/option_controls.h"
#include "ui/paint_internal.h"
#include "status/window_layout.h"

namespace {

// Goes into the offline learning text below as it stands, so a change here also changes what the
// window shows.
constexpr const char* kOfflineLearningFolder = "TBLO";

// Black, or `other` when the condition holds.
shell::Rgb lf_blackOr(bool condition, shell::Rgb other) { return condition ? other : colour::black; }

// Black while the control is enabled (or does not exist), grey otherwise.
shell::Rgb lf_enabledColour(const ParameterControl& control)
{
    // A missing window counts as enabled, and the null test comes first because isEnabled is
    // called through that same pointer.
    const bool enabled = control.hwnd == nullptr || control.hwnd->isEnabled(control.controlId);
    return enabled ? colour::black : colour::grey;
}

// One entry of the label tables below. It holds no y, since paintOptionLabels takes that from the
// control in rowOf, and a label therefore moves with its control's row.
struct Label {
    const char* text;
    int x;
    // Must not be null: the loops that draw the tables dereference it without a test. Several
    // labels may share one control, as the four texts on the row of LATERAL_RANGE do.
    const ParameterControl* rowOf;
    // Worked out when the table is built, not when the label is drawn.
    shell::Rgb colour;
};

}  // namespace

// The tables are ordinary locals and must not become static: their colours come from the options'
// current values, so they have to be built anew on each call. They are split where a text has to
// be formatted at run time.
void paintOptionLabels(shell::Canvas& canvas)
{
    const shell::Rect& clip = kOptionsBand;
    const shell::Rgb black = colour::black;
    const shell::Rgb yellow = colour::yellow;
    const shell::Rgb grey = colour::grey;
    // Takes a std::string so that the literals of the tables and the results of fmt::format go
    // through the same call. The row's y comes from the control, and drawing stays inside the
    // options band.
    auto out = [&](const std::string& text, int x, const ParameterControl& rowOf, shell::Rgb c) {
        lf_textOut(canvas, x, rowOf.y, text, c, clip);
    };
    // Yellow marks an option that is switched on, except for "GUID changes", where the condition
    // is negated and yellow means switched off.
    const Label before[] = {
        {"Aerowinx", 672, &AEROWINX, lf_blackOr(AEROWINX.load(), yellow)},
        {"Log", 672, &LOG, black},
        {"Stay on top", 768, &ALWAYS_ON_TOP, lf_blackOr(ALWAYS_ON_TOP.load(), yellow)},
        {"Learn Soft", 768, &LEARN_SOFT, black},
        {"Nav lights", 672, &NAV_LIGHTS_WHILE_PARKED, black},
        {"GUID changes", 768, &GUID_CHANGES, lf_blackOr(!GUID_CHANGES.load(), yellow)},
        {"Install path:", 5, &ALL_INSTALL_PATH, black},
        {"Scan for liveries", 25, &SCAN_LIVERIES, lf_blackOr(SCAN_LIVERIES.load(), yellow)},
        {"Automatic", 237, &LIG_AUTOMATIC, black},
        {"Prioritize", 450, &LIG_PRIORITIZE, black},
        {"Stub", 556, &SUPPRESS_STUB, black},
        {"Scan for addon airports", 25, &SCAN_AIRPORTS, lf_blackOr(SCAN_AIRPORTS.load(), yellow)},
        {"Automatic", 237, &AFG_AUTOMATIC, black},
    };
    for (const Label& l : before) out(l.text, l.x, *l.rowOf, l.colour);

    // The count is read once, so the number and the plural ending agree: 1 gives "1 airport in
    // TBLO folder", 3 gives "3 airports in TBLO folder". At zero nothing is drawn and the space to
    // the right of "Automatic" stays empty.
    if (const int count = g_offlineLearningCount.load(); count > 0)
        out(fmt::format("{} airport{} in {} folder", count, count == 1 ? "" : "s", kOfflineLearningFolder), 323,
            SCAN_AIRPORTS, yellow);

    // One read serves both "ah:" and "ft", so the two labels around the height field cannot differ
    // in colour within a paint.
    const bool autoRange = AUTO_RANGE.load();
    // Kept for the whole paint, because the "Airport parking" text and the countdown further down
    // must agree on whether a renewal is running.
    const bool renewalBusy = g_staticRenewalBusy;
    const Label middle[] = {
        {"Max aircraft matching depth", 5, &MATCHING_DEPTH, black},
        {"Optional:", 253, &LIGHT_AIRCRAFT, black},
        {"Light aircraft", 343, &LIGHT_AIRCRAFT, lf_enabledColour(LIGHT_AIRCRAFT)},
        {"Helicopters", 450, &HELICOPTERS, lf_enabledColour(HELICOPTERS)},
        {"FighterJets", 556, &HIGH_PERF_AIRCRAFT, lf_enabledColour(HIGH_PERF_AIRCRAFT)},
        {"Traffic injection", 5, &LATERAL_RANGE, black},
        {"radius:", 167, &LATERAL_RANGE, black},
        {"nm,  or", 260, &LATERAL_RANGE, black},
        {"auto range", 343, &AUTO_RANGE, black},
        {"ah:", 430, &AUTO_RANGE_ABOVE_HEIGHT, autoRange ? black : grey},
        {"ft", 510, &AUTO_RANGE_ABOVE_HEIGHT, autoRange ? black : grey},
        {"Callsigns", 5, &BLOCK_CALLSIGN, black},
        {"block:", 172, &BLOCK_CALLSIGN, black},
        {"Collision avoidance", 5, &COLLISION_USER_GND, black},
        {"User ground", 237, &COLLISION_USER_GND, black},
        {"User air", 343, &COLLISION_USER_AIR, black},
        {"Live X parked", 450, &COLLISION_LIVE_PARKED_GND, black},
    };
    for (const Label& l : middle) out(l.text, l.x, *l.rowOf, l.colour);

    // The ending is part of the text, so this label cannot stand in a table of fixed strings.
    out(fmt::format("Airport parking{}", renewalBusy ? " active" : ""), 5, CUSTOM_MAX_PARK,
        renewalBusy ? yellow : black);
    // For the two maximum values the comparison is with the option's own default: grey means
    // unchanged, yellow means that another value is set. "Straight push backs only" differs, being
    // black when on and grey when off.
    const Label after[] = {
        {"generic max park:", 217, &CUSTOM_MAX_PARK,
         CUSTOM_MAX_PARK.load() == CUSTOM_MAX_PARK.defaultValue ? grey : yellow},
        {"max live:", 536, &MAX_LIVE, MAX_LIVE.load() == MAX_LIVE.defaultValue ? grey : yellow},
        {"Straight push backs only", 672, &STRAIGHT_PBS_ONLY, STRAIGHT_PBS_ONLY.load() ? black : grey},
        {"destination:", 139, &DESTINATION, black},
        {"range:", 303, &AIRPORT_RANGE, black},
        {"nm", 393, &AIRPORT_RANGE, black},
        {"height above gnd:", 440, &AIRPORT_HEIGHT, black},
        {"ft", 621, &AIRPORT_HEIGHT, black},
    };
    for (const Label& l : after) out(l.text, l.x, *l.rowOf, l.colour);

    // Copied first, so that the value tested is also the value printed.
    const int countdown = g_mainWindow.renewalCountdown;
    // Shown only for 1 to 19 minutes: 19 gives "(next in 19 min)", while 20 and 0 draw nothing.
    // The argument true selects the lf_textOut overload that takes an enabled flag, which draws in
    // black.
    if (g_staticParkingActive && !renewalBusy && !INITIAL_LOAD_ONLY.load() && countdown > 0 && countdown < 20)
        lf_textOut(canvas, 5, AIRPORT_RANGE.y, fmt::format("(next in {} min)", countdown), true, clip);

    const Label last[] = {
        {"Fake", 25, &PARK_FAKE, black},
        {"Week", 91, &WEEK, black},
        {"Soft", 171, &PARK_SOFT, black},
        {"wanted: ", 264, &parking_percentage, black},
        {"%", 363, &parking_percentage, black},
        {"ILO", 450, &INITIAL_LOAD_ONLY, lf_blackOr(INITIAL_LOAD_ONLY.load(), yellow)},
        {"Max fit:", 506, &MAX_FIT_FL, black},
    };
    for (const Label& l : last) out(l.text, l.x, *l.rowOf, l.colour);
}
