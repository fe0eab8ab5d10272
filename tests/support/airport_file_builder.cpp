/*
 * Builds the XML text of an airport file in memory and writes it to disk on request. The builder
 * methods change the stored parameters and stands and return the builder, so calls can be chained;
 * text() then renders the current state without changing it, and write() saves that text. The free
 * functions make the stands and uses that are handed to the builder. Values go into the XML as
 * they stand, without escaping, so a caller passes text that is already valid or deliberately is
 * not.
 */
#include "support/airport_file_builder.h"

#include <cmath>
#include <fstream>

#include <fmt/format.h>

AirportFileBuilder& AirportFileBuilder::parameter(const std::string& key, const std::string& value)
{
    // A known key is overwritten in place, so it keeps its position and is written once. That is
    // how a test changes one of the default parameters.
    for (auto& [k, v] : parameters)
        if (k == key) {
            v = value;
            return *this;
        }
    parameters.emplace_back(key, value);
    return *this;
}

AirportFileBuilder& AirportFileBuilder::withoutParameter(const std::string& key)
{
    // Removing a key that is not there changes nothing.
    std::erase_if(parameters, [&](const auto& p) { return p.first == key; });
    return *this;
}

AirportFileBuilder& AirportFileBuilder::stand(BuiltStand s)
{
    stands.push_back(std::move(s));
    return *this;
}

std::string AirportFileBuilder::text() const
{
    std::string out = "<?xml version=\"1.0\"?>\n";
    if (meta)
        out += "<meta>\n\t<info name=\"author\" value=\"Vantrell_P3D\" />\n\t<info name=\"version\" value=\"1.0.0\" />\n"
               "\t<info name=\"date\" value=\"Dec 21, 2026\" />\n</meta>\n";
    out += "<parameters>\n";
    for (const auto& [key, value] : parameters)
        out += fmt::format("\t<parameter name=\"{}\" value=\"{}\" />\n", key, value);
    out += "</parameters>\n<parkpositions>\n";
    for (const BuiltStand& s : stands) {
        std::string attributes = fmt::format("id=\"{}\"", s.id);
        // Six decimals of a degree resolve about 0.11 m of latitude, so coordinates read back can
        // differ from the given ones by that order.
        if (!s.idOnly)
            attributes += fmt::format(" latitude=\"{:.6f}\" longitude=\"{:.6f}\" heading=\"{:.1f}\" radius=\"{:.2f}\"",
                                      s.lat, s.lon, s.heading, s.radius);
        if (!s.flags.empty()) attributes += " " + s.flags;
        if (s.uses.empty()) {
            out += fmt::format("\t<parkpos {} />\n", attributes);
            continue;
        }
        out += fmt::format("\t<parkpos {}>\n", attributes);
        for (const BuiltUse& u : s.uses) {
            // reg is written even when empty, while airl, type and cs are left out when empty and
            // soft appears only when true.
            std::string opt = fmt::format("reg=\"{}\"", u.reg);
            if (!u.airl.empty()) opt += fmt::format(" airl=\"{}\"", u.airl);
            if (!u.type.empty()) opt += fmt::format(" type=\"{}\"", u.type);
            if (u.soft) opt += " soft=\"true\"";
            opt += fmt::format(" day=\"{}\" hh=\"{}\"", u.day, u.hh);
            if (!u.cs.empty()) opt += fmt::format(" cs=\"{}\"", u.cs);
            out += fmt::format("\t\t<opt {} />\n", opt);
        }
        out += "\t</parkpos>\n";
    }
    out += "</parkpositions>\n";
    return out;
}

void AirportFileBuilder::write(const std::filesystem::path& path) const
{
    // A bare file name has an empty parent path, for which there is no folder to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text();
}

std::vector<BuiltStand> gf_standRow(const std::string& prefix, int n, double lat, double lon, double stepM,
                                    double radiusM)
{
    std::vector<BuiltStand> row;
    // Metres become nautical miles, then degrees of latitude, and the cosine widens the step for
    // longitude. At latitude 60, 50 m is 50 / 1852 / 60 = 0.00045 degrees, divided by 0.5 gives
    // 0.0009.
    const double stepLon = stepM / 1852.0 / 60.0 / std::cos(lat * 3.14159265358979323846 / 180.0);
    for (int i = 0; i < n; ++i) {
        BuiltStand s;
        // Numbering starts at 1: prefix "A" and n = 3 give A1, A2 and A3.
        s.id = prefix + std::to_string(i + 1);
        s.lat = lat;
        s.lon = lon + i * stepLon;
        s.radius = radiusM;
        row.push_back(std::move(s));
    }
    return row;
}

BuiltUse gf_use(std::string airl, std::string type, std::string reg, int day, std::string hh, std::string cs,
                bool soft)
{
    BuiltUse u;
    u.airl = std::move(airl);
    u.type = std::move(type);
    u.reg = std::move(reg);
    u.day = day;
    u.hh = std::move(hh);
    u.cs = std::move(cs);
    u.soft = soft;
    return u;
}

BuiltStand gf_stand(std::string id, double lat, double lon, double radiusM, std::string flags,
                    std::vector<BuiltUse> uses)
{
    BuiltStand s;
    s.id = std::move(id);
    s.lat = lat;
    s.lon = lon;
    s.radius = radiusM;
    s.flags = std::move(flags);
    s.uses = std::move(uses);
    return s;
}
