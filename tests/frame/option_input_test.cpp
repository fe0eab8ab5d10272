// What the option edit boxes do on Enter, typed through the window's own
// edit-box callback: numbers clamped, stored and saved (or refused), the hours
// of MAX_FIT_FL, callsigns, destinations, the install path, and the parking
// adjustment request.
#include "controls_fixture.h"

#include <cmath>

#include "frame/option_input.h"
#include "status/messages.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct IntCase {
    const char* what;
    TextBoxParameter<int>* option;
    int before;
    std::string typed;
    int after;
    std::string message;  // a part of the message line; "" for an empty line
    std::string stored;   // in parameters.xml afterwards
};

TEST_F(ControlsTest, IntBoxesClampStoreOrRefuseWhatIsTyped)
{
    const std::string overlong = "12" + std::string(600, 'x');
    const std::vector<IntCase> cases = {
        {"in range", &LATERAL_RANGE, 40, "25", 25, "The new LATERAL_RANGE is 25", "25"},
        {"above the limit", &LATERAL_RANGE, 40, "500", 100, "The new LATERAL_RANGE is 100", "100"},
        {"below the limit", &LATERAL_RANGE, 40, "-7", 2, "The new LATERAL_RANGE is 2", "2"},
        {"the same value", &LATERAL_RANGE, 40, "40", 40, "Same LATERAL_RANGE value 40, no changes made", "40"},
        {"digits then letters", &AIRPORT_RANGE, 20, " 12nm", 12, "The new AIRPORT_RANGE is 12", "12"},
        {"letters only", &AIRPORT_RANGE, 20, "abc", 20, "invalid input: abc", "20"},
        {"blanks only", &AIRPORT_RANGE, 20, "   ", 20, "invalid input:    ", "20"},
        {"beyond int", &AIRPORT_RANGE, 20, "99999999999", 20, "", "20"},
        {"overlong", &AIRPORT_HEIGHT, 18000, overlong, 2000, "The new AIRPORT_HEIGHT is 2000", "2000"},
        {"not UTF-8", &AIRPORT_HEIGHT, 18000, "\xff" "3000", 18000, "", "18000"},
        {"emptied: the default", &MATCHING_DEPTH, 2, "", 4, "The new MATCHING_DEPTH is 4", "4"},
        {"emptied: parking percentage 0, not stored", &parking_percentage, 30, "", 0,
         "The new parking_percentage is 0", "(none)"},
        {"parking percentage not stored", &parking_percentage, 30, "55", 55, "The new parking_percentage is 55",
         "(none)"},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.option->value = c.before;
        if (c.option != &parking_percentage) c.option->save();
        gf_clearMessage();
        sh->typeAndEnter(c.option->controlId, c.typed);
        EXPECT_EQ(c.option->value, c.after);
        if (c.message.empty())
            EXPECT_EQ(message(), "");
        else
            EXPECT_NE(message().find(c.message), std::string::npos) << message();
        EXPECT_EQ(stored(c.option->name), c.stored);
        EXPECT_EQ(box(*c.option), std::to_string(c.after)) << "the box shows the value afterwards";
    }
    EXPECT_TRUE(log.contains("procesTbInt exception stoi, h=99999999999 "));
    EXPECT_TRUE(log.contains("Same LATERAL_RANGE value 40, no changes made")) << "a refusal is logged";
    EXPECT_FALSE(log.contains("The new LATERAL_RANGE is 25")) << "an accepted value is not";
    EXPECT_TRUE(log.contains("Invalid UTF-8 sequence found in input string."));
}

