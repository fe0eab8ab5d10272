#pragma once
// The labels of the option controls in the options band.
namespace shell {
class Canvas;
}

void paintOptionLabels(shell::Canvas& canvas);
