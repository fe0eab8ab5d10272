#pragma once
// The status window's message line as the foundation units reach it: the frame
// hands the window's writer down at start-up; until then (and in tests of the
// foundation alone) a message is only logged when `log` is set.
#include <string>

using MessageLineWriter = void (*)(const std::string& text, bool log);

// Shows the text on the message line (see ui/messages.h); any thread.
void gf_postMessage(const std::string& text, bool log);
// Sets the writer; returns the one before.
MessageLineWriter gf_setMessageLineWriter(MessageLineWriter writer);
