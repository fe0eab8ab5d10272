#pragma once
// The message and error line of the status window; callable from any thread.
#include <string>
#include <string_view>

void gf_showMessage(const std::string& text, bool log);
void gf_clearMessage();
void gf_showError(std::string_view text);
