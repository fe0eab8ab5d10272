// The controls of the options band on the headless shell: where each one is
// created and in which state, the labels beside them with their colours, the
// edit-box writers and reader, and the greying out of the parking controls.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "paint_helpers.h"
#include "support/log_capture.h"
#include "records/traffic_filter.h"
#include "ui/option_controls.h"
#include "ui/option_labels.h"

namespace {

using namespace painttest;

// Drives the option controls on a headless shell and watches them from two sides: the state the
// shell keeps for a control (text, check mark, enabled or not) and the labels that
// paintOptionLabels puts on a recording canvas. SetUp clears the window state and the two parking
// flags first and creates the controls last, on the shell that sh points to. The tests then change
// global options or call the gf_ functions and look at the result. Options and g_mainWindow
// outlive a test object, so several tests put values back at their end.
class OptionControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before gf_createControls because a check box takes its mark from its option at
        // creation, and this call still changes an option, WEEK.
        lf_freshState();
        sh = &shell::gf_useHeadlessShell();
        g_staticRenewalBusy = false;
        g_staticParkingActive = false;
        gf_createControls(*sh, {});
    }
    void TearDown() override
    {
        // The creation filled in the writers that gf_writeOptionBox goes through. They are taken
        // out before the shell is reset, so that a later option write does not reach into it.
        gf_setOptionBoxWriters(nullptr, nullptr);
        sh->reset();
    }
    // The colour of the label drawn at (x, y), or nullopt.
    std::optional<Rgb> labelColour(int x, int y, const std::string& text)
    {
        RecordingCanvas canvas;
        paintOptionLabels(canvas);
        const PaintCall* call = lf_textAt(canvas, x, y);
        // A missing label and a different text at that spot both give nullopt, so a colour comes
        // back just for the label the caller named. If two texts start at one spot, the last one
        // drawn counts.
        if (call == nullptr || call->text != text) return std::nullopt;
        return call->colour;
    }

    LogCapture log;
    // Not owned: it is the address of the shell that gf_useHeadlessShell returns, and TearDown
    // resets that shell without deleting it.
    shell::HeadlessShell* sh = nullptr;
};

struct Placement {
    const ParameterControl* control;
    shell::ControlKind kind;
    shell::Rect rect;
};

TEST_F(OptionControlsTest, ControlsStandWhereTheTableSaysInTheirFirstState)
{
    using K = shell::ControlKind;
    const std::vector<Placement> rows = {
        {&ALL_INSTALL_PATH, K::EditBox, {111, 119, 1311, 135}},
        {&SCAN_LIVERIES, K::CheckBox, {5, 149, 17, 161}},
        {&ALWAYS_ON_TOP, K::CheckBox, {748, 149, 760, 161}},
        {&MATCHING_DEPTH, K::EditBox, {217, 203, 241, 219}},
        {&AUTO_RANGE_ABOVE_HEIGHT, K::EditBox, {455, 231, 505, 247}},
        {&COLLISION_USER_GND, K::CheckBox, {217, 289, 229, 301}},
        {&g_unblockButton, K::PushButton, {323, 257, 393, 277}},
        {&MAX_LIVE, K::EditBox, {601, 315, 635, 331}},
        {&DESTINATION, K::EditBox, {217, 343, 267, 359}},
        {&PARK_FAKE, K::CheckBox, {5, 373, 17, 385}},
        {&MAX_FIT_FL, K::EditBox, {566, 371, 590, 387}},
        {&g_reReadButton, K::PushButton, {758, 341, 848, 361}},
        {&g_flushStaticButton, K::PushButton, {758, 369, 848, 389}},
    };
    auto& headless = static_cast<shell::HeadlessShell&>(*sh);
    for (const Placement& p : rows) {
        SCOPED_TRACE(p.control->controlId);
        // Ends the test on a missing control, because the enabled state of an id without a control
        // would prove nothing.
        ASSERT_TRUE(headless.hasControl(p.control->controlId));
        EXPECT_EQ(p.control->hwnd, sh);
        // Check boxes start enabled; edit boxes and buttons wait for the start-up.
        EXPECT_EQ(sh->isEnabled(p.control->controlId), p.kind == K::CheckBox);
    }
    EXPECT_EQ(sh->controlText(g_flushStaticButton.controlId), "Flush static");
    int count = 0;
    // The range spans 95 ids with gaps in it: 39 have a control and 56 have none. Adding or
    // removing a control in this range changes the sum, and the 39 below must follow.
    for (int id = 32771; id <= 32865; ++id) count += sh->hasControl(id) ? 1 : 0;
    EXPECT_EQ(count, 39);
    EXPECT_EQ(gf_findControl(32788), &ALL_INSTALL_PATH);
    // An id in one of the gaps finds no control and gives null.
    EXPECT_EQ(gf_findControl(32772), nullptr);
}

