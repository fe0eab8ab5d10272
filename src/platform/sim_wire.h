// Wire format of the simulator connection, shared by the client
// (simconnect_client.cpp) and the simulator stand-in (tools/simulator).
//
// One TCP connection carries frames in both directions. A frame is a 12-byte
// header followed by its payload, every number little-endian:
//     u32 size   whole frame in bytes, header included (12 .. kMaxFrameSize)
//     u32 type   client -> simulator: an Op; simulator -> client: a
//                SIMCONNECT_RECV_ID
//     u32 id     client -> simulator: the packet id of the call (1, 2, ...);
//                simulator -> client: 0
// Payload fields are u32, f32 (bits as u32), f64 (bits as u64), text
// (u16 length, then the bytes, no NUL) and blob (u32 length, then the bytes).
// A frame whose size is out of bounds means the peer is broken: the
// connection is dropped. A frame of a known type whose payload does not decode
// is skipped.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace simwire {

inline constexpr std::uint32_t kProtocolVersion = 1;
inline constexpr std::uint16_t kDefaultPort = 50500;
inline constexpr const char* kDefaultAddress = "127.0.0.1";
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kMaxFrameSize = 64 * 1024;
inline constexpr std::size_t kMaxText = 1024;
inline constexpr std::size_t kMaxBlob = kMaxFrameSize - 256;

// Client requests, one per client call.
enum class Op : std::uint32_t {
    open = 1,                // u32 protocol, text name, u32 configIndex
    close = 2,               // -
    addToDataDefinition = 3, // u32 define, text datum, text units, u32 type, f32 epsilon, u32 datumId
    clearDataDefinition = 4, // u32 define
    requestData = 5,         // u32 request, define, object, period, flags, origin, interval, limit
    requestDataByType = 6,   // u32 request, define, radius, objectType
    setData = 7,             // u32 define, object, flags, arrayCount, unitSize, blob data
    subscribe = 8,           // u32 event, text name
    unsubscribe = 9,         // u32 event
    mapClientEvent = 10,     // u32 event, text name
    addToGroup = 11,         // u32 group, event, maskable
    setGroupPriority = 12,   // u32 group, priority
    transmitEvent = 13,      // u32 object, event, data, group, flags
    aiCreate = 14,           // text title, text tail, f64 lat, lon, alt, pitch, bank, heading,
                             // u32 onGround, airspeed, request
    aiRelease = 15,          // u32 object, request
    aiRemove = 16,           // u32 object, request
    aiSetFlightPlan = 17,    // u32 object, text path, u32 request
};

// Simulator messages (type = SIMCONNECT_RECV_ID), payloads:
//   EXCEPTION 1:            u32 exception, sendId, index
//   OPEN 2:                 text appName, u32 appMajor, appMinor, buildMajor, buildMinor,
//                           scMajor, scMinor, scBuildMajor, scBuildMinor
//   QUIT 3:                 -
//   EVENT 4:                u32 group, event, data
//   EVENT_OBJECT_ADDREMOVE 5: u32 group, event, data (object id), objectType
//   EVENT_FILENAME 6:       u32 group, event, data, text fileName, u32 flags
//   EVENT_FRAME 7:          u32 group, event, data, f32 frameRate, f32 simSpeed
//   SIMOBJECT_DATA 8, SIMOBJECT_DATA_BYTYPE 9:
//                           u32 request, object, define, flags, entry, outOf, defineCount, blob data
//   ASSIGNED_OBJECT_ID 12:  u32 request, object

// Builds one frame, in a buffer of its own or at the end of a given one (a
// batch of frames), so that a frame can be built in place.
class Writer {
public:
    Writer(std::uint32_t type, std::uint32_t id = 0) : m_out(&m_own) { start(type, id); }
    // Appends the frame to `out`; `out` must outlive the writer and is not
    // to be changed otherwise while the writer builds.
    Writer(std::vector<std::uint8_t>& out, std::uint32_t type) : m_out(&out), m_start(out.size()) { start(type, 0); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Writer& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) m_out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Writer& u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i) m_out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Writer& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
    Writer& f64(double v) { return u64(std::bit_cast<std::uint64_t>(v)); }
    // Texts longer than kMaxText are cut (callers check lengths first).
    Writer& text(std::string_view s)
    {
        if (s.size() > kMaxText) s = s.substr(0, kMaxText);
        auto n = static_cast<std::uint16_t>(s.size());
        m_out->push_back(static_cast<std::uint8_t>(n & 0xFF));
        m_out->push_back(static_cast<std::uint8_t>(n >> 8));
        m_out->insert(m_out->end(), s.begin(), s.end());
        return *this;
    }
    Writer& blob(std::span<const std::uint8_t> b)
    {
        u32(static_cast<std::uint32_t>(b.size()));
        m_out->insert(m_out->end(), b.begin(), b.end());
        return *this;
    }
    void setId(std::uint32_t id) { putAt(8, id); }
    std::size_t size() const { return m_out->size() - m_start; }
    // Takes the frame back out of the buffer it was appended to.
    void discard() { m_out->resize(m_start); }
    // The finished frame (size field filled in); in its own buffer, the
    // whole buffer.
    std::vector<std::uint8_t>& finish()
    {
        putAt(0, static_cast<std::uint32_t>(size()));
        return *m_out;
    }

private:
    void start(std::uint32_t type, std::uint32_t id)
    {
        m_out->resize(m_start + kHeaderSize);
        putAt(4, type);
        putAt(8, id);
    }
    void putAt(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) (*m_out)[m_start + at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::vector<std::uint8_t> m_own;
    std::vector<std::uint8_t>* m_out;
    std::size_t m_start = 0;
};

// Reads a payload; every getter fails (and the reader stays failed) past the end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> payload) : m_data(payload) {}
    bool ok() const { return m_ok; }
    // True when everything was read and nothing is left over.
    bool done() const { return m_ok && m_pos == m_data.size(); }

    std::uint32_t u32()
    {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += 4;
        return v;
    }
    std::uint64_t u64()
    {
        if (!need(8)) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += 8;
        return v;
    }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }
    std::string text()
    {
        if (!need(2)) return {};
        std::size_t n = m_data[m_pos] | (static_cast<std::size_t>(m_data[m_pos + 1]) << 8);
        m_pos += 2;
        if (n > kMaxText || !need(n)) {
            m_ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(m_data.data() + m_pos), n);
        m_pos += n;
        return s;
    }
    std::span<const std::uint8_t> blob()
    {
        std::uint32_t n = u32();
        if (!m_ok || n > kMaxBlob || !need(n)) {
            m_ok = false;
            return {};
        }
        auto b = m_data.subspan(m_pos, n);
        m_pos += n;
        return b;
    }

private:
    bool need(std::size_t n)
    {
        if (!m_ok || m_data.size() - m_pos < n) m_ok = false;
        return m_ok;
    }
    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

struct FrameHeader {
    std::uint32_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t id = 0;
};

enum class FrameStatus { incomplete, complete, broken };

// Looks at the start of `buffer`: a complete frame, not yet complete, or a
// size out of bounds (broken).
inline FrameStatus peekFrame(std::span<const std::uint8_t> buffer, FrameHeader& header)
{
    if (buffer.size() < kHeaderSize) return FrameStatus::incomplete;
    Reader r(buffer.first(kHeaderSize));
    header.size = r.u32();
    header.type = r.u32();
    header.id = r.u32();
    if (header.size < kHeaderSize || header.size > kMaxFrameSize) return FrameStatus::broken;
    return buffer.size() < header.size ? FrameStatus::incomplete : FrameStatus::complete;
}

}  // namespace simwire
