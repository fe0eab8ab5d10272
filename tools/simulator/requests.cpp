// The stand-in's answers to each client call. Every call is recorded; what
// the real simulator refuses comes back as an EXCEPTION carrying the call's
// packet id.
#include <fmt/format.h>
#include <pugixml.hpp>

#include <cmath>
#include <set>

#include "platform/simconnect.h"
#include "sim_impl.h"

namespace vsim {

namespace {

using simwire::Op;

// Entries must be lower case: the subscribe case lowers the client's spelling before the lookup,
// so a mixed-case entry here would never match. The set is built on the first call and then shared
// by reference.
const std::set<std::string>& lf_systemEvents()
{
    static const std::set<std::string> names = {"sim", "objectadded", "objectremoved", "frame",
                                                 "positionchanged", "flightloaded", "1sec", "4sec",
                                                 "6hz", "pause", "simstart", "simstop", "crashed"};
    return names;
}

// The position in the table is the numeric value of the period, so the order must follow the
// SIMCONNECT_PERIOD enum: 4 gives SECOND, 5 falls off the end and gives UNKNOWN. The fallback is
// needed because requestData logs the period before it checks its range.
const char* lf_periodName(std::uint32_t p)
{
    static const char* const names[] = {"NEVER", "ONCE", "VISUAL_FRAME", "SIM_FRAME", "SECOND"};
    return p < std::size(names) ? names[p] : "UNKNOWN";
}

// Indexed by the SIMCONNECT_SIMOBJECT_TYPE value, so the order is fixed. Used for the log text
// only; a value past the table is logged as UNKNOWN and does not fail.
const char* lf_objectTypeName(std::uint32_t t)
{
    static const char* const names[] = {"USER", "ALL", "AIRCRAFT", "HELICOPTER", "BOAT", "GROUND"};
    return t < std::size(names) ? names[t] : "UNKNOWN";
}

std::string lf_num(std::uint64_t v) { return std::to_string(v); }

// Great-circle distance in metres.
double lf_distanceM(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double rad = 3.14159265358979323846 / 180.0;
    double dlat = (lat2 - lat1) * rad, dlon = (lon2 - lon1) * rad;
    // Haversine formula. One degree of latitude comes to about 111,195 m with the mean earth
    // radius used below. Rounding can push h slightly above 1 for opposite points of the globe,
    // where asin would return NaN, hence the min.
    double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
               std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dlon / 2) * std::sin(dlon / 2);
    return 2 * std::asin(std::sqrt(std::min(1.0, h))) * 6371008.8;
}

// A flight plan file: departure and destination, or false when unreadable.
bool lf_readFlightPlan(std::string path, std::string& departure, std::string& destination)
{
    // Tries the path as given first and then with ".pln" appended, because SimConnect clients
    // usually pass a plan without its extension. On false the two output strings are left
    // untouched.
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) {
        if (!doc.load_file((path + ".pln").c_str())) return false;
    }
    auto plan = doc.child("SimBase.Document").child("FlightPlan.FlightPlan");
    // pugixml returns a null node for a child of a null node, so this single test covers both a
    // missing document element and a missing plan element. Missing IDs are no failure: they come
    // back as empty strings.
    if (!plan) return false;
    departure = plan.child("DepartureID").text().as_string();
    destination = plan.child("DestinationID").text().as_string();
    return true;
}

}  // namespace

// Handlers call this once the payload is decoded but before they validate it, so refused calls are
// in the log too. A quoted list shorter than args leaves the rest bare: kind Map with args 7, GEAR
// and quoted {false, true} becomes Map 7 "GEAR".
void Simulator::Impl::record(Client& c, std::uint32_t sendId, std::string kind, std::vector<std::string> args,
                             std::vector<bool> quoted)
{
    // Counted before the limit is looked at, so the counts go on even when the log itself is
    // switched off with a limit of 0.
    ++callCounts[kind];
    if (options.callLogLimit == 0) return;
    CallRecord r;
    r.client = c.number;
    r.sendId = sendId;
    r.text = kind;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool q = i < quoted.size() && quoted[i];
        r.text += q ? fmt::format(" \"{}\"", args[i]) : " " + args[i];
    }
    // The moves come last because the text above is built from kind and args.
    r.kind = std::move(kind);
    r.args = std::move(args);
    // The newest call goes in at the back and the oldest drop off the front, so the log holds at
    // most callLogLimit entries.
    callLog.push_back(std::move(r));
    while (callLog.size() > options.callLogLimit) callLog.pop_front();
}

