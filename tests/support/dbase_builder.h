#pragma once
// Builders of the data files the update server keeps, from plain tables: the
// data base "temp2.xml" with its codes scrambled as the program stores them,
// "AIG-regcodes.xml", and zip archives of them. Used by the tests and by the
// demo data tool; tests hold no scrambled blobs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The stored forms (the inverses of the program's unscrambling).
std::string gf_scrambleModel(const std::string& type);
std::string gf_scrambleWingspanModel(const std::string& type);
// A 3-character code -> 6 characters.
std::string gf_scrambleAirline(const std::string& code);
std::string gf_scrambleRegcode(const std::string& registration);

struct DbaseRegistration {
    std::string reg, airl, type, opr;  // plain; an empty text is written as an empty attribute
    std::string cargo;                 // the attribute's text; "" leaves it out
    bool omitAirline = false;          // no `airl` attribute at all
};

// Plain tables of a data base. Lists of codes are written as entries of a few
// codes each; an empty code is written as an empty item.
struct DbaseTables {
    std::vector<std::string> known, highPerf, heavy, large, buzjet, rotorcraft, cargoTypes;
    std::vector<std::vector<std::string>> similar;
    std::vector<std::string> icaoAirlines, cargoOperators;
    std::vector<std::string> publishers;                                 // one `names` text per group
    std::vector<std::pair<std::string, std::string>> wingspans;          // type, meters text
    std::vector<std::pair<std::string, std::string>> fixes;              // wro, cor
    std::vector<std::string> simaddonAirports;
    std::vector<std::pair<std::string, std::string>> thirdParties;       // pub, arpts text
    std::vector<DbaseRegistration> registrations;
};

struct DbaseSection {
    std::string name;
    std::string xml;  // the whole top-level element
};

// The sixteen sections in the file's usual order.
std::vector<DbaseSection> gf_dbaseSections(const DbaseTables& tables);
// The sections as one document (no root element).
std::string gf_dbaseXml(const std::vector<DbaseSection>& sections);
std::string gf_dbaseXml(const DbaseTables& tables);
// A section of one entry whose attribute holds the text as it stands (stored
// codes, empty items, unscrambled codes).
DbaseSection gf_rawListSection(const std::string& section, const std::string& element, const std::string& attribute,
                               const std::string& text);
// Replaces the section of the same name (or appends it).
void gf_putSection(std::vector<DbaseSection>& sections, DbaseSection section);
// Sections without the named one.
std::vector<DbaseSection> gf_withoutSection(std::vector<DbaseSection> sections, const std::string& name);

// A small data base over every category: A320, A321, B738, B744, B77W, A388,
// CRJ9, C172, C680, EC35, F16, ... with airlines, registrations (D-ABCD style,
// N-numbers, private prefixes), similar groups, fixes and publishers.
DbaseTables gf_standardDbase();

// The data base of the demo: the standard one with the airlines, types and
// registrations of the demo recording and the demo simulator's aircraft.
DbaseTables gf_demoDbase();

struct AigLivery {
    std::string title;
    std::vector<std::string> regs;  // plain
    std::string special;            // the attribute's text; "" leaves it out
};
std::string gf_aigRegcodesXml(const std::vector<AigLivery>& liveries);

// A zip archive of the entries (name, content); a name ending in '/' is a folder.
void gf_writeZip(const std::filesystem::path& zip, const std::vector<std::pair<std::string, std::string>>& entries);
// A zip of one entry whose headers state `statedSize` uncompressed bytes,
// whatever the content's real size (the CRC is the content's).
void gf_writeZipStatingSize(const std::filesystem::path& zip, const std::string& name, const std::string& content,
                            std::uint32_t statedSize);
// The update server's folder as the demo and the end-to-end tests serve it:
// downloads/release/version_P3D.json (the running version), downloads/dbase.zip
// (gf_demoDbase) and downloads/AIG-regcodes.zip (a few demo liveries).
void gf_writeUpdateServerFiles(const std::filesystem::path& folder);

// Reads the tables into the program's data base, as the start-up reads the
// downloaded file (the tables are emptied first; gf_clearDbase empties them again).
void gf_loadDbaseForTest(const DbaseTables& tables);

// Writes the text to a file (binary).
void gf_writeFile(const std::filesystem::path& path, const std::string& bytes);
