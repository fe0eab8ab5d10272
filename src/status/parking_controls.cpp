/*
 * Greys out the static parking controls while a fill or renewal runs and enables them afterwards,
 * with g_staticRenewalBusy marking the run. Both calls walk one shared list, so a control added
 * there is covered by both.
 */
#include "status/parking_controls.h"

#include <array>

#include "foundation/options.h"
#include "foundation/parameter.h"
#include "status/main_window.h"
#include "status/messages.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

std::atomic<bool> g_staticRenewalBusy{false};
std::atomic<bool> g_parkingSettingsChanged{false};

namespace {

// The nine controls of static parking, in the order they are greyed out.
const std::array<ParameterControl*, 9>& lf_parkingControls()
{
    static const std::array<ParameterControl*, 9> controls = {
        &parking_percentage, &INITIAL_LOAD_ONLY, &PARK_FAKE, &PARK_SOFT,       &CUSTOM_MAX_PARK,
        &MAX_FIT_FL,         &WEEK,              &g_flushStaticButton, &g_reReadButton,
    };
    return controls;
}

}  // namespace

void gf_disableParkingControls()
{
    g_staticRenewalBusy.exchange(true);
    for (ParameterControl* control : lf_parkingControls()) control->enable(false);
    gf_clearMessage();
    gf_repaint(kOptionsBand);
}

void gf_enableParkingControls()
{
    g_staticRenewalBusy.exchange(false);
    g_mainWindow.renewalCountdown = 19;
    gf_repaint(kOptionsBand);
    for (ParameterControl* control : lf_parkingControls()) {
        // The enabling of this button depends on the destination, so it is left to
        // gf_enableReRead.
        if (control == &g_reReadButton)
            gf_enableReRead();
        else
            control->enable(true);
    }
    gf_clearMessage();
    gf_repaint(kOptionsBand);
}

void gf_enableReRead()
{
    // With a destination set the button keeps its present state; it is not disabled here.
    if (DESTINATION.getValue().empty()) g_reReadButton.enable(true);
}
