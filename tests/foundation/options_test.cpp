// The option objects right after static initialisation, and the controls
// they create in the options panel.
#include "foundation/options.h"
#include "platform/window_shell.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Options, DefaultsAndRangeBeforeAnyFileIsRead)
{
    EXPECT_EQ(g_rangeNm.load(), 40.0);
    EXPECT_EQ(g_rangeMeters.load(), 74080);
    EXPECT_EQ(LATERAL_RANGE.value, 40);
    EXPECT_EQ(MAX_LIVE.value, -1);
    EXPECT_EQ(MAX_LIVE.minValue, -1);
    EXPECT_EQ(CUSTOM_MAX_PARK.value, CUSTOM_MAX_PARK.minValue);
    EXPECT_EQ(CUSTOM_PARKING_PERCENTAGE.value, -1);
    EXPECT_EQ(PORT_NUMBER.value, "10747");
    EXPECT_EQ(MAX_FIT_FL.value, 24.0F);
    EXPECT_EQ(MAX_FIT.controlId, 0);
    EXPECT_FALSE(AEROWINX.value);
    EXPECT_TRUE(LOG.value);
    // bool and string limits are the default
    EXPECT_EQ(LOG.minValue, LOG.defaultValue);
    EXPECT_EQ(LOG.maxValue, LOG.defaultValue);
    EXPECT_EQ(PORT_NUMBER.minValue, "10747");
    EXPECT_EQ(PORT_NUMBER.maxValue, "10747");
}

TEST(Options, ControlIdsAreUniqueAndInRange)
{
    std::vector<const ParameterControl*> controls{
        &SCAN_LIVERIES, &LIG_AUTOMATIC, &LIG_PRIORITIZE, &SUPPRESS_STUB, &LOG, &ALWAYS_ON_TOP, &SCAN_AIRPORTS,
        &AFG_AUTOMATIC, &NAV_LIGHTS_WHILE_PARKED, &LEARN_SOFT, &LIGHT_AIRCRAFT, &HELICOPTERS, &HIGH_PERF_AIRCRAFT,
        &AEROWINX, &GUID_CHANGES, &AUTO_RANGE, &COLLISION_USER_AIR, &COLLISION_USER_GND, &COLLISION_LIVE_PARKED_GND,
        &STRAIGHT_PBS_ONLY, &PARK_FAKE, &WEEK, &PARK_SOFT, &INITIAL_LOAD_ONLY, &MATCHING_DEPTH, &LATERAL_RANGE,
        &AUTO_RANGE_ABOVE_HEIGHT, &MAX_LIVE, &CUSTOM_MAX_PARK, &AIRPORT_RANGE, &AIRPORT_HEIGHT, &parking_percentage,
        &MAX_FIT_FL, &DESTINATION, &BLOCK_CALLSIGN, &ALL_INSTALL_PATH, &g_unblockButton, &g_reReadButton,
        &g_flushStaticButton};
    EXPECT_EQ(controls.size(), 24u + 12u + 3u);
    std::set<int> ids;
    for (const ParameterControl* c : controls) {
        EXPECT_GE(c->controlId, 32771);
        EXPECT_LE(c->controlId, 32865);
        ids.insert(c->controlId);
    }
    EXPECT_EQ(ids.size(), controls.size());
}

TEST(Options, ControlsAreCreatedAtTheirRows)
{
    shell::HeadlessShell& sh = shell::gf_useHeadlessShell();
    LOG.value = true;
    AEROWINX.value = false;
    LOG.createCheckBox(sh, 300);
    AEROWINX.createCheckBox(sh, 500);
    LATERAL_RANGE.createEditBox(sh, 100, 40, nullptr);
    g_reReadButton.createButton(sh, 700, 80);

    EXPECT_TRUE(sh.isChecked(LOG.controlId));
    EXPECT_TRUE(sh.isEnabled(LOG.controlId));
    EXPECT_FALSE(sh.isChecked(AEROWINX.controlId));
    EXPECT_FALSE(sh.isEnabled(LATERAL_RANGE.controlId));
    EXPECT_EQ(sh.controlText(LATERAL_RANGE.controlId), "");
    EXPECT_FALSE(sh.isEnabled(g_reReadButton.controlId));
    EXPECT_EQ(sh.controlText(g_reReadButton.controlId), "Re-read");

    // clicking does not change the mark by itself
    sh.clickControl(LOG.controlId);
    EXPECT_TRUE(sh.isChecked(LOG.controlId));

    // the option-side helpers reach the created controls
    LATERAL_RANGE.enable(true);
    EXPECT_TRUE(sh.isEnabled(LATERAL_RANGE.controlId));
    LATERAL_RANGE.setText("55");
    EXPECT_EQ(sh.controlText(LATERAL_RANGE.controlId), "55");
    AEROWINX.value = true;
    AEROWINX.showValue();
    EXPECT_TRUE(sh.isChecked(AEROWINX.controlId));
    sh.reset();
}

}  // namespace
