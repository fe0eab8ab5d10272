#pragma once
// A main window with every option control on the headless shell, the options
// at their defaults in a fresh "parameters.xml", the frame's services recorded,
// and the controls enabled as after the start-up. Helpers read the message line
// and the stored values.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "frame/entry.h"
#include "frame/exit.h"
#include "frame/main_loop.h"
#include "frame/program_state.h"
#include "frame/start_up.h"
#include "frame_recorder.h"
#include "platform/window_shell.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"
#include "records/traffic_filter.h"
#include "status/main_window.h"
#include "ui/option_controls.h"
#include "status/status_texts.h"

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_setDataFolder(data.path());
        gf_resetProgramState();
        gf_useRecordingServices(rec, clock);
        g_startingUp = false;  // the run, unless a test says otherwise
        g_staticParkingActive = false;
        g_staticRenewalBusy = false;
        g_parkingSettingsChanged = false;
        gf_loadParameters();  // every option at its default, the file written once
        parking_percentage.value = parking_percentage.defaultValue;
        MAX_FIT_FL.value = MAX_FIT_FL.defaultValue;
        ALL_INSTALL_PATH.setValue("");
        gf_resetStatusWindow();
        sh = &shell::gf_useHeadlessShell();
        shell::registerWindowClass("Vantrell_P3D controls test", lf_windowProcedure());
        ASSERT_TRUE(initInstance("Vantrell_P3D controls test"));
        for (int id = 32771; id <= 32865; ++id) sh->enableControl(id, true);
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitFor([] { return g_exitThreadsRunning.load() == 0; }));
        g_exiting = false;
        g_exitEnded = false;
        g_exitReason = EXIT_NOT_YET_SET;
        gf_setOptionBoxWriters(nullptr, nullptr);
        g_mainWindow.hwnd = false;
        sh->reset();
        gf_resetFrameServices();
        gf_setDataFolder({});
    }

    std::string message() const { return gf_statusText(&MainWindow::messageText); }
    std::string box(const ParameterControl& c) const { return sh->controlText(c.controlId); }
    // The value stored in parameters.xml for a key, or "(none)".
    std::string stored(const std::string& key) const
    {
        pugi::xml_document doc;
        if (!doc.load_file((data.path() / "parameters.xml").c_str())) return "(no file)";
        const auto node = doc.select_node(lf_parameterXPath(key).c_str()).node();
        return node ? node.attribute("value").value() : "(none)";
    }

    LogCapture log;
    TempDir data;
    CallRecorder rec;
    VirtualClock clock;
    shell::HeadlessShell* sh = nullptr;
};
