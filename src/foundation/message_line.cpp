// The hand-down of the message line (see message_line.h).
#include "foundation/message_line.h"

#include <atomic>

#include "foundation/log.h"

namespace {
std::atomic<MessageLineWriter> g_messageLineWriter{nullptr};
}

void gf_postMessage(const std::string& text, bool log) {
    // The pointer is loaded once, so the null test and the call see the same writer even if
    // another thread exchanges it in between.
    if (const MessageLineWriter writer = g_messageLineWriter.load()) {
        writer(text, log);
    } else if (log && !text.empty()) {
        gf_log(text);
    }
}

MessageLineWriter gf_setMessageLineWriter(MessageLineWriter writer) { return g_messageLineWriter.exchange(writer); }
