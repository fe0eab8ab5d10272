#pragma once
// Stand-ins for the option controls' state that the airport files use before
// the controls unit exists; it replaces them with its own.
namespace pending {

// Stand-in: forgets that a parking setting was changed in the window (no
// control records such changes yet).
void clearParkingSettingsChanged();

} // namespace pending
