#pragma once
// The parts of the status window's paint, shared by its files.
#include <string>
#include <string_view>

#include "platform/window_shell.h"

// The texts of the window state, copied under the message mutex at the start
// of a paint, so that nothing is drawn while the mutex is held.
struct PaintTexts {
    std::string messageText;
    std::string errorText;
    std::string userAircraftTitle;
    std::string parkAirportInfo;
    std::string airportFileSource;
    std::string qualityText;
    std::string simText;
    std::string rtEditionText;
    std::string userStandName;
    std::string parkAirportName;
    std::string reservedStandName;
};

// Draws the text with its top-left corner at (x, y), clipped to the rectangle.
// A text that is not valid UTF-8 is not drawn (and logged once).
void lf_textOut(shell::Canvas& canvas, int x, int y, std::string_view text, shell::Rgb colour,
                const shell::Rect& clip);
// Black when enabled, grey otherwise.
void lf_textOut(shell::Canvas& canvas, int x, int y, std::string_view text, bool enabled, const shell::Rect& clip);

void lf_paintStatusPanel(shell::Canvas& canvas, const PaintTexts& texts);
void lf_paintRealTrafficFigures(shell::Canvas& canvas);
void lf_paintParkingBand(shell::Canvas& canvas, const PaintTexts& texts);
