/*
 * Holds the reader states as atomics, and the edition text and repaint function, which are not
 * atomic, behind one mutex. A repaint request is counted first and then passed to the function the
 * window has set, if there is one.
 */
#include "status/reader_status.h"

#include <mutex>

std::atomic<int> g_trafficReaderState{kReaderStopped};
std::atomic<int> g_weatherReaderState{kReaderStopped};
std::atomic<bool> g_rtConnectedShown{false};
// Nothing until the first weather datagram, at the first start as after a restart.
std::atomic<int> g_qnhShown{0};
std::atomic<bool> g_rtProfessional{false};

namespace {
std::mutex s_statusMutex;
std::string s_editionText;
std::function<void()> s_repaint;
std::atomic<unsigned long long> s_repaints{0};
}  // namespace

std::string gf_rtEditionText() {
    std::lock_guard<std::mutex> lock(s_statusMutex);
    return s_editionText;
}

void gf_setRtEditionText(const std::string& text) {
    std::lock_guard<std::mutex> lock(s_statusMutex);
    s_editionText = text;
}

void gf_invalidateStatusBand() {
    s_repaints.fetch_add(1);
    // The function is copied under the lock and called after its release, so it may itself call
    // the functions here without deadlocking on the mutex.
    std::function<void()> repaint;
    {
        std::lock_guard<std::mutex> lock(s_statusMutex);
        repaint = s_repaint;
    }
    if (repaint) repaint();
}

void gf_setStatusBandRepaint(std::function<void()> repaint) {
    std::lock_guard<std::mutex> lock(s_statusMutex);
    s_repaint = std::move(repaint);
}

unsigned long long gf_statusBandRepaints() { return s_repaints.load(); }