TEST_F(ControlsTest, IntBoxesApplyWhatTheirOptionNeeds)
{
    sh->typeAndEnter(LATERAL_RANGE.controlId, "60");
    EXPECT_EQ(g_rangeNm.load(), 60.0);
    EXPECT_EQ(g_rangeMeters.load(), 60 * 1852);
    EXPECT_TRUE(g_parkingSettingsChanged.load());

    // Raising the matching depth flushes the matching cache; lowering does not.
    MATCHING_DEPTH.value = 2;
    sh->typeAndEnter(MATCHING_DEPTH.controlId, "1");
    EXPECT_FALSE(g_flushMatchingCache.load());
    sh->typeAndEnter(MATCHING_DEPTH.controlId, "3");
    EXPECT_TRUE(g_flushMatchingCache.load());

    // MAX_LIVE: the user's own limit without a park airport, then a request for
    // the main loop (its removals are never run here).
    sh->typeAndEnter(MAX_LIVE.controlId, "25");
    EXPECT_EQ(g_userMaxLive.load(), 25);
    EXPECT_TRUE(g_applyMaxLiveRequest.load());
    EXPECT_FALSE(rec.has("applyMaxLive"));
    g_applyMaxLiveRequest = false;
    g_parkingSettingsChanged = false;
    g_staticParkingActive = true;
    sh->typeAndEnter(MAX_LIVE.controlId, "30");
    EXPECT_EQ(g_userMaxLive.load(), 25) << "a park airport's value is not the user's own";
    EXPECT_TRUE(g_parkingSettingsChanged.load());
    EXPECT_TRUE(g_applyMaxLiveRequest.load());

    // A parking setting asks for a renewal.
    g_secondCounter = 3;
    sh->typeAndEnter(CUSTOM_MAX_PARK.controlId, "12");
    EXPECT_TRUE(g_staticRenewalRequest.load());
    EXPECT_NE(message().find("will respond in 12 seconds ..."), std::string::npos) << message();
}

TEST_F(ControlsTest, FocusLossLeavesTheTypedText)
{
    sh->setControlText(LATERAL_RANGE.controlId, "77");
    const shell::WindowHandlers handlers = lf_windowProcedure();
    if (handlers.onEditFocusLost) handlers.onEditFocusLost(LATERAL_RANGE.controlId);
    EXPECT_EQ(LATERAL_RANGE.value, 40);
    EXPECT_EQ(box(LATERAL_RANGE), "77");
}

TEST_F(ControlsTest, DisabledBoxTakesNoEnter)
{
    sh->enableControl(LATERAL_RANGE.controlId, false);
    sh->typeAndEnter(LATERAL_RANGE.controlId, "77");
    gf_editBoxEnter(LATERAL_RANGE.controlId);  // even when asked directly
    EXPECT_EQ(LATERAL_RANGE.value, 40);
}

// A renewal greys out the parking box the user just typed into: the focus
// goes to no edit box, so a stray Enter afterwards restarts nothing.
TEST_F(ControlsTest, FocusOfADisabledControlGoesToNoEditBox)
{
    const fs::path sim = data.path() / "Prepar3D v5";
    fs::create_directories(sim);
    SIM_INSTALL_PATH.setAndSave(sim.string());
    ALL_INSTALL_PATH.setValue(sim.string());
    setTbString(ALL_INSTALL_PATH);
    g_staticParkingActive = true;

    sh->typeAndEnter(parking_percentage.controlId, "60");
    ASSERT_TRUE(g_staticRenewalRequest.load());
    ASSERT_EQ(sh->focusedControl(), parking_percentage.controlId);
    gf_disableParkingControls();
    EXPECT_EQ(sh->focusedControl(), std::nullopt);
    sh->pressEnter();
    gf_enableParkingControls();
    EXPECT_EQ(sh->focusedControl(), std::nullopt) << "enabling gives no focus back";
    sh->pressEnter();

    // A button that disables itself when clicked leaves no focus behind either.
    sh->clickControl(g_reReadButton.controlId);
    EXPECT_EQ(sh->focusedControl(), std::nullopt);
    sh->pressEnter();

    EXPECT_EQ(parking_percentage.value, 60);
    EXPECT_FALSE(g_exiting.load());
    EXPECT_FALSE(log.contains("will restart"));
    g_staticRenewalRequest = false;
    g_reReadRequest = false;
}

// Enter in the install path box on the path the program runs with: no restart,
// however the same folder is written.
TEST_F(ControlsTest, EnterOnTheInstallPathInUseDoesNothing)
{
    const fs::path sim = data.path() / "Prepar3D v5";
    fs::create_directories(sim);
    SIM_INSTALL_PATH.setAndSave(sim.string());
    for (const std::string& typed : {sim.string(), sim.string() + "/", (sim / "." / "").string()}) {
        SCOPED_TRACE(typed);
        sh->typeAndEnter(ALL_INSTALL_PATH.controlId, typed);
        EXPECT_EQ(message(), "");
        EXPECT_EQ(stored("SIM_INSTALL_PATH"), sim.string());
        EXPECT_FALSE(g_exiting.load());
    }
    // The focus stays in the box: pressing Enter again does nothing either.
    sh->pressEnter();
    EXPECT_FALSE(g_exiting.load());
    EXPECT_FALSE(log.contains("will restart"));
}

