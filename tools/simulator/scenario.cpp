/*
 * Turns lines of text into calls on a simulator. runAll feeds a stream line by line to run, which
 * cuts off the comment, takes the first word as the command and lets one chain of ifs read the
 * arguments and act. Answers and complaints go to the output stream given at construction. A false
 * result travels from run through runAll to the caller and means that quit or exit was given; a
 * bad command is reported but still returns true, so a script carries on after it.
 */
#include "scenario.h"

#include <charconv>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

namespace vsim {

// Printed as it stands by the help command. The parser does not read it, so a command added to the
// chain in run needs its own line here.
const char* const kScenarioHelp =
    "commands (one per line, '#' starts a comment):\n"
    "  move LAT LON [ALT_FT [HDG_DEG]]   move the user aircraft\n"
    "  teleport LAT LON                  move the user aircraft, keeping altitude and heading\n"
    "  ground on|off                     user aircraft on the ground or not\n"
    "  speed KT                          user ground speed and airspeed\n"
    "  title TEXT | model TEXT           user aircraft title / ATC model\n"
    "  zulu YYYY-MM-DD HH:MM:SS          simulator UTC time\n"
    "  sim run|stop, pause, resume       \"Sim\" event 1 / 0\n"
    "  frame [FPS] | frames N [FPS]      send frame events\n"
    "  second [N]                        let N simulated seconds pass\n"
    "  clock on [FPS] | clock off        automatic frames and seconds\n"
    "  flight FILE                       load a flight (file-name message)\n"
    "  position-changed                  \"PositionChanged\" event\n"
    "  add TAIL LAT LON ALT_FT HDG TITLE  other traffic (prints its object id)\n"
    "  remove ID                         remove an object\n"
    "  exception CODE [SENDID [INDEX]]   send an exception to every client\n"
    "  drop                              close every connection without QUIT\n"
    "  wait SECONDS | wait-client [SECONDS]\n"
    "  state [FILE]                      JSON state to FILE or here\n"
    "  picture FILE [TITLE]              the AI aircraft's tracks as a PNG map\n"
    "  titles                            installed titles\n"
    "  quit                              QUIT to every client and end\n";

namespace {

// The whole word has to be a number: from_chars must stop exactly at its end. "-3.5" and "1e3"
// pass; "12x", "+5" and an empty word do not. After a false result v may already have changed, as
// with "12x".
bool lf_number(const std::string& s, double& v)
{
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc{} && p == s.data() + s.size();
}

// Takes what the earlier >> reads left of the line, so inner spaces survive: after the command
// word, "title  Blue Jet \r" gives "Blue Jet". Nothing left gives an empty string.
std::string lf_rest(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    auto start = rest.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    rest = rest.substr(start);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.pop_back();
    return rest;
}

}  // namespace

bool Scenario::run(const std::string& rawLine)
{
    // Without a '#' find returns npos and substr keeps the whole line. The cut comes before any
    // parsing, so titles and file names end at a '#' too.
    std::string line = rawLine.substr(0, rawLine.find('#'));
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd)) return true;
    std::vector<std::string> words;
    // Reads every remaining word, so nothing is left for lf_rest afterwards. False means a word
    // that is no number, or fewer than min numbers; surplus numbers are accepted. After a bad word
    // v holds the numbers before it.
    auto numbers = [&](std::size_t min, std::vector<double>& v) {
        std::string w;
        while (in >> w) words.push_back(w);
        v.clear();
        for (const auto& x : words) {
            double d;
            if (!lf_number(x, d)) return false;
            v.push_back(d);
        }
        return v.size() >= min;
    };
    std::vector<double> v;
    auto fail = [&] {
        m_out << "? " << rawLine << "   (help lists the commands)\n";
        return true;
    };
    if (cmd == "help") {
        m_out << kScenarioHelp;
    } else if (cmd == "move") {
        if (!numbers(2, v)) return fail();
        // The current state supplies what was left out: "move 47 8 3000" gives three numbers, so
        // only the heading comes from here.
        ObjectState u = m_sim.user();
        m_sim.moveUser(v[0], v[1], v.size() > 2 ? v[2] : u.altitudeFt, v.size() > 3 ? v[3] : u.headingDeg);
    } else if (cmd == "teleport") {
        if (!numbers(2, v)) return fail();
        m_sim.updateUser([&](ObjectState& u) {
            u.lat = v[0];
            u.lon = v[1];
        });
    } else if (cmd == "ground") {
        std::string w;
        in >> w;
        if (w != "on" && w != "off") return fail();
        m_sim.updateUser([&](ObjectState& u) { u.onGround = w == "on"; });
    } else if (cmd == "speed") {
        if (!numbers(1, v)) return fail();
        m_sim.updateUser([&](ObjectState& u) { u.groundSpeedKt = u.airspeedKt = v[0]; });
    } else if (cmd == "title" || cmd == "model") {
        std::string text = lf_rest(in);
        m_sim.updateUser([&](ObjectState& u) { (cmd == "title" ? u.title : u.atcModel) = text; });
    } else if (cmd == "zulu") {
        // The chars swallow the separators; without c1, the month in "2024-05-01" would be read as
        // minus five. The time becomes seconds of the day, so 01:02:03 is 3723.
        int y, mo, d, h, mi, s;
        char c1, c2, c3, c4;
        if (!(in >> y >> c1 >> mo >> c2 >> d >> h >> c3 >> mi >> c4 >> s)) return fail();
        m_sim.setZulu(y, mo, d, h * 3600 + mi * 60 + s);
    } else if (cmd == "sim" || cmd == "pause" || cmd == "resume") {
        std::string w;
        in >> w;
        if (cmd == "sim" && w != "run" && w != "stop") return fail();
        // For pause, w is normally empty and both tests are false, which stops the simulation.
        m_sim.setSimRunning(cmd == "resume" || w == "run");
    } else if (cmd == "frame") {
        numbers(0, v);
        m_sim.sendFrame(v.empty() ? 0.0f : static_cast<float>(v[0]));
    } else if (cmd == "frames") {
        if (!numbers(1, v)) return fail();
        // The count is cut to a whole number, so 2.9 sends two frames, and zero or less sends
        // none.
        for (int i = 0; i < static_cast<int>(v[0]); ++i) m_sim.sendFrame(v.size() > 1 ? static_cast<float>(v[1]) : 0);
    } else if (cmd == "second") {
        numbers(0, v);
        for (int i = 0; i < (v.empty() ? 1 : static_cast<int>(v[0])); ++i) m_sim.tickSecond();
    } else if (cmd == "clock") {
        // The switch word has to be taken first, since numbers would refuse it.
        std::string w;
        in >> w;
        if (w != "on" && w != "off") return fail();
        numbers(0, v);
        m_sim.setAutoClock(w == "on", v.empty() ? 0 : v[0]);
    } else if (cmd == "flight") {
        m_sim.loadFlight(lf_rest(in));
    } else if (cmd == "position-changed") {
        m_sim.positionChanged();
    } else if (cmd == "add") {
        std::string tail;
        double n[5];
        // Read one by one instead of through numbers, which would also consume the title that
        // follows and refuse it.
        if (!(in >> tail >> n[0] >> n[1] >> n[2] >> n[3])) return fail();
        std::string title = lf_rest(in);
        ObjectState u = m_sim.user();
        // Up to 20 ft above the user aircraft's altitude counts as on the ground: with the user at
        // 500 ft, 520 is on the ground and 521 is in the air.
        bool onGround = n[2] <= u.altitudeFt + 20;
        m_out << m_sim.addAircraft(title, tail, n[0], n[1], n[2], n[3], onGround) << "\n";
    } else if (cmd == "remove") {
        if (!numbers(1, v)) return fail();
        if (!m_sim.removeAircraft(static_cast<std::uint32_t>(v[0]))) m_out << "no such object\n";
    } else if (cmd == "exception") {
        if (!numbers(1, v)) return fail();
        m_sim.sendException(static_cast<std::uint32_t>(v[0]), v.size() > 1 ? static_cast<std::uint32_t>(v[1]) : 0,
                            v.size() > 2 ? static_cast<std::uint32_t>(v[2]) : 0);
    } else if (cmd == "drop") {
        m_sim.dropClients();
    } else if (cmd == "wait") {
        if (!numbers(1, v)) return fail();
        // Blocks only the thread that runs the scenario; the simulator's I/O thread goes on
        // serving clients.
        std::this_thread::sleep_for(std::chrono::duration<double>(v[0]));
    } else if (cmd == "wait-client") {
        numbers(0, v);
        auto limit = std::chrono::duration<double>(v.empty() ? 30.0 : v[0]);
        if (!m_sim.waitForOpenClient(std::chrono::duration_cast<std::chrono::milliseconds>(limit)))
            m_out << "no client connected\n";
    } else if (cmd == "state") {
        std::string file = lf_rest(in);
        std::string text = m_sim.stateJson().dump(2);
        if (file.empty()) {
            m_out << text << "\n";
        } else {
            std::ofstream f(file, std::ios::binary);
            f << text << "\n";
            // A failed open leaves the stream failed through the write, so this one test covers it
            // too.
            if (!f) m_out << "cannot write " << file << "\n";
        }
    } else if (cmd == "picture") {
        // The file name is a single word, because the rest of the line is the title.
        std::string file;
        in >> file;
        if (file.empty()) return fail();
        if (!m_sim.writeTrackPicture(file, lf_rest(in))) m_out << "cannot write " << file << "\n";
    } else if (cmd == "titles") {
        for (const auto& t : m_sim.titles()) m_out << t << "\n";
    } else if (cmd == "quit" || cmd == "exit") {
        m_sim.quit();
        return false;
    } else {
        return fail();
    }
    m_out.flush();
    return true;
}

bool Scenario::runAll(std::istream& in)
{
    std::string line;
    while (std::getline(in, line))
        if (!run(line)) return false;
    return true;
}

}  // namespace vsim