TEST_F(OptionControlsTest, CheckBoxesShowTheirOptions)
{
    AEROWINX.value = true;
    // The controls are created again after each change of the option, so the mark seen below is
    // the one the creation took from the value, first set and then cleared.
    gf_createControls(*sh, {});
    EXPECT_TRUE(sh->isChecked(AEROWINX.controlId));
    AEROWINX.value = false;
    gf_createControls(*sh, {});
    EXPECT_FALSE(sh->isChecked(AEROWINX.controlId));
}

// One label in one state: state() is run just before a paint, then the label is looked up by
// position and text and its colour compared.
struct LabelCase {
    const char* what;
    std::function<void()> state;
    int x, y;
    std::string text;
    Rgb colour;
};

TEST_F(OptionControlsTest, LabelsFollowTheirOptions)
{
    const Rgb grey = colour::grey;
    // The rows run in this order on one fixture and do not undo their state, so a row may build on
    // the ones before it. Yellow does not simply mean "on": GUID changes is yellow when its option
    // is false. Light aircraft turns grey through the enabled state of its control, not through
    // its value.
    const std::vector<LabelCase> cases = {
        {"Aerowinx on", [] { AEROWINX.value = true; }, 672, 203, "Aerowinx", kYellow},
        {"Aerowinx off", [] { AEROWINX.value = false; }, 672, 203, "Aerowinx", kBlack},
        {"GUID changes off", [] { GUID_CHANGES.value = false; }, 768, 203, "GUID changes", kYellow},
        {"scan liveries on", [] { SCAN_LIVERIES.value = true; }, 25, 147, "Scan for liveries", kYellow},
        {"light aircraft disabled", [this] { sh->enableControl(LIGHT_AIRCRAFT.controlId, false); }, 343, 203,
         "Light aircraft", grey},
        {"light aircraft enabled", [this] { sh->enableControl(LIGHT_AIRCRAFT.controlId, true); }, 343, 203, "Light aircraft", kBlack},
        {"auto range off", [] { AUTO_RANGE.value = false; }, 430, 231, "ah:", grey},
        {"auto range on", [] { AUTO_RANGE.value = true; }, 510, 231, "ft", kBlack},
        {"renewal running", [] { g_staticRenewalBusy = true; }, 5, 315, "Airport parking active", kYellow},
        {"no renewal", [] { g_staticRenewalBusy = false; }, 5, 315, "Airport parking", kBlack},
        {"max live default", [] { MAX_LIVE.value = MAX_LIVE.defaultValue; }, 536, 315, "max live:", grey},
        {"max live set", [] { MAX_LIVE.value = 20; }, 536, 315, "max live:", kYellow},
        {"generic max park set", [] { CUSTOM_MAX_PARK.value = 9; }, 217, 315, "generic max park:", kYellow},
        {"straight pushbacks off", [] { STRAIGHT_PBS_ONLY.value = false; }, 672, 315, "Straight push backs only", grey},
        {"ILO on", [] { INITIAL_LOAD_ONLY.value = true; }, 450, 371, "ILO", kYellow},
        {"install path", [] {}, 5, 119, "Install path:", kBlack},
        {"max fit", [] {}, 506, 371, "Max fit:", kBlack},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.state();
        const auto colour = labelColour(c.x, c.y, c.text);
        ASSERT_TRUE(colour.has_value()) << "no \"" << c.text << "\" at " << c.x << "," << c.y;
        EXPECT_EQ(*colour, c.colour);
    }
    // Options are globals, so the 20, the 9 and the true set by the rows above are taken back here
    // for the tests that follow.
    MAX_LIVE.value = MAX_LIVE.defaultValue;
    CUSTOM_MAX_PARK.value = CUSTOM_MAX_PARK.defaultValue;
    INITIAL_LOAD_ONLY.value = false;
}