struct FloatCase {
    std::string typed;
    int maxFit;
    std::string shown;
};

TEST_F(ControlsTest, MaxFitHoursSetMaxFitInHalfHours)
{
    g_staticParkingActive = true;
    const std::vector<FloatCase> cases = {
        {"3.3", 6, "3.5"}, {"0.2", 0, "0.5"}, {"24", 47, "24"}, {"100", 47, "24"}, {"7.74", 14, "7.5"},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.typed);
        MAX_FIT_FL.value = 12.0F;
        sh->typeAndEnter(MAX_FIT_FL.controlId, c.typed);
        EXPECT_EQ(MAX_FIT.value, c.maxFit);
        EXPECT_EQ(stored("MAX_FIT"), std::to_string(c.maxFit));
        EXPECT_EQ(box(MAX_FIT_FL), c.shown);
        EXPECT_EQ(stored("MAX_FIT_FL"), "(none)") << "the hours are not stored";
        EXPECT_TRUE(g_staticRenewalRequest.exchange(false));
    }
    // The message of a taken value (the renewal's announcement follows it on Enter).
    sh->setControlText(MAX_FIT_FL.controlId, "3.3");
    EXPECT_TRUE(procesTbFloat(MAX_FIT_FL));
    EXPECT_EQ(message(), "The new MAX_FIT_FL is 3.5");
    // Refused: the same value, no number, not a number; nothing changes.
    for (const std::string typed : {"12", "abc", "nan"}) {
        SCOPED_TRACE(typed);
        MAX_FIT_FL.value = 12.0F;
        MAX_FIT.value = 23;
        sh->typeAndEnter(MAX_FIT_FL.controlId, typed);
        EXPECT_EQ(MAX_FIT.value, 23);
        EXPECT_EQ(MAX_FIT_FL.value, 12.0F);
        EXPECT_EQ(box(MAX_FIT_FL), "12");
        EXPECT_FALSE(g_staticRenewalRequest.load());
    }
    EXPECT_TRUE(log.contains("Same MAX_FIT_FL value 12, no changes made"));
    EXPECT_TRUE(log.contains("procesTbFloat exception stof, h=abc "));
    // Emptied: both defaults.
    sh->typeAndEnter(MAX_FIT_FL.controlId, "");
    EXPECT_EQ(MAX_FIT.value, 47);
    EXPECT_EQ(MAX_FIT_FL.value, 24.0F);
}

TEST_F(ControlsTest, MaxFitBoxWithoutActiveParkingChangesNothing)
{
    MAX_FIT.value = 23;
    sh->typeAndEnter(MAX_FIT_FL.controlId, "3.3");
    EXPECT_EQ(MAX_FIT.value, 23);
    EXPECT_EQ(box(MAX_FIT_FL), "3.3") << "the typed text stays";
}

