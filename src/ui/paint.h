#pragma once
// Painting of the status window.
namespace shell { class Canvas; }

void gf_paintWindow(shell::Canvas& canvas);