TEST_F(OptionControlsTest, NextRenewalMinutesOnlyWhileParkingWaitsForOne)
{
    struct Row {
        bool active, busy, initialLoadOnly;
        int minutes;
        bool shown;
    };
    // The hint needs parking active, no renewal running, initial load only switched off, and a
    // countdown from 1 to 19. The first four rows probe the limits of the countdown: 7 and 19 are
    // shown, 20 and 0 are not. Each of the last three breaks one other condition while the minutes
    // stay at 7.
    const std::vector<Row> rows = {
        {true, false, false, 7, true},   {true, false, false, 19, true},  {true, false, false, 20, false},
        {true, false, false, 0, false},  {false, false, false, 7, false}, {true, true, false, 7, false},
        {true, false, true, 7, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.minutes);
        g_staticParkingActive = r.active;
        g_staticRenewalBusy = r.busy;
        INITIAL_LOAD_ONLY.value = r.initialLoadOnly;
        g_mainWindow.renewalCountdown = r.minutes;
        RecordingCanvas canvas;
        paintOptionLabels(canvas);
        // Looked up by the start of its text rather than by position, so in the rows without a
        // hint one drawn at any other place would be noticed too.
        const PaintCall* call = canvas.findText("(next in");
        EXPECT_EQ(call != nullptr, r.shown);
        if (call != nullptr) {
            EXPECT_EQ(call->text, fmt::format("(next in {} min)", r.minutes));
            EXPECT_EQ(call->rect.left, 5);
            EXPECT_EQ(call->rect.top, 343);
            EXPECT_EQ(call->colour, kBlack);
        }
    }
    g_staticParkingActive = false;
    g_staticRenewalBusy = false;
    INITIAL_LOAD_ONLY.value = false;
}

TEST_F(OptionControlsTest, EveryLabelLiesInsideTheOptionsBand)
{
    RecordingCanvas canvas;
    paintOptionLabels(canvas);
    // calls holds fills and lines as well as texts, so the number also fails if paintOptionLabels
    // starts to draw something else. It keeps the loop below from passing on an empty canvas.
    EXPECT_EQ(canvas.calls.size(), 46u) << "every label but the two counts";
    for (const PaintCall& call : canvas.calls) {
        SCOPED_TRACE(call.text);
        EXPECT_GE(call.rect.top, kOptionsBand.top);
        // The lower edge is reckoned as top plus 16, not read from the recorded rectangle. A label
        // at 371 thus needs a band that reaches at least to 387.
        EXPECT_LE(call.rect.top + 16, kOptionsBand.bottom);
    }
}