// Each known request reads its fields in wire order, tests r.done() before acting on them, records
// the call, then validates and applies it. Many calls are silent on success. The last argument of
// sendException is the 1-based position of the offending parameter, or 0 when no single one is to
// blame.
void Simulator::Impl::handleRequest(Client& c, const simwire::FrameHeader& h, std::span<const std::uint8_t> payload)
{
    simwire::Reader r(payload);
    const std::uint32_t id = h.id;
    // For a payload that does not decode. These returns come before record(), so such a call is
    // neither logged nor counted.
    auto bad = [&] { sendException(c, SIMCONNECT_EXCEPTION_ERROR, id, 0); };
    switch (static_cast<Op>(h.type)) {
        case Op::open: {
            std::uint32_t protocol = r.u32();
            std::string name = r.text();
            std::uint32_t config = r.u32();
            if (!r.done()) return bad();
            record(c, id, "Open", {name, lf_num(config)}, {true});
            // Set before the version check, so a client refused for its protocol still has its
            // name, while opened stays as it was.
            c.name = name;
            if (protocol != simwire::kProtocolVersion)
                return sendException(c, SIMCONNECT_EXCEPTION_VERSION_MISMATCH, id, 1);
            simwire::Writer w(SIMCONNECT_RECV_ID_OPEN);
            w.text(options.appName).u32(options.versionMajor).u32(options.versionMinor);
            w.u32(options.buildMajor).u32(options.buildMinor);
            w.u32(options.versionMajor).u32(0).u32(options.buildMajor).u32(0);
            queue(c, w.finish());
            c.opened = true;
            // Wakes threads waiting for a change in the clients; opened must be set first so that
            // they see it.
            clientsChanged.notify_all();
            return;
        }
        case Op::close:
            record(c, id, "Close", {});
            // Only a flag is raised here, so replies already queued are not cut off by this
            // handler.
            c.closeAfterFlush = true;
            return;
        case Op::addToDataDefinition: {
            Datum d;
            std::uint32_t def = r.u32();
            d.name = r.text();
            d.units = r.text();
            d.type = r.u32();
            float epsilon = r.f32();
            std::uint32_t datumId = r.u32();
            if (!r.done()) return bad();
            record(c, id, "AddToDataDefinition",
                   {lf_num(def), d.name, d.units, dataTypeName(d.type), fmt::format("{}", epsilon), lf_num(datumId)},
                   {false, true, true});
            if (!datumNameKnown(d.name)) return sendException(c, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, id, 2);
            // The type is checked on entry because the size of a definition, which setData relies
            // on, depends on it. Units are stored unchecked; epsilon and the datum ID are only
            // logged.
            if (d.type == SIMCONNECT_DATATYPE_INVALID || d.type >= SIMCONNECT_DATATYPE_MAX)
                return sendException(c, SIMCONNECT_EXCEPTION_INVALID_DATA_TYPE, id, 4);
            // The order of the calls is the layout of the data block: setData walks this list
            // front to back. The first datum creates the definition.
            c.definitions[def].push_back(std::move(d));
            return;
        }
        case Op::clearDataDefinition: {
            std::uint32_t def = r.u32();
            if (!r.done()) return bad();
            record(c, id, "ClearDataDefinition", {lf_num(def)});
            if (c.definitions.erase(def) == 0) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 1);
            return;
        }
        case Op::requestData: {
            DataRequest q;
            q.requestId = r.u32();
            q.defineId = r.u32();
            q.objectId = r.u32();
            q.period = r.u32();
            // These four fields are read to consume the payload and have no further effect here.
            std::uint32_t rest[4];
            for (auto& v : rest) v = r.u32();
            if (!r.done()) return bad();
            record(c, id, "RequestDataOnSimObject",
                   {lf_num(q.requestId), lf_num(q.defineId), lf_num(q.objectId), lf_periodName(q.period)});
            // A request ID has at most one periodic request per client, so a new call replaces the
            // old one. This runs before the checks below: NEVER thereby works as a cancel, and a
            // call that is then refused has still ended the earlier request.
            std::erase_if(c.periodic, [&](const DataRequest& p) { return p.requestId == q.requestId; });
            // Returns before the definition is looked up, so a client can cancel after clearing
            // the definition.
            if (q.period == SIMCONNECT_PERIOD_NEVER) return;
            if (!c.definitions.contains(q.defineId))
                return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 2);
            // The user alias is resolved for the lookup only; q keeps the ID the client sent, also
            // when it is stored as periodic.
            std::uint32_t obj = q.objectId == SIMCONNECT_OBJECT_ID_USER ? options.userObjectId : q.objectId;
            auto it = objects.find(obj);
            if (it == objects.end()) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 3);
            // Answered at once as entry 1 of 1 and never stored.
            if (q.period == SIMCONNECT_PERIOD_ONCE)
                return sendObjectData(c, SIMCONNECT_RECV_ID_SIMOBJECT_DATA, q, it->second, 1, 1);
            // With NEVER and ONCE handled above, just VISUAL_FRAME, SIM_FRAME and SECOND get as
            // far as the periodic list.
            if (q.period > SIMCONNECT_PERIOD_SECOND) return sendException(c, SIMCONNECT_EXCEPTION_INVALID_ENUM, id, 4);
            c.periodic.push_back(q);
            return;
        }
        case Op::requestDataByType: {
            DataRequest q;
            q.requestId = r.u32();
            q.defineId = r.u32();
            std::uint32_t radius = r.u32();
            std::uint32_t type = r.u32();
            if (!r.done()) return bad();
            record(c, id, "RequestDataOnSimObjectType",
                   {lf_num(q.requestId), lf_num(q.defineId), lf_num(radius), lf_objectTypeName(type)});
            if (!c.definitions.contains(q.defineId))
                return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 2);
            // A radius beyond 200 km is refused, as the simulator does.
            if (radius > 200000) return sendException(c, SIMCONNECT_EXCEPTION_OUT_OF_BOUNDS, id, 3);
            const ObjectState& me = userObject();
            std::vector<const ObjectState*> found;
            for (const auto& [oid, o] : objects) {
                if (type == SIMCONNECT_SIMOBJECT_TYPE_USER && !o.user) continue;
                // ALL and AIRCRAFT both match every object, USER only the user's; another type
                // such as BOAT matches none.
                if (type != SIMCONNECT_SIMOBJECT_TYPE_ALL && type != SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT &&
                    type != SIMCONNECT_SIMOBJECT_TYPE_USER)
                    continue;
                // Horizontal distance only, altitude plays no part. The limit is inclusive, so
                // radius 0 still finds an object exactly at the user's position.
                if (lf_distanceM(me.lat, me.lon, o.lat, o.lon) <= radius) found.push_back(&o);
            }
            // Objects are collected before anything is sent because each reply carries the total:
            // three hits go out as 1 of 3, 2 of 3, 3 of 3. With no hit, no reply is sent at all.
            auto n = static_cast<std::uint32_t>(found.size());
            for (std::uint32_t i = 0; i < n; ++i) {
                q.objectId = found[i]->id;
                sendObjectData(c, SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE, q, *found[i], i + 1, n);
            }
            return;
        }
        case Op::setData: {
            // Declarators in one declaration are initialised left to right, so these reads follow
            // the wire order. As arguments of one function call they would have no such guarantee.
            std::uint32_t def = r.u32(), obj = r.u32(), flags = r.u32(), count = r.u32(), unit = r.u32();
            auto data = r.blob();
            if (!r.done()) return bad();
            record(c, id, "SetDataOnSimObject", {lf_num(def), lf_num(obj), lf_num(flags), lf_num(count), lf_num(unit)});
            auto d = c.definitions.find(def);
            if (d == c.definitions.end()) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 1);
            std::uint32_t target = obj == SIMCONNECT_OBJECT_ID_USER ? options.userObjectId : obj;
            auto o = objects.find(target);
            if (o == objects.end()) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 2);
            std::size_t size = definitionSize(d->second);
            // A count of 0 and a count of 1 both mean a single unit.
            std::size_t units = count > 1 ? count : 1;
            // With a definition of three 8-byte values, unit must be 24 and the data 24 bytes, or
            // 48 with a count of 2. The loop below depends on this test, since subspan must not
            // start past the end of the data.
            if (size == 0 || unit != size || data.size() != size * units)
                return sendException(c, SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE, id, 6);
            const WorldInfo w = world();
            std::size_t at = 0;
            // applyDatum returns the bytes it used, which moves the offset on to the next datum.
            for (const Datum& datum : d->second) at += applyDatum(o->second, w, datum, data.subspan(at));
            ObjectState& s = o->second;
            // Derived after the whole block is applied, so it reflects the new altitude and
            // overrides what a datum may have set. With ground at 500 ft and a static CG height of
            // 6 ft, up to 507 ft counts as on the ground. The user's own flag is left alone.
            if (!s.user) s.onGround = s.altitudeFt <= w.groundAltitudeFt + w.staticCgFt + 1.0;
            ++s.positionUpdates;
            if (s.createdByClient) {
                Track& t = tracks[s.id];
                const auto now = std::chrono::steady_clock::now();
                // Keeps at most one point per second however often the client sends positions. The
                // steady clock keeps the spacing right when the wall clock is changed.
                if (t.points.empty() || now - t.lastSample >= std::chrono::seconds(1)) {
                    // Times in the track count from its first point, which therefore gets 0
                    // seconds.
                    if (t.points.empty()) t.firstSample = now;
                    t.tailNumber = s.tailNumber;
                    t.points.push_back({s.lat, s.lon, s.altitudeFt, s.onGround,
                                        std::chrono::duration<double>(now - t.firstSample).count(), s.bankDeg,
                                        s.headingDeg, s.airspeedKt});
                    t.lastSample = now;
                }
            }
            return;
        }
        case Op::subscribe: {
            std::uint32_t ev = r.u32();
            std::string name = r.text();
            if (!r.done()) return bad();
            record(c, id, "SubscribeToSystemEvent", {lf_num(ev), name}, {false, true});
            if (!lf_systemEvents().contains(gf_toLower(name)))
                return sendException(c, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, id, 2);
            // Stored in the client's own spelling, so later comparisons must lower it again.
            // Subscribing again with the same event ID replaces the name.
            c.subscriptions[ev] = name;
            // A client that subscribes while the simulation is running would otherwise have missed
            // the start, so it gets the current state, 1, straight away.
            if (gf_toLower(name) == "sim" && running) {
                simwire::Writer w(SIMCONNECT_RECV_ID_EVENT);
                w.u32(SIMCONNECT_UNUSED).u32(ev).u32(1);
                queue(c, w.finish());
            }
            return;
        }
        case Op::unsubscribe: {
            std::uint32_t ev = r.u32();
            if (!r.done()) return bad();
            record(c, id, "UnsubscribeFromSystemEvent", {lf_num(ev)});
            if (c.subscriptions.erase(ev) == 0) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 1);
            return;
        }
        case Op::mapClientEvent: {
            std::uint32_t ev = r.u32();
            std::string name = r.text();
            if (!r.done()) return bad();
            record(c, id, "MapClientEventToSimEvent", {lf_num(ev), name}, {false, true});
            // The first mapping of an ID stays in force; a second one is refused even when it
            // names the same event.
            if (c.mappedEvents.contains(ev)) return sendException(c, SIMCONNECT_EXCEPTION_EVENT_ID_DUPLICATE, id, 1);
            c.mappedEvents[ev] = name;
            return;
        }
        case Op::addToGroup: {
            std::uint32_t group = r.u32(), ev = r.u32(), maskable = r.u32();
            if (!r.done()) return bad();
            record(c, id, "AddClientEventToNotificationGroup", {lf_num(group), lf_num(ev), lf_num(maskable)});
            // An event must be mapped before it can join a group. Adding the first one creates the
            // group.
            if (!c.mappedEvents.contains(ev)) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 2);
            c.groups[group].push_back(ev);
            return;
        }
        case Op::setGroupPriority: {
            std::uint32_t group = r.u32(), priority = r.u32();
            if (!r.done()) return bad();
            record(c, id, "SetNotificationGroupPriority", {lf_num(group), lf_num(priority)});
            // A group exists only once an event has been added to it, so the priority has to be
            // set after that.
            if (!c.groups.contains(group)) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 1);
            c.groupPriority[group] = priority;
            return;
        }
        case Op::transmitEvent: {
            std::uint32_t obj = r.u32(), ev = r.u32(), data = r.u32(), group = r.u32(), flags = r.u32();
            if (!r.done()) return bad();
            record(c, id, "TransmitClientEvent", {lf_num(obj), lf_num(ev), lf_num(data), lf_num(group), lf_num(flags)});
            // Event IDs are private to each client, so the lookup uses its own map. The event is
            // checked before the object: when both are unknown, the exception points at parameter
            // 2.
            auto m = c.mappedEvents.find(ev);
            if (m == c.mappedEvents.end()) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 2);
            std::uint32_t target = obj == SIMCONNECT_OBJECT_ID_USER ? options.userObjectId : obj;
            auto o = objects.find(target);
            if (o == objects.end()) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 1);
            applyClientEvent(o->second, m->second, data);
            return;
        }
        case Op::aiCreate: {
            std::string title = r.text(), tail = r.text();
            double v[6];
            // In order: latitude, longitude, altitude, pitch, bank, heading. Pitch and bank are
            // left out of the log.
            for (double& x : v) x = r.f64();
            std::uint32_t onGround = r.u32(), airspeed = r.u32(), request = r.u32();
            if (!r.done()) return bad();
            record(c, id, "AICreateNonATCAircraft",
                   {title, tail, fmt::format("{:.6f}", v[0]), fmt::format("{:.6f}", v[1]), fmt::format("{:.1f}", v[2]),
                    fmt::format("{:.1f}", v[5]), lf_num(onGround), lf_num(airspeed), lf_num(request)},
                   {true, true});
            // The titles are keyed in lower case, so the client's spelling may differ in case; the
            // object then takes the installed spelling.
            auto t = titles.find(gf_toLower(title));
            if (t == titles.end()) return sendException(c, SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, id, 1);
            // The user's aircraft is in the same map and does not count as AI. With a limit of 2,
            // three objects mean two AI aircraft, and the next is refused. This relies on the user
            // object being present, as an unsigned 0 - 1 would wrap.
            std::size_t ai = objects.size() - 1;
            if (ai >= options.maxAiObjects) return sendException(c, SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS, id, 0);
            ObjectState o;
            // Taken only after the checks have passed, so a refused creation uses up no ID.
            o.id = nextObjectId++;
            o.createdByClient = true;
            o.title = t->second.title;
            o.atcModel = t->second.atcModel;
            o.tailNumber = tail;
            o.lat = v[0];
            o.lon = v[1];
            o.altitudeFt = v[2];
            o.pitchDeg = v[3];
            o.bankDeg = v[4];
            o.headingDeg = v[5];
            o.onGround = onGround != 0;
            // The request carries one speed, which starts off both the airspeed and the ground
            // speed.
            o.airspeedKt = airspeed;
            o.groundSpeedKt = airspeed;
            std::uint32_t newId = o.id;
            objects.emplace(newId, std::move(o));
            // Queued ahead of the objectadded event, so the creator can match the new ID to its
            // request before it hears of the object as an event.
            simwire::Writer w(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID);
            w.u32(request).u32(newId);
            queue(c, w.finish());
            sendAddRemove("objectadded", newId);
            return;
        }
        case Op::aiRelease:
        case Op::aiRemove: {
            bool release = static_cast<Op>(h.type) == Op::aiRelease;
            std::uint32_t obj = r.u32(), request = r.u32();
            if (!r.done()) return bad();
            record(c, id, release ? "AIReleaseControl" : "AIRemoveObject", {lf_num(obj), lf_num(request)});
            auto o = objects.find(obj);
            if (o == objects.end()) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 1);
            // The user's aircraft can be neither released nor removed by a client.
            if (o->second.user || obj == SIMCONNECT_OBJECT_ID_USER)
                return sendException(c, SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE, id, 1);
            // Release just marks the object, which stays in the world; removal goes through
            // removeObject. The request ID is only logged.
            if (release)
                o->second.released = true;
            else
                removeObject(obj);
            return;
        }
        case Op::aiSetFlightPlan: {
            std::uint32_t obj = r.u32();
            std::string path = r.text();
            std::uint32_t request = r.u32();
            if (!r.done()) return bad();
            record(c, id, "AISetAircraftFlightPlan", {lf_num(obj), path, lf_num(request)}, {false, true});
            auto o = objects.find(obj);
            if (o == objects.end()) return sendException(c, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, id, 1);
            if (o->second.user) return sendException(c, SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE, id, 1);
            std::string dep, dest;
            if (!lf_readFlightPlan(path, dep, dest))
                return sendException(c, SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED, id, 2);
            // The plan is read in full before anything is stored, so a failed load keeps the
            // previous plan. The path is kept as the client sent it, without an added ".pln".
            o->second.flightPlan = path;
            o->second.departure = dep;
            o->second.destination = dest;
            return;
        }
    }
    // A request this stand-in does not know.
    record(c, id, fmt::format("Unknown{}", h.type), {});
    // Reached only when no case matched, since each case returns. The call is logged and counted
    // under its raw number, for example Unknown99 for type 99.
    sendException(c, SIMCONNECT_EXCEPTION_ERROR, id, 0);
}

}  // namespace vsim
