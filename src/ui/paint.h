#pragma once
// Painting of the status window (GUI thread only).
namespace shell {
class Canvas;
}

// Paints the whole client area from the window state.
void gf_paintWindow(shell::Canvas& canvas);
