#pragma once
// The option controls' state the airport files reach through here.
namespace pending {

// Forgets that a parking setting was changed in the window (the active park
// airport's file has just been saved with it).
void clearParkingSettingsChanged();

} // namespace pending
