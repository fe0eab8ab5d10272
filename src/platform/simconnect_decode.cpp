// Received frames of the simulator connection turned into the message
// structures of simconnect.h (8-aligned, in storage owned by the connection).
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/simconnect_connection.h"

namespace {

// Sizes the storage first and then builds the message in it, because assign may move the buffer.
// The size is rounded up to whole 8-byte words while dwSize keeps the byte count: 53 bytes take
// (53 + 7) / 8 = 7 words, and dwSize stays 53. A size of 0 means the plain structure. The returned
// pointer lies inside the storage, so the next call on the same storage ends its use.
template <class T>
T* lf_prepare(std::vector<std::uint64_t>& storage, DWORD id, std::size_t size)
{
    if (size < sizeof(T)) size = sizeof(T);
    storage.assign((size + 7) / 8, 0);
    T* msg = new (storage.data()) T{};
    msg->dwSize = static_cast<DWORD>(size);
    msg->dwVersion = simwire::kProtocolVersion;
    msg->dwID = id;
    return msg;
}

// Cuts text that is too long: with a capacity of 256, a text of 300 bytes keeps 255 and the
// terminator goes to index 255. The capacity must be at least 1, since capacity - 1 would wrap
// round at 0.
void lf_copyText(char* dest, std::size_t capacity, const std::string& text)
{
    std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// Reads the part shared by the event messages. It has to run before a derived message reads its
// own fields, because the reader moves forward through the payload.
void lf_readEvent(simwire::Reader& r, SIMCONNECT_RECV_EVENT* e)
{
    e->uGroupID = r.u32();
    e->uEventID = r.u32();
    e->dwData = r.u32();
}

// Builds the message of one frame; nullptr when its payload does not decode.
}  // namespace

// The order of the reads in each case is the order of the fields in the frame, so assignments must
// not be rearranged. Single reads are not checked; done() decides at the end. The result points
// into c and lasts only until c is changed, and a nullptr result may still have overwritten c.
SIMCONNECT_RECV* gf_decodeSimMessage(std::vector<std::uint64_t>& c, const simwire::FrameHeader& h,
                                     std::span<const std::uint8_t> payload)
{
    simwire::Reader r(payload);
    SIMCONNECT_RECV* result = nullptr;
    switch (h.type) {
        case SIMCONNECT_RECV_ID_EXCEPTION: {
            auto* m = lf_prepare<SIMCONNECT_RECV_EXCEPTION>(c, h.type, 0);
            m->dwException = r.u32();
            m->dwSendID = r.u32();
            m->dwIndex = r.u32();
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_OPEN: {
            auto* m = lf_prepare<SIMCONNECT_RECV_OPEN>(c, h.type, 0);
            lf_copyText(m->szApplicationName, sizeof m->szApplicationName, r.text());
            m->dwApplicationVersionMajor = r.u32();
            m->dwApplicationVersionMinor = r.u32();
            m->dwApplicationBuildMajor = r.u32();
            m->dwApplicationBuildMinor = r.u32();
            m->dwSimConnectVersionMajor = r.u32();
            m->dwSimConnectVersionMinor = r.u32();
            m->dwSimConnectBuildMajor = r.u32();
            m->dwSimConnectBuildMinor = r.u32();
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_QUIT:
            result = lf_prepare<SIMCONNECT_RECV_QUIT>(c, h.type, 0);
            break;
        case SIMCONNECT_RECV_ID_EVENT: {
            auto* m = lf_prepare<SIMCONNECT_RECV_EVENT>(c, h.type, 0);
            lf_readEvent(r, m);
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE: {
            auto* m = lf_prepare<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(c, h.type, 0);
            lf_readEvent(r, m);
            m->eObjType = r.u32();
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_EVENT_FILENAME: {
            auto* m = lf_prepare<SIMCONNECT_RECV_EVENT_FILENAME>(c, h.type, 0);
            lf_readEvent(r, m);
            lf_copyText(m->szFileName, sizeof m->szFileName, r.text());
            m->dwFlags = r.u32();
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_EVENT_FRAME: {
            auto* m = lf_prepare<SIMCONNECT_RECV_EVENT_FRAME>(c, h.type, 0);
            lf_readEvent(r, m);
            m->fFrameRate = r.f32();
            m->fSimSpeed = r.f32();
            result = m;
            break;
        }
        case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
        case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE: {
            // Read into locals first: the message size depends on the data block, which comes
            // after these seven fields.
            DWORD fields[7];
            for (DWORD& f : fields) f = r.u32();
            auto data = r.blob();
            // Checked here because this case returns by itself, and before lf_prepare, so that a
            // bad frame leaves c as it was.
            if (!r.done()) return nullptr;
            SIMCONNECT_RECV_SIMOBJECT_DATA probe{};
            // The data block starts at dwData itself, not behind the structure, so the distance is
            // measured on a local object.
            auto offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&probe.dwData) -
                                                   reinterpret_cast<const char*>(&probe));
            // One structure serves both kinds, and dwID keeps them apart. A data block too short
            // to fill the structure still gets its full size.
            auto* m = lf_prepare<SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE>(c, h.type, offset + data.size());
            m->dwRequestID = fields[0];
            m->dwObjectID = fields[1];
            m->dwDefineID = fields[2];
            m->dwFlags = fields[3];
            m->dwentrynumber = fields[4];
            m->dwoutof = fields[5];
            m->dwDefineCount = fields[6];
            // An empty block may have a null pointer, which memcpy does not allow even for a
            // length of 0.
            if (!data.empty())
                std::memcpy(reinterpret_cast<std::uint8_t*>(c.data()) + offset, data.data(), data.size());
            return m;
        }
        case SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID: {
            auto* m = lf_prepare<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>(c, h.type, 0);
            m->dwRequestID = r.u32();
            m->dwObjectID = r.u32();
            result = m;
            break;
        }
        default:
            // A kind this client does not know: handed on as a bare header so
            // that the dispatch can report it.
            return lf_prepare<SIMCONNECT_RECV>(c, h.type, sizeof(SIMCONNECT_RECV));
    }
    return r.done() ? result : nullptr;
}
