// The stand-in's world: the user aircraft, time, frames and seconds, the
// messages it sends on its own, and the control methods used by tests and
// scenarios.
#include <algorithm>
#include <chrono>
#include <fstream>

#include "platform/simconnect.h"
#include "sim_impl.h"

namespace vsim {

// Sets up a world with the user aircraft already in it, which the methods below rely on when they
// look it up with at().
Simulator::Impl::Impl(Options o) : options(std::move(o))
{
    running = options.simRunning;
    autoClock = options.autoClock;
    // Zero or a negative rate falls back to 30 frames a second.
    frameRate = options.frameRate > 0 ? options.frameRate : 30;
    // Keeps new ids above that of the user aircraft: with a first id of 1 and a user id of 5,
    // counting starts at 6.
    nextObjectId = std::max(options.firstAiObjectId, options.userObjectId + 1);
    zulu = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    ObjectState user;
    user.id = options.userObjectId;
    user.user = true;
    user.title = "Vantrell Demo 737-800 House";
    user.atcModel = "B738";
    user.tailNumber = "N738VT";
    user.lat = 50.0379;
    user.lon = 8.5622;
    // On the ground the altitude is that of the aircraft's reference point, so the static height
    // of the centre of gravity is added to the ground.
    user.altitudeFt = options.groundAltitudeFt + options.staticCgFt;
    user.headingDeg = 250;
    user.onGround = true;
    objects.emplace(user.id, std::move(user));
    // Keys are lower case, so lookups ignore case. emplace keeps the first of two equal titles,
    // whereas loadTitles and addTitle overwrite. The move is harmless to the key, which is built
    // before emplace moves the entry.
    if (!options.installFolder.empty())
        for (auto& t : scanInstalledTitles(options.installFolder)) titles.emplace(gf_toLower(t.title), std::move(t));
}

// The values that belong to no single object, passed to encodeDatum beside the object's state.
WorldInfo Simulator::Impl::world() const
{
    return {options.groundAltitudeFt, options.staticCgFt, options.staticPitchRad, zulu};
}

// at() throws when the object is missing. removeAircraft refuses the user's id, which keeps this
// lookup valid.
ObjectState& Simulator::Impl::userObject()
{
    return objects.at(options.userObjectId);
}

// Clients that have not completed their opening get nothing. Like the other Impl methods here it
// takes no lock; the Simulator methods below lock the mutex before calling them.
void Simulator::Impl::queueAll(const std::vector<std::uint8_t>& frame)
{
    for (auto& c : clients)
        if (c->opened) queue(*c, frame);
}

// eventName has to be lower case, since only the subscribed name is converted: "sim" matches a
// client's "Sim", but passing "Sim" would match nobody. A client with two ids for one event gets a
// message for each, carrying its own id.
void Simulator::Impl::sendSystemEvent(const std::string& eventName, std::uint32_t data)
{
    for (auto& c : clients)
        for (const auto& [ev, name] : c->subscriptions)
            if (gf_toLower(name) == eventName) {
                simwire::Writer w(SIMCONNECT_RECV_ID_EVENT);
                w.u32(SIMCONNECT_UNUSED).u32(ev).u32(data);
                queue(*c, w.finish());
            }
}

// Adds the object type to the fields of a plain event. The type is written as aircraft for all
// objects.
void Simulator::Impl::sendAddRemove(const std::string& eventName, std::uint32_t objectId)
{
    for (auto& c : clients)
        for (const auto& [ev, name] : c->subscriptions)
            if (gf_toLower(name) == eventName) {
                simwire::Writer w(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
                w.u32(SIMCONNECT_UNUSED).u32(ev).u32(objectId).u32(SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
                queue(*c, w.finish());
            }
}

void Simulator::Impl::sendException(Client& c, std::uint32_t code, std::uint32_t sendId, std::uint32_t index)
{
    simwire::Writer w(SIMCONNECT_RECV_ID_EXCEPTION);
    w.u32(code).u32(sendId).u32(index);
    queue(c, w.finish());
}

// Sends nothing when the client has no such definition or when the encoded data exceeds kMaxBlob.
// entry and outOf number the message within an answer made of several; a periodic answer passes 1
// and 1.
void Simulator::Impl::sendObjectData(Client& c, std::uint32_t kind, const DataRequest& r, const ObjectState& o,
                                     std::uint32_t entry, std::uint32_t outOf)
{
    auto d = c.definitions.find(r.defineId);
    if (d == c.definitions.end()) return;
    std::vector<std::uint8_t> data;
    const WorldInfo w = world();
    // Values are appended in the order of the definition, because the message holds no names or
    // offsets and the client reads them by position.
    for (const Datum& datum : d->second) encodeDatum(o, w, datum, data);
    if (data.size() > simwire::kMaxBlob) return;
    simwire::Writer msg(kind);
    msg.u32(r.requestId).u32(o.id).u32(r.defineId).u32(0).u32(entry).u32(outOf);
    // This count is the number of defined values, not of bytes.
    msg.u32(static_cast<std::uint32_t>(d->second.size())).blob(data);
    queue(c, msg.finish());
}

void Simulator::Impl::answerPeriodic(std::uint32_t period)
{
    for (auto& c : clients)
        for (const DataRequest& r : c->periodic) {
            // Frames are the finest step here, so a visual frame also answers the requests made
            // per simulation frame. The other periods must match exactly.
            bool due = r.period == period ||
                       (period == SIMCONNECT_PERIOD_VISUAL_FRAME && r.period == SIMCONNECT_PERIOD_SIM_FRAME);
            if (!due) continue;
            // Clients may name the user aircraft by a fixed alias, which is turned into its real
            // id for the lookup. An object that is gone is passed over and its request stays in
            // the list.
            std::uint32_t obj = r.objectId == SIMCONNECT_OBJECT_ID_USER ? options.userObjectId : r.objectId;
            auto o = objects.find(obj);
            if (o != objects.end()) sendObjectData(*c, SIMCONNECT_RECV_ID_SIMOBJECT_DATA, r, o->second, 1, 1);
        }
}

void Simulator::Impl::doFrame(float rate)
{
    for (auto& c : clients)
        for (const auto& [ev, name] : c->subscriptions)
            if (gf_toLower(name) == "frame") {
                simwire::Writer w(SIMCONNECT_RECV_ID_EVENT_FRAME);
                // The frame rate comes first, then the simulation speed, held at 1.0.
                w.u32(SIMCONNECT_UNUSED).u32(ev).u32(0).f32(rate).f32(1.0f);
                queue(*c, w.finish());
            }
    // After the loop, so a client receives the frame event ahead of the data that belongs to the
    // frame.
    answerPeriodic(SIMCONNECT_PERIOD_VISUAL_FRAME);
}

void Simulator::Impl::doSecond()
{
    // Advanced before anything is sent, so the data of this second already carries the new time.
    ++zulu;
    answerPeriodic(SIMCONNECT_PERIOD_SECOND);
    sendSystemEvent("1sec", 0);
}

void Simulator::Impl::removeObject(std::uint32_t id)
{
    // erase returns how many it removed, so an unknown id or a second removal sends no event.
    if (objects.erase(id) > 0) sendAddRemove("objectremoved", id);
}

// --- control methods -------------------------------------------------------

void Simulator::addTitle(const std::string& title, const std::string& atcModel)
{
    std::lock_guard lock(m->mutex);
    m->titles[gf_toLower(title)] = TitleInfo{title, atcModel, {}};
}

std::size_t Simulator::loadTitles(const std::filesystem::path& installFolder)
{
    // The folder is scanned before the lock is taken, so slow disk reads do not hold up the other
    // users of the mutex.
    auto found = scanInstalledTitles(installFolder);
    std::lock_guard lock(m->mutex);
    for (auto& t : found) m->titles[gf_toLower(t.title)] = t;
    // Counts the titles found, so it can exceed the number added when some differ only in case or
    // were known already.
    return found.size();
}

std::vector<std::string> Simulator::titles() const
{
    std::lock_guard lock(m->mutex);
    std::vector<std::string> out;
    for (const auto& [key, t] : m->titles) out.push_back(t.title);
    return out;
}

ObjectState Simulator::user() const
{
    std::lock_guard lock(m->mutex);
    return m->objects.at(m->options.userObjectId);
}

void Simulator::updateUser(const std::function<void(ObjectState&)>& change)
{
    std::lock_guard lock(m->mutex);
    ObjectState& u = m->userObject();
    // The callback runs with the mutex held and may change any field. The id and the user flag are
    // put back afterwards, since the map key, the lookups and state() depend on them.
    change(u);
    u.id = m->options.userObjectId;
    u.user = true;
}

void Simulator::moveUser(double lat, double lon, double altitudeFt, double headingDeg)
{
    // The other fields stay, onGround among them, so a move into the air needs an updateUser call
    // of its own.
    updateUser([&](ObjectState& u) {
        u.lat = lat;
        u.lon = lon;
        u.altitudeFt = altitudeFt;
        u.headingDeg = headingDeg;
    });
}

void Simulator::setZulu(int year, int month, int day, int secondsOfDay)
{
    using namespace std::chrono;
    auto d = sys_days{std::chrono::year{year} / month / day};
    std::lock_guard lock(m->mutex);
    // Days since 1970 times 86400, plus the seconds: 2 January 1970 with 3600 gives 86400 + 3600 =
    // 90000. secondsOfDay is not checked, so 86400 or more runs into the next day.
    m->zulu = d.time_since_epoch().count() * 86400LL + secondsOfDay;
}

void Simulator::setSimRunning(bool running)
{
    std::lock_guard lock(m->mutex);
    m->running = running;
    // Sent on each call, even when the value did not change.
    m->sendSystemEvent("sim", running ? 1 : 0);
}

bool Simulator::simRunning() const
{
    std::lock_guard lock(m->mutex);
    return m->running;
}

void Simulator::sendFrame(float frameRate)
{
    std::lock_guard lock(m->mutex);
    // Zero or a negative rate stands for the simulator's own frame rate.
    m->doFrame(frameRate > 0 ? frameRate : static_cast<float>(m->frameRate));
}

void Simulator::tickSecond()
{
    std::lock_guard lock(m->mutex);
    m->doSecond();
}

void Simulator::setAutoClock(bool on, double frameRate)
{
    std::lock_guard lock(m->mutex);
    m->autoClock = on;
    if (frameRate > 0) m->frameRate = frameRate;
    // Both deadlines start from now, so time that passed while the clock was off is not made up in
    // a burst. They are stored before wake(), so that whoever is woken finds the new values.
    m->nextFrame = m->nextSecond = std::chrono::steady_clock::now();
    m->wake();
}

void Simulator::loadFlight(const std::string& fileName)
{
    std::lock_guard lock(m->mutex);
    for (auto& c : m->clients)
        for (const auto& [ev, name] : c->subscriptions)
            if (gf_toLower(name) == "flightloaded") {
                simwire::Writer w(SIMCONNECT_RECV_ID_EVENT_FILENAME);
                // Cut to one character less than SIMCONNECT_MAX_PATH, which leaves room for the
                // closing zero in the fixed-size field.
                w.u32(SIMCONNECT_UNUSED).u32(ev).u32(0).text(fileName.substr(0, SIMCONNECT_MAX_PATH - 1)).u32(0);
                m->queue(*c, w.finish());
            }
}

void Simulator::positionChanged()
{
    std::lock_guard lock(m->mutex);
    m->sendSystemEvent("positionchanged", 0);
}

std::uint32_t Simulator::addAircraft(const std::string& title, const std::string& tailNumber, double lat, double lon,
                                     double altitudeFt, double headingDeg, bool onGround)
{
    std::lock_guard lock(m->mutex);
    ObjectState o;
    o.id = m->nextObjectId++;
    o.title = title;
    o.tailNumber = tailNumber;
    o.lat = lat;
    o.lon = lon;
    o.altitudeFt = altitudeFt;
    o.headingDeg = headingDeg;
    o.onGround = onGround;
    // A title that is not installed still gives an object, with its model left at the default.
    if (auto t = m->titles.find(gf_toLower(title)); t != m->titles.end()) o.atcModel = t->second.atcModel;
    // Kept aside because o is moved into the map on the next line. The event follows the
    // insertion, so the object exists by the time clients hear of it.
    std::uint32_t id = o.id;
    m->objects.emplace(id, std::move(o));
    m->sendAddRemove("objectadded", id);
    return id;
}

bool Simulator::removeAircraft(std::uint32_t id)
{
    std::lock_guard lock(m->mutex);
    // The user aircraft cannot be removed, as user(), state() and userObject() look it up without
    // a check.
    if (id == m->options.userObjectId || !m->objects.contains(id)) return false;
    m->removeObject(id);
    return true;
}

void Simulator::sendException(std::uint32_t code, std::uint32_t sendId, std::uint32_t index)
{
    std::lock_guard lock(m->mutex);
    for (auto& c : m->clients)
        if (c->opened) m->sendException(*c, code, sendId, index);
}

// Puts a header before any payload, so tests can send types and contents that the other methods do
// not produce. The length includes the header, and header bytes beyond length and type stay zero.
void Simulator::sendRaw(std::uint32_t type, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> frame(simwire::kHeaderSize + payload.size(), 0);
    auto put = [&](std::size_t at, std::uint32_t v) {
        // Lowest byte first, whatever the machine's own order: 0x112 becomes 12 01 00 00.
        for (int i = 0; i < 4; ++i) frame[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, static_cast<std::uint32_t>(simwire::kHeaderSize + payload.size()));
    put(4, type);
    std::copy(payload.begin(), payload.end(), frame.begin() + simwire::kHeaderSize);
    sendRawBytes(frame);
}

// The bytes go out as given, with no check that the length field fits, which allows malformed
// messages in tests.
void Simulator::sendRawBytes(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard lock(m->mutex);
    m->queueAll(bytes);
}

State Simulator::state() const
{
    std::lock_guard lock(m->mutex);
    State s;
    s.simRunning = m->running;
    s.zuluEpochSeconds = m->zulu;
    s.clients = m->clients.size();
    // The user aircraft comes first whatever its id. The loop then skips it by its flag, so it is
    // not listed twice.
    s.objects.push_back(m->objects.at(m->options.userObjectId));
    for (const auto& [id, o] : m->objects)
        if (!o.user) s.objects.push_back(o);
    return s;
}

nlohmann::json Simulator::stateJson() const
{
    return toJson(state());
}

std::optional<ObjectState> Simulator::object(std::uint32_t id) const
{
    std::lock_guard lock(m->mutex);
    auto it = m->objects.find(id);
    if (it == m->objects.end()) return std::nullopt;
    return it->second;
}

std::optional<ObjectState> Simulator::objectByTail(const std::string& tailNumber) const
{
    std::lock_guard lock(m->mutex);
    // The user aircraft is searched too. With equal tail numbers the first in the order of the map
    // is returned, as a copy.
    for (const auto& [id, o] : m->objects)
        if (o.tailNumber == tailNumber) return o;
    return std::nullopt;
}

std::vector<CallRecord> Simulator::calls() const
{
    std::lock_guard lock(m->mutex);
    return {m->callLog.begin(), m->callLog.end()};
}

std::uint64_t Simulator::callCount(const std::string& kind) const
{
    std::lock_guard lock(m->mutex);
    // find and not [], so asking for an unknown kind gives 0 without adding an entry.
    auto it = m->callCounts.find(kind);
    return it == m->callCounts.end() ? 0 : it->second;
}

void Simulator::clearCalls()
{
    std::lock_guard lock(m->mutex);
    // The log and the counts are cleared under one lock, so no caller sees one emptied without the
    // other.
    m->callLog.clear();
    m->callCounts.clear();
}

}  // namespace vsim