TEST_F(ControlsTest, BlockCallsignAndUnblock)
{
    struct Row {
        std::string typed;
        std::string blocked;  // BLOCK_CALLSIGN afterwards
        std::string message;
        bool request;
    };
    g_unblockButton.enable(false);  // as the start-up leaves it with nothing blocked
    const std::vector<Row> rows = {
        {"abc", "", "callsign \"abc\" is not valid", false},
        {"abcdefghi", "", "callsign \"abcdefghi\" is not valid", false},
        {"  baw12ab ", "BAW12AB", "live aircraft with callsign \"BAW12AB\" will be blocked", true},
        {"BAW12ab", "BAW12AB", "callsign \"BAW12AB\" was already set ...", false},
        {"", "", "no more blocking of live aircraft \"BAW12AB\"", true},
        {"", "", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        g_blockRequest = false;
        sh->typeAndEnter(BLOCK_CALLSIGN.controlId, r.typed);
        EXPECT_EQ(BLOCK_CALLSIGN.getValue(), r.blocked);
        EXPECT_EQ(stored("BLOCK_CALLSIGN"), r.blocked);
        EXPECT_EQ(box(BLOCK_CALLSIGN), r.blocked);
        EXPECT_EQ(message(), r.message);
        EXPECT_EQ(g_blockRequest.load(), r.request);
        EXPECT_EQ(sh->isEnabled(g_unblockButton.controlId), !r.blocked.empty());
        if (!r.message.empty()) {
            EXPECT_TRUE(log.contains(r.message));
        }
    }
}

TEST_F(ControlsTest, DestinationIsCheckedLookedUpAndSet)
{
    gf_frameServices().findAirport = [this](const std::string& code) -> std::optional<LatLon> {
        rec.add("findAirport(" + code + ")");
        if (code == "EGLL") return LatLon{51.47, -0.45};
        return std::nullopt;
    };
    struct Row {
        std::string typed;
        std::string destination;
        std::string message;
        bool reReadEnabled;
    };
    const std::vector<Row> rows = {
        {"egl", "", "destination \"egl\" is not valid", true},
        {"zzzz", "", "destination \"ZZZZ\" is unknown ...", true},
        {"egll", "EGLL", "New destination: EGLL", false},
        {"EGLL", "EGLL", "destination \"EGLL\" was already set ...", false},
        {"", "", "destination set to empty", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        sh->typeAndEnter(DESTINATION.controlId, r.typed);
        EXPECT_EQ(DESTINATION.getValue(), r.destination);
        EXPECT_EQ(message(), r.message);
        EXPECT_EQ(sh->isEnabled(g_reReadButton.controlId), r.reReadEnabled);
        EXPECT_TRUE(log.contains(r.message));
    }
    EXPECT_EQ(rec.count("findAirport(EGLL)"), 1);
    EXPECT_EQ(rec.count("putParkAirportFirst(EGLL)"), 1) << "no main loop yet: at once";
    EXPECT_EQ(stored("DESTINATION"), "EGLL") << "an emptied destination lives in memory only";
}

// The destination stays first in the park airport list: a re-read would put the
// list back in its file's order, so Re-read stays disabled while a destination
// is set, whether a renewal or the main loop's re-read enables the controls.
TEST_F(ControlsTest, ReReadStaysDisabledWhileADestinationIsSet)
{
    auto& s = gf_frameServices();
    s.findAirport = [](const std::string&) -> std::optional<LatLon> { return LatLon{48.35, 11.79}; };
    bool secondPending = false;
    s.takeNewSecond = [&] { return std::exchange(secondPending, false); };
    auto seconds = [&](int count) {
        for (int i = 0; i < count; ++i) {
            secondPending = true;
            ASSERT_TRUE(lf_tick());
        }
    };

    sh->typeAndEnter(DESTINATION.controlId, "eddm");
    ASSERT_EQ(DESTINATION.getValue(), "EDDM");
    EXPECT_FALSE(sh->isEnabled(g_reReadButton.controlId));

    gf_disableParkingControls();
    gf_enableParkingControls();
    EXPECT_TRUE(sh->isEnabled(g_flushStaticButton.controlId)) << "the other parking controls come back";
    EXPECT_FALSE(sh->isEnabled(g_reReadButton.controlId)) << "after a renewal";
    sh->clickControl(g_reReadButton.controlId);
    EXPECT_FALSE(g_reReadRequest.load());

    // A re-read the main loop serves (filed before the destination was set).
    g_reReadRequest = true;
    seconds(15);
    EXPECT_EQ(rec.count("rereadParkAirports"), 1);
    EXPECT_FALSE(g_reReadRequest.load());
    EXPECT_FALSE(sh->isEnabled(g_reReadButton.controlId)) << "after the main loop's re-read";
    EXPECT_TRUE(sh->isEnabled(DESTINATION.controlId));

    // Emptying the destination enables Re-read, and a renewal keeps it so.
    sh->typeAndEnter(DESTINATION.controlId, "");
    EXPECT_TRUE(sh->isEnabled(g_reReadButton.controlId));
    gf_disableParkingControls();
    gf_enableParkingControls();
    EXPECT_TRUE(sh->isEnabled(g_reReadButton.controlId));
    gf_resetMainLoopState();
}

// While the main loop runs, the park airport list is the loop's: the window only files the request.
TEST_F(ControlsTest, DestinationDuringTheRunIsHandedToTheMainLoop)
{
    gf_frameServices().findAirport = [](const std::string&) -> std::optional<LatLon> { return LatLon{51.47, -0.45}; };
    g_mainLoopRunning = true;
    sh->typeAndEnter(DESTINATION.controlId, "egll");
    g_mainLoopRunning = false;
    EXPECT_EQ(DESTINATION.getValue(), "EGLL");
    EXPECT_EQ(message(), "New destination: EGLL");
    EXPECT_EQ(rec.count("putParkAirportFirst(EGLL)"), 0) << "not on the window's thread";
    gf_resetMainLoopState();  // drops the request
}

TEST_F(ControlsTest, ParkingAdjustmentAnnouncesTheNext15SecondMark)
{
    struct Row {
        int seconds;
        std::string message;
    };
    g_staticParkingActive = true;
    for (const Row& r : std::vector<Row>{{29, "Vantrell_P3D will respond in 1 second ..."},
                                         {30, "Vantrell_P3D will respond in 15 seconds ..."},
                                         {0, "Vantrell_P3D will respond in 15 seconds ..."}}) {
        SCOPED_TRACE(r.seconds);
        g_secondCounter = r.seconds;
        g_staticRenewalRequest = false;
        g_parkingSettingsChanged = false;
        gf_requestParkingAdjustment();
        EXPECT_EQ(message(), r.message);
        EXPECT_TRUE(g_staticRenewalRequest.load());
        EXPECT_TRUE(g_parkingSettingsChanged.load());
    }
    EXPECT_FALSE(log.contains("will respond in")) << "not logged";

    // Initial load only: the line is cleared, no renewal.
    g_staticRenewalRequest = false;
    INITIAL_LOAD_ONLY.value = true;
    gf_requestParkingAdjustment();
    EXPECT_EQ(message(), "");
    EXPECT_FALSE(g_staticRenewalRequest.load());
    EXPECT_TRUE(g_parkingSettingsChanged.load());

    // No active static parking: nothing at all.
    INITIAL_LOAD_ONLY.value = false;
    g_staticParkingActive = false;
    g_parkingSettingsChanged = false;
    gf_requestParkingAdjustment();
    EXPECT_FALSE(g_staticRenewalRequest.load());
    EXPECT_FALSE(g_parkingSettingsChanged.load());
}

TEST_F(ControlsTest, InstallPathThatDoesNotExistOrCannotBeCheckedIsNotStored)
{
    SIM_INSTALL_PATH.setAndSave("/old/sim");
    const std::string missing = (data.path() / "no such sim").string();
    sh->typeAndEnter(ALL_INSTALL_PATH.controlId, missing);
    EXPECT_EQ(message(), "This install path does not exist: " + missing);

    // A name too long for the file system: neither there nor missing.
    const std::string tooLong = (data.path() / std::string(300, 'p')).string();
    sh->typeAndEnter(ALL_INSTALL_PATH.controlId, tooLong);
    EXPECT_NE(message().find("This install path cannot be checked: " + tooLong), std::string::npos) << message();
    EXPECT_NE(message().find("too long"), std::string::npos) << "the reason is shown: " << message();

    EXPECT_EQ(stored("SIM_INSTALL_PATH"), "/old/sim");
    EXPECT_FALSE(g_exiting.load());

    // Emptied: the stored path goes, nothing is shown.
    sh->typeAndEnter(ALL_INSTALL_PATH.controlId, "  ");
    EXPECT_EQ(stored("SIM_INSTALL_PATH"), "");
    EXPECT_EQ(message(), "");
}

TEST_F(ControlsTest, ExistingInstallPathIsStoredAndRestarts)
{
    gf_showError("No P3D install path detected, type full Install Path above, and press Enter");
    const fs::path sim = data.path() / "Prepar3D v5";
    fs::create_directories(sim);
    sh->typeAndEnter(ALL_INSTALL_PATH.controlId, sim.string());
    EXPECT_EQ(gf_statusText(&MainWindow::errorText), "") << "the error goes";
    EXPECT_EQ(stored("SIM_INSTALL_PATH"), sim.string());
    EXPECT_EQ(message(), "Install path exists, Vantrell_P3D will restart");
    EXPECT_TRUE(log.contains("Install path exists, Vantrell_P3D will restart"));
    EXPECT_TRUE(waitFor([this] { return rec.has("postStart"); })) << "the restart ran";
    EXPECT_TRUE(log.contains("Exiting: RESTART_IPP"));
    EXPECT_TRUE(log.contains("Restarting after 3 seconds"));
}

}  // namespace
