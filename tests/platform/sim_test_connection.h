// A client connection to an in-process simulator stand-in for tests: opens
// through the real client layer (SimConnect.cfg in a fresh current folder)
// and keeps a copy of every message the dispatch hands out.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/simconnect.h"
#include "simulator.h"
#include "support/current_dir.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

struct ReceivedMessage {
    std::vector<std::uint64_t> storage;  // 8-aligned like the original
    DWORD size = 0;
    DWORD id() const { return as<SIMCONNECT_RECV>().dwID; }
    template <class T>
    const T& as() const { return *reinterpret_cast<const T*>(storage.data()); }
    // The data block of a SIMOBJECT_DATA message.
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(&as<SIMCONNECT_RECV_SIMOBJECT_DATA>().dwData); }
    template <class T>
    T dataAt(std::size_t offset) const {
        T v;
        std::memcpy(&v, data() + offset, sizeof v);
        return v;
    }
};

class SimTestConnection {
public:
    explicit SimTestConnection(vsim::Simulator& sim, bool open = true) : cwd(dir.path()) {
        sim.writeClientConfig(dir.path());
        if (open) {
            EXPECT_EQ(SimConnect_Open(&h, "Vantrell_P3D", nullptr, 0, nullptr, 0), S_OK);
        }
    }
    ~SimTestConnection() {
        if (h != nullptr) SimConnect_Close(h);
    }
    SimTestConnection(const SimTestConnection&) = delete;
    SimTestConnection& operator=(const SimTestConnection&) = delete;

    HRESULT pump() { return SimConnect_CallDispatch(h, &SimTestConnection::collect, this); }

    // Pumps until the condition holds (bounded).
    bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return waitFor([&] {
            pump();
            return pred();
        }, limit);
    }
    std::size_t count(DWORD kind) const {
        std::size_t n = 0;
        for (const auto& m : messages) n += m.id() == kind ? 1 : 0;
        return n;
    }
    // The n-th (0-based) message of the kind, pumping until it came.
    const ReceivedMessage* waitForKind(DWORD kind, std::size_t nth = 0) {
        if (!pumpUntil([&] { return count(kind) > nth; })) return nullptr;
        for (const auto& m : messages)
            if (m.id() == kind && nth-- == 0) return &m;
        return nullptr;
    }
    DWORD lastPacketId() const {
        DWORD id = 0;
        EXPECT_EQ(SimConnect_GetLastSentPacketID(h, &id), S_OK);
        return id;
    }
    const std::filesystem::path& folder() const { return dir.path(); }

    HANDLE h = nullptr;
    std::vector<ReceivedMessage> messages;
    std::function<void(SIMCONNECT_RECV*)> onMessage;  // optional, runs inside the dispatch

private:
    static void collect(SIMCONNECT_RECV* p, DWORD cb, void* context) {
        auto* self = static_cast<SimTestConnection*>(context);
        EXPECT_EQ(cb, p->dwSize);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
        ReceivedMessage m;
        m.size = cb;
        m.storage.resize((cb + 7) / 8);
        std::memcpy(m.storage.data(), p, cb);
        self->messages.push_back(std::move(m));
        if (self->onMessage) self->onMessage(p);
    }
    TempDir dir;
    ScopedCurrentDir cwd;
};

// A stand-in started on an ephemeral port with a few installed titles.
inline vsim::Options testSimOptions() {
    vsim::Options o;
    o.port = 0;
    return o;
}
