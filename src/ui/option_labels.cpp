#include "ui/option_labels.h"

#include "platform/window_shell.h"

// The option controls and their labels are laid out with the controls
// themselves; until they exist the options band shows its grid only.
void paintOptionLabels(shell::Canvas& /*canvas*/) {}