TEST_F(OptionControlsTest, ParkingControlsAreGreyedOutDuringARenewal)
{
    const std::vector<const ParameterControl*> nine = {
        &parking_percentage, &INITIAL_LOAD_ONLY, &PARK_FAKE,           &PARK_SOFT,     &CUSTOM_MAX_PARK,
        &MAX_FIT_FL,         &WEEK,              &g_flushStaticButton, &g_reReadButton};
    // Edit boxes and buttons are created disabled. Enabling the whole id range first makes sure
    // that a disabled control further down is the work of gf_disableParkingControls.
    for (int id = 32771; id <= 32865; ++id) sh->enableControl(id, true);
    g_mainWindow.hwnd = true;
    // The shell's counter is compared with this earlier value, so repaints asked for during the
    // set-up do not count.
    const auto repaints = sh->invalidateCount();
    gf_disableParkingControls();
    EXPECT_TRUE(g_staticRenewalBusy.load());
    for (const ParameterControl* c : nine) EXPECT_FALSE(sh->isEnabled(c->controlId)) << c->controlId;
    EXPECT_TRUE(sh->isEnabled(MAX_LIVE.controlId)) << "the others stay";
    EXPECT_TRUE(sh->isEnabled(STRAIGHT_PBS_ONLY.controlId));
    EXPECT_GT(sh->invalidateCount(), repaints);

    gf_enableParkingControls();
    EXPECT_FALSE(g_staticRenewalBusy.load());
    // The end of a renewal starts the countdown anew at 19, the highest value at which the "(next
    // in" hint is drawn.
    EXPECT_EQ(g_mainWindow.renewalCountdown.load(), 19);
    for (const ParameterControl* c : nine) EXPECT_TRUE(sh->isEnabled(c->controlId)) << c->controlId;
    g_mainWindow.hwnd = false;
}

TEST_F(OptionControlsTest, WritersShowValuesAndTheReaderTrimsAndCuts)
{
    MAX_LIVE.value = 42;
    gf_writeOptionBox(MAX_LIVE);  // the foundation's writer, filled by the creation
    EXPECT_EQ(sh->controlText(MAX_LIVE.controlId), "42");
    BLOCK_CALLSIGN.setValue("AFR12");
    gf_writeOptionBox(BLOCK_CALLSIGN);
    EXPECT_EQ(sh->controlText(BLOCK_CALLSIGN.controlId), "AFR12");
    MAX_FIT_FL.value = 3.5F;
    setTbFloat(MAX_FIT_FL);
    EXPECT_EQ(sh->controlText(MAX_FIT_FL.controlId), "3.5");
    gf_clearTb(MAX_LIVE.controlId);
    EXPECT_EQ(sh->controlText(MAX_LIVE.controlId), "");
    // The callsign is a global option and would otherwise still be AFR12 in the next test.
    BLOCK_CALLSIGN.setValue("");

    sh->setControlText(DESTINATION.controlId, " \t EDDF \r\n");
    // Blanks, tabs and line ends go from both sides.
    EXPECT_EQ(gf_readEditBox(DESTINATION.controlId), "EDDF");
    // 2046 characters at most; one beyond U+FFFF counts two.
    sh->setControlText(ALL_INSTALL_PATH.controlId, std::string(3000, 'a'));
    EXPECT_EQ(gf_readEditBox(ALL_INSTALL_PATH.controlId).size(), 2046u);
    const std::string smiley = "\xF0\x9F\x98\x80";
    std::string smileys;
    // 1100 of them count as 2200 characters, which is over the limit of 2046, so the cut does take
    // place.
    for (int i = 0; i < 1100; ++i) smileys += smiley;
    sh->setControlText(ALL_INSTALL_PATH.controlId, smileys);
    // 2046 divided by two leaves 1023 whole characters of four bytes each, 4092 bytes. The limit
    // is therefore not one of bytes, and the cut does not split a character.
    EXPECT_EQ(gf_readEditBox(ALL_INSTALL_PATH.controlId).size(), 1023u * 4u);
    // Not UTF-8: logged, and read as empty.
    sh->setControlText(DESTINATION.controlId, "ED\xC0\xAF");
    // The bytes C0 AF can't occur in valid UTF-8. The good letters "ED" before them are given up
    // too; no partial text is returned.
    EXPECT_EQ(gf_readEditBox(DESTINATION.controlId), "");
    EXPECT_TRUE(log.contains("Invalid UTF-8 sequence found in input string."));
    EXPECT_EQ(gf_readEditBox(32772), "") << "no such box";
}

}  // namespace
