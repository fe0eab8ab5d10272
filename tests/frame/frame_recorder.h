#pragma once
// Test helpers for the frame: a call recorder, a virtual clock, and the service
// table wired to them so that start-up, main loop and exit run without the
// simulator, the feed or real sleeps.
#include "frame/services.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

class CallRecorder {
public:
    void add(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    int count(const std::string& call) const;
    bool has(const std::string& call) const { return count(call) > 0; }
    // Index of the first recorded call, -1 when absent.
    int indexOf(const std::string& call) const;
    // Both calls were recorded, the first one before the second.
    bool before(const std::string& first, const std::string& second) const {
        const int a = indexOf(first), b = indexOf(second);
        return a >= 0 && b >= 0 && a < b;
    }
    // Calls that start with the prefix, in order.
    std::vector<std::string> withPrefix(const std::string& prefix) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// A steady clock that only moves when someone sleeps.
class VirtualClock {
public:
    std::chrono::steady_clock::time_point now() const {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns_.load()));
    }
    void advance(std::chrono::nanoseconds d) { ns_ += d.count(); }
    void sleepUntil(std::chrono::steady_clock::time_point t) {
        const auto target = t.time_since_epoch().count();
        auto cur = ns_.load();
        while (cur < target && !ns_.compare_exchange_weak(cur, target)) {
        }
    }

private:
    std::atomic<long long> ns_{1'000'000'000};
};

// Replaces every entry of the frame's list by a recording one with a harmless
// result (only the count of files in a folder stays the program's own).
// Names recorded are the entry names; calls with a value append "(value)".
void gf_useRecordingServices(CallRecorder& rec, VirtualClock& clock);
