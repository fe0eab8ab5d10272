#pragma once
// The fixed layout of the status window: its size, the five bands of the
// client area and the colours of texts, bands and squares.
#include "platform/window_shell.h"

// The client area: the five bands fill it. (880 x 516 is the size of the whole
// window with its title bar and borders on a system whose window manager adds
// 40 pixels of them; here the window manager adds its own around the client.)
inline constexpr int kWindowWidth = 880;
inline constexpr int kWindowHeight = 476;

// The bands of the client area, top to bottom; also the repaint targets.
inline constexpr shell::Rect kTitleBand{0, 0, 880, 28};
inline constexpr shell::Rect kStatusBand{0, 28, 880, 112};
inline constexpr shell::Rect kOptionsBand{0, 112, 880, 392};
inline constexpr shell::Rect kParkingBand{0, 392, 880, 448};
inline constexpr shell::Rect kMessageBand{0, 448, 880, 476};
// Everything the paint covers: the whole client area.
inline constexpr shell::Rect kClientArea{0, 0, kWindowWidth, kWindowHeight};

// The two status squares.
inline constexpr shell::Rect kSimSquare{397, 30, 425, 112};
inline constexpr shell::Rect kRtSquare{425, 30, 453, 112};

namespace colour {
inline constexpr shell::Rgb green{50, 205, 50};
inline constexpr shell::Rgb yellow{255, 255, 0};
inline constexpr shell::Rgb red{255, 0, 0};
inline constexpr shell::Rgb black{0, 0, 0};
inline constexpr shell::Rgb white{255, 255, 255};
inline constexpr shell::Rgb grey{160, 160, 160};
inline constexpr shell::Rgb lightBlue{153, 204, 255};
}  // namespace colour

// The font of every text of the window.
inline constexpr shell::Font kWindowFont{16, false, false, false};
