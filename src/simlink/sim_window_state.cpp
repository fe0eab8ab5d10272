// What the simulator link shows in the status window, and the few values it
// takes from the aircraft data base and the RealTraffic link.

#include "simlink/sim_internal.h"
#include "status/reader_status.h"
#include "status/main_window.h"
#include "status/status_texts.h"
#include "status/window_layout.h"

void lf_showSimConnected(bool connected)
{
    g_mainWindow.simConnected = connected;
    gf_repaint(kStatusBand);
}

void lf_showFlightRunning(bool running)
{
    g_mainWindow.flightRunning = running;
    gf_repaint(kStatusBand);
}

void lf_showSimText(const std::string& text)
{
    gf_setStatusText(&MainWindow::simText, text, kStatusBand);
}

void lf_showUserStandName(const std::string& name)
{
    gf_setStatusText(&MainWindow::userStandName, name, kStatusBand);
}

void lf_showUserAircraftTitle(const std::string& title)
{
    gf_setStatusText(&MainWindow::userAircraftTitle, title, kStatusBand);
}

void lf_showWingSpanKnown(bool known)
{
    g_mainWindow.wingSpanKnown = known;
    gf_repaint(kStatusBand);
}

bool lf_rtProfessional()
{
    return g_rtProfessional.load();
}
