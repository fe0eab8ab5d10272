#pragma once
// The message and error line of the status window; callable from any thread.
#include <string>
#include <string_view>

// Shows the text on the message line (and logs it when `log` is set and the
// text is not empty). Dropped, and not logged, while an error is shown. A
// message stays 25 seconds of the message clock.
void gf_showMessage(const std::string& text, bool log);
// Empties the message line; an error stays.
void gf_clearMessage();
// Shows the text on the red error line and logs "Error TEXT"; it stays until
// gf_clearError or a restart.
void gf_showError(std::string_view text);
// Removes the error and the message.
void gf_clearError();
// The once-per-second step of the main loop: advances the message clock and
// clears a message that has been shown for 25 seconds.
void gf_messageClockTick();
