// The check boxes and buttons of the options band clicked through the window's
// command callback: every check box toggles and saves its option, each row's
// message and action, the buttons' requests, and the requests the main loop
// serves instead of the window's thread doing its work.
#include "controls_fixture.h"

#include <thread>

#include "frame/command_actions.h"
#include "frame/services.h"
#include "status/messages.h"

using namespace std::chrono_literals;

namespace {

// The check boxes that the toggle test and the click storm walk through. The list holds pointers
// to the global options, so clicks and checks act on the same objects the window uses.
const std::vector<CheckBoxParameter*>& lf_checkBoxes()
{
    static const std::vector<CheckBoxParameter*> boxes = {
        &SCAN_LIVERIES,      &LIG_AUTOMATIC,      &LIG_PRIORITIZE,    &SUPPRESS_STUB,  &LOG,
        &ALWAYS_ON_TOP,      &SCAN_AIRPORTS,      &AFG_AUTOMATIC,     &NAV_LIGHTS_WHILE_PARKED,
        &LEARN_SOFT,         &LIGHT_AIRCRAFT,     &HELICOPTERS,       &HIGH_PERF_AIRCRAFT,
        &AEROWINX,           &GUID_CHANGES,       &AUTO_RANGE,        &COLLISION_USER_GND,
        &COLLISION_USER_AIR, &COLLISION_LIVE_PARKED_GND, &STRAIGHT_PBS_ONLY, &PARK_FAKE,
        &WEEK,               &PARK_SOFT,          &INITIAL_LOAD_ONLY,
    };
    return boxes;
}

TEST_F(ControlsTest, EveryCheckBoxTogglesAndSavesItsOption)
{
    // The count guards the list itself: adding or dropping an entry must be matched here. It does
    // not notice a new option that nobody lists.
    ASSERT_EQ(lf_checkBoxes().size(), 24u);
    for (CheckBoxParameter* box : lf_checkBoxes()) {
        SCOPED_TRACE(box->name);
        const bool before = box->value;
        // The box and the option must agree before the click, or the toggled states below would
        // prove nothing.
        ASSERT_EQ(sh->isChecked(box->controlId), before);
        const auto repaints = sh->invalidateCount();
        sh->clickControl(box->controlId);
        EXPECT_EQ(box->value, !before);
        EXPECT_EQ(sh->isChecked(box->controlId), !before);
        EXPECT_EQ(stored(box->name), !before ? "true" : "false");
        // Just an increase is required, so a click may repaint more than once.
        EXPECT_GT(sh->invalidateCount(), repaints) << "the options area is repainted";
        // The second click puts the option back and shows that switching in the other direction is
        // saved too, so each box starts with the others unchanged.
        sh->clickControl(box->controlId);
        EXPECT_EQ(box->value, before);
        EXPECT_EQ(stored(box->name), before ? "true" : "false");
    }
}

// One expected click: the box, the state it ends in and the message line afterwards.
struct MessageRow {
    CheckBoxParameter* box;
    bool on;              // the state the click gives
    std::string message;  // "" : the line is cleared
};

TEST_F(ControlsTest, CheckBoxesExplainTheirNewState)
{
    const std::vector<MessageRow> rows = {
        {&LIG_AUTOMATIC, false, "The liveries defined by your lfolder parameters will be scanned"},
        {&LIG_AUTOMATIC, true, ""},
        {&LIG_PRIORITIZE, true, "Liveries in lower lfolders that are already available will be skipped"},
        {&AFG_AUTOMATIC, false, "The airports defined by your afolder parameters will be scanned"},
        {&INITIAL_LOAD_ONLY, true,
         "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes"},
        {&INITIAL_LOAD_ONLY, false, ""},
        {&COLLISION_LIVE_PARKED_GND, false,
         "Be aware, no collision avoidance with live aircraft vs parked static on the ground"},
        {&COLLISION_USER_GND, false, "Be aware, no collision avoidance with user aircraft on the ground"},
        {&COLLISION_USER_AIR, false, "Be aware, no collision avoidance with user aircraft in the air"},
        {&SUPPRESS_STUB, true, "Exclude FSLTL-liveries titles ending with _STUB from scan"},
        {&ALWAYS_ON_TOP, true, "Vantrell_P3D's window will remain visible"},
        {&AEROWINX, true, "Note: This mode is for Aerowinx Korbex users only, please re-start Vantrell_P3D"},
        {&GUID_CHANGES, false, "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc.."},
        {&SCAN_AIRPORTS, true,
         "Your airports will be scanned at the next start of Vantrell_P3D, recommended after you have add/removed "
         "airports"},
        {&SCAN_LIVERIES, false, ""},
        {&SCAN_LIVERIES, true,
         "Your liveries will be scanned at the next start of Vantrell_P3D, recommended after you have add/removed AI "
         "aircraft models/liveries"},
    };
    for (const MessageRow& r : rows) {
        SCOPED_TRACE(r.box->name + (r.on ? " on" : " off"));
        // The option and its box are both set to the opposite state first, because a click
        // toggles. Setting just one would leave them disagreeing.
        r.box->value = !r.on;
        sh->setChecked(r.box->controlId, !r.on);
        // With an old text on the line, a row expecting "" proves that the click clears the
        // message; a click that left the line alone would fail.
        gf_showMessage("before", false);
        sh->clickControl(r.box->controlId);
        EXPECT_EQ(r.box->value, r.on);
        EXPECT_EQ(message(), r.message);
    }
    // The ALWAYS_ON_TOP row left its option on and no later row touches it, so the window must
    // still be topmost here.
    EXPECT_TRUE(sh->isTopmost());
    // The fixture sets g_startingUp to false, so the two scan rows just announce a scan for the
    // next start.
    EXPECT_FALSE(g_exiting.load()) << "no scan restarts once the run has begun";
}

TEST_F(ControlsTest, ScanSwitchedOnDuringStartUpRestarts)
{
    // This must be set before the click, since the same click during the run gives a different
    // message and no restart.
    g_startingUp = true;
    SCAN_LIVERIES.value = false;
    sh->setChecked(SCAN_LIVERIES.controlId, false);
    sh->clickControl(SCAN_LIVERIES.controlId);
    EXPECT_EQ(message(), "Your liveries will be scanned");
    EXPECT_TRUE(log.contains("Your liveries will be scanned"));
    EXPECT_TRUE(g_clearLiveryTablesRequest.load()) << "left to the restarted start-up";
    EXPECT_FALSE(rec.has("clearLiveryTables")) << "never cleared on the window's thread";
    // The restart goes on outside this thread, so its end is waited for. The log lines below are
    // checked after postStart has been recorded.
    EXPECT_TRUE(waitFor([this] { return rec.has("postStart"); })) << "the restart ran";
    EXPECT_TRUE(log.contains("Exiting: RESTART_IPP"));
    EXPECT_TRUE(log.contains("Restarting after 2 seconds"));
    // The option has to be in the file.
    EXPECT_EQ(stored("SCAN_LIVERIES"), "true");
}

TEST_F(ControlsTest, ButtonsFileTheirRequests)
{
    // Unblock with nothing blocked.
    sh->clickControl(g_unblockButton.controlId);
    // The fixture enables the controls after the window is built, so the button takes a click even
    // with no callsign blocked.
    EXPECT_EQ(message(), "Nothing to block or unblock...");

    // Unblock a blocked callsign.
    BLOCK_CALLSIGN.setAndSave("DLH4AB");
    sh->clickControl(g_unblockButton.controlId);
    EXPECT_EQ(message(), "no more blocking of live aircraft \"DLH4AB\"");
    // The key stays in the file with an empty value; a removed key would read "(none)".
    EXPECT_EQ(stored("BLOCK_CALLSIGN"), "");
    EXPECT_TRUE(g_blockRequest.load());
    EXPECT_FALSE(sh->isEnabled(g_unblockButton.controlId));

    // Re-read: the button and the destination box wait for the main loop.
    sh->clickControl(g_reReadButton.controlId);
    EXPECT_TRUE(g_reReadRequest.load());
    EXPECT_FALSE(sh->isEnabled(g_reReadButton.controlId));
    // DESTINATION is locked together with the button, so no new destination can be entered while
    // the re-read is pending.
    EXPECT_FALSE(sh->isEnabled(DESTINATION.controlId));
    // Clearing the flag by hand stands in for the main loop taking the request, but leaves the
    // button disabled. The next click therefore has no effect, and the flag staying false shows
    // it.
    g_reReadRequest = false;
    sh->clickControl(g_reReadButton.controlId);
    EXPECT_FALSE(g_reReadRequest.load()) << "a second click cannot happen before it is served";

    // Flush static.
    sh->clickControl(g_flushStaticButton.controlId);
    EXPECT_EQ(message(), "All static parked aircraft will be removed ...");
    EXPECT_TRUE(g_flushStaticRequest.load());
    EXPECT_FALSE(sh->isEnabled(g_flushStaticButton.controlId));
}

TEST_F(ControlsTest, ParkingCheckBoxesAskForARenewalWhileParkingIsActive)
{
    // The fixture starts with static parking inactive, so it is switched on here before the
    // clicks.
    g_staticParkingActive = true;
    for (CheckBoxParameter* box : {&PARK_SOFT, &PARK_FAKE, &WEEK}) {
        SCOPED_TRACE(box->name);
        // Cleared for each box, so a request left by the previous one cannot make this one pass.
        g_staticRenewalRequest = false;
        sh->clickControl(box->controlId);
        EXPECT_TRUE(g_staticRenewalRequest.load());
    }
    // LEARN_SOFT is checked through another flag, g_parkingSettingsChanged, which is cleared first
    // for the same reason.
    g_parkingSettingsChanged = false;
    sh->clickControl(LEARN_SOFT.controlId);
    EXPECT_TRUE(g_parkingSettingsChanged.load());
}

TEST_F(ControlsTest, AutoRangeOnAsksTheMainLoopOffRestoresTheRadius)
{
    AUTO_RANGE.value = false;
    sh->setChecked(AUTO_RANGE.controlId, false);
    // The radius in force at the click is what must be remembered: 55 shows up in
    // g_savedLateralRange below.
    LATERAL_RANGE.value = 55;
    sh->clickControl(AUTO_RANGE.controlId);
    ASSERT_TRUE(AUTO_RANGE.value);
    EXPECT_EQ(g_savedLateralRange.load(), 55);
    EXPECT_TRUE(g_autoRangeRequest.load());
    EXPECT_FALSE(rec.has("autoRange")) << "the main loop computes the radius, not the window";
    // The two edit boxes swap roles: while the range is automatic the radius is locked and the
    // height limit can be edited. Switching off reverses this.
    EXPECT_FALSE(sh->isEnabled(LATERAL_RANGE.controlId));
    EXPECT_TRUE(sh->isEnabled(AUTO_RANGE_ABOVE_HEIGHT.controlId));
    EXPECT_TRUE(g_parkingSettingsChanged.load());

    // The automatic range moved the radius meanwhile.
    LATERAL_RANGE.value = 10;
    g_autoRange10Nm = true;
    g_savedLateralRange = 500;  // clamped on the way back
    // Cleared as if the main loop had served it, so the check after the next click proves that
    // switching off files a request of its own.
    g_autoRangeRequest = false;
    sh->clickControl(AUTO_RANGE.controlId);
    EXPECT_TRUE(g_autoRangeRequest.load()) << "the main loop sets the radius back";
    EXPECT_FALSE(rec.has("restoreLateralRange"));
    // Called directly in place of the main loop. The saved 500 is limited to 100 nautical miles,
    // and 100 * 1852 = 185200 metres; option, both range values and the text in the box must all
    // follow.
    program::restoreLateralRange();
    EXPECT_EQ(LATERAL_RANGE.value, 100);
    EXPECT_EQ(g_rangeNm.load(), 100.0);
    EXPECT_EQ(g_rangeMeters.load(), 185200);
    EXPECT_FALSE(g_autoRange10Nm.load());
    EXPECT_EQ(box(LATERAL_RANGE), "100");
    EXPECT_TRUE(sh->isEnabled(LATERAL_RANGE.controlId));
    EXPECT_FALSE(sh->isEnabled(AUTO_RANGE_ABOVE_HEIGHT.controlId));
}

TEST_F(ControlsTest, NavLightsAreSwitchedByTheMainLoop)
{
    sh->clickControl(NAV_LIGHTS_WHILE_PARKED.controlId);
    // The click just files a request; the recorder shows that the lights were not switched from
    // within the click.
    EXPECT_TRUE(g_navLightsRequest.load());
    EXPECT_FALSE(rec.has("setParkedNavLights(true)"));
}

TEST_F(ControlsTest, EditBoxAndUnknownIdsAreNotCommands)
{
    for (int id : {static_cast<int>(LATERAL_RANGE.controlId), static_cast<int>(ALL_INSTALL_PATH.controlId), 32772,
                   1, 0}) {
        SCOPED_TRACE(id);
        // A false result says the id was not handled as a command. Edit boxes belong here because
        // their ids also reach the callback, and the stored range below must keep its default of
        // 40.
        EXPECT_FALSE(lf_onCommand(id));
    }
    EXPECT_EQ(stored("LATERAL_RANGE"), "40");
}

TEST_F(ControlsTest, ClickStormLeavesAWholeFile)
{
    std::vector<int> ids;
    // The two scan boxes are left out both here and in the check at the end, which leaves 22
    // boxes.
    for (CheckBoxParameter* box : lf_checkBoxes())
        if (box != &SCAN_LIVERIES && box != &SCAN_AIRPORTS) ids.push_back(box->controlId);
    // The boxes take turns within each round, so 7 * 22 = 154 saves of different options follow
    // one another in the same file. The number of rounds must be odd: after an even number each
    // option would be back at its default and the last check would fail.
    for (int round = 0; round < 7; ++round)
        for (int id : ids) sh->clickControl(id);
    // Repeated button clicks are mixed in after the toggles; they must not disturb the options
    // already saved.
    for (const ParameterControl* button : {&g_unblockButton, &g_reReadButton, &g_flushStaticButton})
        for (int i = 0; i < 20; ++i) sh->clickControl(button->controlId);
    // Seven clicks each: every option ends toggled, and the file says so.
    for (CheckBoxParameter* box : lf_checkBoxes()) {
        if (box == &SCAN_LIVERIES || box == &SCAN_AIRPORTS) continue;
        SCOPED_TRACE(box->name);
        // The file is compared with memory first, then memory with the default the fixture loaded,
        // so a lost save and a lost toggle fail on different lines.
        EXPECT_EQ(stored(box->name), box->value ? "true" : "false");
        EXPECT_EQ(box->value, !box->defaultValue);
    }
}

// The window's thread types a new MAX_LIVE while the main loop runs: the loop
// serves the request at its next second (run under ThreadSanitizer).
TEST_F(ControlsTest, MaxLiveChangeIsServedByTheRunningMainLoop)
{
    // With this service always true, each pass of the loop counts as a new second and no real
    // second has to go by. It is replaced before the thread starts, so the loop never reads it
    // while it changes.
    gf_frameServices().takeNewSecond = [] { return true; };
    std::thread loop([] { mainLoop(); });
    sh->typeAndEnter(MAX_LIVE.controlId, "40");
    // The result is kept and checked after the join. A failed ASSERT here would leave the test
    // with the thread still joinable, and its destructor would end the whole program.
    const bool served = waitFor([this] { return rec.has("applyMaxLive"); }, 10s);
    // This ends mainLoop, so it must come before the join; TearDown sets the flag back for the
    // next test.
    g_exiting = true;
    loop.join();
    EXPECT_TRUE(served);
    // The loop takes the request flag back when it serves it, and the typed 40 has become the
    // user's limit.
    EXPECT_FALSE(g_applyMaxLiveRequest.load());
    EXPECT_EQ(g_userMaxLive.load(), 40);
}

}  // namespace
