#pragma once
// Airport files for tests, built from a table: a meta block (or none), the
// parameters, and stands with their learned uses, written as the program's
// own files are, or with any attribute text a test needs.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct BuiltUse {
    std::string reg;
    std::string airl;
    std::string type;
    int day = 1;
    std::string hh;            // half-hour text, as written
    std::string cs;            // "" for no attribute
    bool soft = false;
};

struct BuiltStand {
    std::string id;
    double lat = 0.0;
    double lon = 0.0;
    double heading = 0.0;      // degrees
    double radius = 20.0;      // metres
    std::string flags;         // further attributes as text, e.g. R"(cargo="true")"
    std::vector<BuiltUse> uses;
    bool idOnly = false;       // only the id and the flags (learned files)
};

struct AirportFileBuilder {
    bool meta = true;
    std::vector<std::pair<std::string, std::string>> parameters{
        {"airport_name", "Test Airport"}, {"publisher", "stock"}, {"altitude", "364"}};
    std::vector<BuiltStand> stands;

    AirportFileBuilder& parameter(const std::string& key, const std::string& value);
    AirportFileBuilder& withoutParameter(const std::string& key);
    AirportFileBuilder& stand(BuiltStand stand);
    std::string text() const;
    // Writes the text, creating the folders.
    void write(const std::filesystem::path& path) const;
};

// A stand row of n stands from (lat, lon), one every `stepM` metres east.
std::vector<BuiltStand> gf_standRow(const std::string& prefix, int n, double lat, double lon, double stepM,
                                    double radiusM);

BuiltUse gf_use(std::string airl, std::string type, std::string reg, int day, std::string hh, std::string cs = "",
                bool soft = false);
BuiltStand gf_stand(std::string id, double lat, double lon, double radiusM = 20.0, std::string flags = "",
                    std::vector<BuiltUse> uses = {});
