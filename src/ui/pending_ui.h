#pragma once
// Calls of the option controls' unit into airport code that is not written yet,
// and the controls' own state the airport files reach through here.
namespace pending {

// Forgets that a parking setting was changed in the window (the active park
// airport's file has just been saved with it).
void clearParkingSettingsChanged();

// The number of airports the add-on airport scan put in "TBLO" for offline
// learning (none until the scan exists).
int offlineLearningCount();

} // namespace pending
