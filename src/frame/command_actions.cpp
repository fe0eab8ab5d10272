// The command actions of the options band's check boxes and buttons.
// Threads: GUI thread, except gf_setParkedNavLights (main loop).
#include "frame/command_actions.h"

#include <fmt/format.h>

#include "foundation/options.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/option_input.h"
#include "frame/start_up.h"
#include "platform/window_shell.h"
#include "simlink/sim_queues.h"
#include "records/aircraft_records.h"
#include "records/traffic_filter.h"
#include "status/messages.h"
#include "ui/option_controls.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

namespace {

constexpr const char* kProductName = "Vantrell_P3D";

// The message when the option is on / off; an empty text clears the line.
void lf_explain(bool on, const std::string& whenOn, const std::string& whenOff)
{
    const std::string& text = on ? whenOn : whenOff;
    if (text.empty())
        gf_clearMessage();
    else
        gf_showMessage(text, false);
}

// A scan switched on: at once through a restart while the start-up lasts,
// otherwise at the next start.
void lf_scanSwitched(bool on, const char* what, const char* afterWhat, bool liveries)
{
    if (!on) {
        gf_clearMessage();
        return;
    }
    if (g_startingUp) {
        // The restarted start-up empties the livery tables before it scans.
        if (liveries) g_clearLiveryTablesRequest = true;
        gf_showMessage(fmt::format("Your {} will be scanned", what), true);
        gf_requestExit(EXIT_RESTART_IPP, 2);
        return;
    }
    gf_showMessage(fmt::format("Your {} will be scanned at the next start of {}, recommended after you have "
                               "add/removed {}",
                               what, kProductName, afterWhat),
                   false);
}

void lf_autoRangeSwitched(bool on)
{
    g_parkingSettingsChanged = true;
    LATERAL_RANGE.enable(!on);
    AUTO_RANGE_ABOVE_HEIGHT.enable(on);
    if (on) {
        g_savedLateralRange = LATERAL_RANGE.value;
        g_autoRangeRequest = true;  // the radius follows the user at the main loop's next second
        return;
    }
    // The main loop may be setting the automatic radius right now: the radius
    // the user had goes back at its next second, after that.
    g_autoRangeRequest = true;
    gf_clearMessage();
}

void lf_checkBoxAction(const CheckBoxParameter& box, bool on)
{
    if (&box == &NAV_LIGHTS_WHILE_PARKED) {
        g_navLightsRequest = true;
    } else if (&box == &AUTO_RANGE) {
        lf_autoRangeSwitched(on);
    } else if (&box == &SCAN_LIVERIES) {
        lf_scanSwitched(on, "liveries", "AI aircraft models/liveries", true);
    } else if (&box == &SCAN_AIRPORTS) {
        lf_scanSwitched(on, "airports", "airports", false);
    } else if (&box == &LIG_AUTOMATIC) {
        lf_explain(on, "", "The liveries defined by your lfolder parameters will be scanned");
    } else if (&box == &LIG_PRIORITIZE) {
        lf_explain(on, "Liveries in lower lfolders that are already available will be skipped", "");
    } else if (&box == &AFG_AUTOMATIC) {
        lf_explain(on, "", "The airports defined by your afolder parameters will be scanned");
    } else if (&box == &PARK_SOFT || &box == &PARK_FAKE || &box == &WEEK) {
        gf_requestParkingAdjustment();
    } else if (&box == &INITIAL_LOAD_ONLY) {
        lf_explain(on, "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes",
                   "");
        gf_repaint(kOptionsBand);
        if (g_staticParkingActive) g_parkingSettingsChanged = true;
    } else if (&box == &COLLISION_LIVE_PARKED_GND) {
        lf_explain(on, "", "Be aware, no collision avoidance with live aircraft vs parked static on the ground");
    } else if (&box == &COLLISION_USER_GND) {
        lf_explain(on, "", "Be aware, no collision avoidance with user aircraft on the ground");
    } else if (&box == &COLLISION_USER_AIR) {
        lf_explain(on, "", "Be aware, no collision avoidance with user aircraft in the air");
    } else if (&box == &SUPPRESS_STUB) {
        lf_explain(on, "Exclude FSLTL-liveries titles ending with _STUB from scan", "");
    } else if (&box == &ALWAYS_ON_TOP) {
        lf_explain(on, fmt::format("{}'s window will remain visible", kProductName), "");
        if (box.hwnd != nullptr) box.hwnd->setTopmost(on);
    } else if (&box == &AEROWINX) {
        lf_explain(on, fmt::format("Note: This mode is for Aerowinx Korbex users only, please re-start {}", kProductName),
                   "");
    } else if (&box == &LEARN_SOFT) {
        if (g_staticParkingActive) g_parkingSettingsChanged = true;
    } else if (&box == &GUID_CHANGES) {
        lf_explain(on, "", "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc..");
    }
    // LOG, LIGHT_AIRCRAFT, HELICOPTERS, HIGH_PERF_AIRCRAFT, STRAIGHT_PBS_ONLY: stored, read where used.
}

void lf_buttonAction(const PushButton& button)
{
    if (&button == &g_unblockButton) {
        if (BLOCK_CALLSIGN.getValue().empty())
            gf_showMessage("Nothing to block or unblock...", false);
        else
            gf_unblockCallsign();
    } else if (&button == &g_reReadButton) {
        g_reReadRequest = true;
        g_reReadButton.enable(false);
        DESTINATION.enable(false);
    } else if (&button == &g_flushStaticButton) {
        gf_showMessage("All static parked aircraft will be removed ...", false);
        g_flushStaticRequest = true;
        g_flushStaticButton.enable(false);
    }
}

}  // namespace

bool lf_onCommand(int controlId)
{
    ParameterControl* control = gf_findControl(controlId);
    if (control == nullptr || control->hwnd == nullptr) return false;
    auto* box = dynamic_cast<CheckBoxParameter*>(control);
    auto* button = dynamic_cast<PushButton*>(control);
    if (box == nullptr && button == nullptr) return false;  // an edit box
    // A push button never reports a check mark: its action always runs.
    const bool on = !control->hwnd->isChecked(controlId);
    if (box != nullptr) {
        box->hwnd->setChecked(controlId, on);
        box->store(on);  // read by the main loop meanwhile
        box->save();
        lf_checkBoxAction(*box, on);
    } else {
        lf_buttonAction(*button);
    }
    gf_repaint(kOptionsBand);
    return true;
}

void gf_setParkedNavLights(bool on)
{
    const int value = on ? 1 : 0;
    for (const ParkedAircraft& aircraft : g_parkedAircraft)
        if (aircraft.simStatus == inSim) gf_setNavLights(aircraft.objectId, value);
    for (const LiveAircraft& aircraft : g_liveAircraft)
        if (aircraft.simStatus == inSim && aircraft.state == parked) gf_setNavLights(aircraft.objectId, value);
}
