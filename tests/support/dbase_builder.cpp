/*
 * Turns plain tables of aircraft types, airlines and registrations into the XML and zip files that
 * the data base reader and an update folder need. gf_dbaseSections scrambles the codes and renders
 * each table as a named section, and gf_dbaseXml joins the sections into one text. Between these
 * two steps a section can be replaced or dropped by name. gf_standardDbase supplies the contents
 * and gf_demoDbase extends them. The zip writers pack such texts into archives, while
 * gf_loadDbaseForTest sends a table through a temporary file into the real reader.
 */
#include "support/dbase_builder.h"

#include "aircraft/dbase.h"
#include "aircraft/dbase_codes.h"

#include <pugixml.hpp>
#include <zip.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Longer lists are spread over several elements: the 20 known types of the standard table become
// entries of 8, 8 and 4 codes.
constexpr std::size_t kCodesPerEntry = 8;

// Empty items keep their place, so "A", "" and "B" give "A,,B"; an empty list gives an empty text.
std::string lf_join(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? "," : "") + items[i];
    return text;
}

// Prints just this node without an XML declaration, because gf_dbaseXml puts a single one before
// all sections.
std::string lf_text(const pugi::xml_node& node)
{
    std::ostringstream out;
    node.print(out, "\t", pugi::format_default);
    return out.str();
}

// One section of entries each holding a few of the codes in the attribute.
DbaseSection lf_listSection(const char* section, const char* element, const char* attribute,
                            const std::vector<std::string>& codes, std::string (*scramble)(const std::string&))
{
    pugi::xml_document doc;
    pugi::xml_node top = doc.append_child(section);
    // An empty list runs no round and leaves a section element without children.
    for (std::size_t start = 0; start < codes.size(); start += kCodesPerEntry) {
        std::vector<std::string> chunk;
        // Without a scramble function the codes go in as they are. Empty codes are never
        // scrambled, so they stay empty in the list.
        for (std::size_t i = start; i < std::min(codes.size(), start + kCodesPerEntry); ++i)
            chunk.push_back(scramble && !codes[i].empty() ? scramble(codes[i]) : codes[i]);
        // pugixml copies the text, so the temporary string may end with the statement.
        top.append_child(element).append_attribute(attribute) = lf_join(chunk).c_str();
    }
    return {section, lf_text(top)};
}

} // namespace

std::string gf_scrambleModel(const std::string& type) { return gf_shiftCodeText(type, CodeKind::model, true); }

// Wingspan entries have a code kind of their own, so the same type is scrambled here by another
// kind than in the other sections.
std::string gf_scrambleWingspanModel(const std::string& type)
{
    return gf_shiftCodeText(type, CodeKind::wingspanModel, true);
}

// Each shifted character is followed by a filler, which makes six characters out of three: if the
// shift gave "abc", the result would be "aQbxcZ". Any other length throws, so callers with
// optional codes check the length first.
std::string gf_scrambleAirline(const std::string& code)
{
    if (code.size() != 3) throw std::invalid_argument("an airline code has three characters: " + code);
    const std::string shifted = gf_shiftCodeText(code, CodeKind::airline, true);
    static constexpr char kFillers[] = "QxZ";
    return {shifted[0], kFillers[0], shifted[1], kFillers[1], shifted[2], kFillers[2]};
}

std::string gf_scrambleRegcode(const std::string& registration)
{
    return gf_shiftCodeText(registration, CodeKind::regcode, true);
}

// Plain lists go through lf_listSection. Tables with pairs, groups or ready-made texts get a block
// with a document of its own, from which only the top node is printed.
std::vector<DbaseSection> gf_dbaseSections(const DbaseTables& t)
{
    std::vector<DbaseSection> sections;
    sections.push_back(lf_listSection("aircrafts", "aircraft", "types", t.known, gf_scrambleModel));
    sections.push_back(lf_listSection("high_performance", "hpf", "types", t.highPerf, gf_scrambleModel));
    sections.push_back(lf_listSection("heavy", "hvy", "types", t.heavy, gf_scrambleModel));
    sections.push_back(lf_listSection("large", "lar", "types", t.large, gf_scrambleModel));
    sections.push_back(lf_listSection("buzjet", "bzj", "types", t.buzjet, gf_scrambleModel));
    sections.push_back(lf_listSection("rotorcraft", "rot", "types", t.rotorcraft, gf_scrambleModel));
    sections.push_back(lf_listSection("cargo_types", "cargo_type", "types", t.cargoTypes, gf_scrambleModel));
    {
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("similar_types");
        // A group is never split into chunks, since being in the same element is what ties its
        // types together: A320 and A321 share one entry.
        for (const auto& group : t.similar) {
            std::vector<std::string> stored;
            for (const std::string& type : group) stored.push_back(type.empty() ? type : gf_scrambleModel(type));
            top.append_child("similar").append_attribute("types") = lf_join(stored).c_str();
        }
        sections.push_back({"similar_types", lf_text(top)});
    }
    // A non-empty airline code in these two lists must have three characters, or the exception of
    // gf_scrambleAirline ends the whole build.
    sections.push_back(lf_listSection("ICAO_airlines", "ICAO", "codes", t.icaoAirlines, gf_scrambleAirline));
    sections.push_back(lf_listSection("cargo_operators", "ICAO", "codes", t.cargoOperators, gf_scrambleAirline));
    {
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("publishers");
        // Each text becomes one entry with its commas kept, so a single entry can hold several
        // spellings of a name.
        for (const std::string& names : t.publishers) top.append_child("pub").append_attribute("names") = names.c_str();
        sections.push_back({"publishers", lf_text(top)});
    }
    {
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("wingspans");
        for (const auto& [type, meters] : t.wingspans) {
            pugi::xml_node entry = top.append_child("wingspan");
            entry.append_attribute("type") = (type.empty() ? type : gf_scrambleWingspanModel(type)).c_str();
            // An empty span leaves the attribute out altogether, whereas an empty type is still
            // written as an empty attribute.
            if (!meters.empty()) entry.append_attribute("meters") = meters.c_str();
        }
        sections.push_back({"wingspans", lf_text(top)});
    }
    {
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("fixes");
        // Both sides of a fix are written in plain text, unlike the type codes of the other
        // sections.
        for (const auto& [wrong, correct] : t.fixes) {
            pugi::xml_node entry = top.append_child("fx");
            entry.append_attribute("wro") = wrong.c_str();
            entry.append_attribute("cor") = correct.c_str();
        }
        sections.push_back({"fixes", lf_text(top)});
    }
    // The null pointer selects plain text: airport codes are not scrambled.
    sections.push_back(lf_listSection("simaddonsP3D", "simaddonP3D", "arpts", t.simaddonAirports, nullptr));
    {
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("thirdpartiesP3D");
        // The airports come as one text that is already joined, such as "EHAM240,LFPG310", and are
        // written unchanged.
        for (const auto& [publisher, airports] : t.thirdParties) {
            pugi::xml_node entry = top.append_child("thirdpartieP3D");
            entry.append_attribute("pub") = publisher.c_str();
            entry.append_attribute("arpts") = airports.c_str();
        }
        sections.push_back({"thirdpartiesP3D", lf_text(top)});
    }
    {
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("dbase");
        for (const DbaseRegistration& r : t.registrations) {
            pugi::xml_node entry = top.append_child("db");
            entry.append_attribute("reg") = gf_scrambleRegcode(r.reg).c_str();
            // omitAirline gives an entry without the attribute, which is a different case from an
            // empty airline. A code that is not three characters long is written as it is, because
            // gf_scrambleAirline would throw.
            if (!r.omitAirline)
                entry.append_attribute("airl") = (r.airl.size() == 3 ? gf_scrambleAirline(r.airl) : r.airl).c_str();
            entry.append_attribute("type") = (r.type.empty() ? r.type : gf_scrambleModel(r.type)).c_str();
            // The operator follows the same length rule: "DLH" is scrambled, an empty operator
            // stays empty.
            entry.append_attribute("opr") = (r.opr.size() == 3 ? gf_scrambleAirline(r.opr) : r.opr).c_str();
            if (!r.cargo.empty()) entry.append_attribute("cargo") = r.cargo.c_str();
        }
        sections.push_back({"dbase", lf_text(top)});
    }
    return sections;
}

// The sections follow one another at the top level, with no common root element around them.
std::string gf_dbaseXml(const std::vector<DbaseSection>& sections)
{
    std::string xml = "<?xml version=\"1.0\"?>\n";
    for (const DbaseSection& s : sections) xml += s.xml;
    return xml;
}

std::string gf_dbaseXml(const DbaseTables& tables) { return gf_dbaseXml(gf_dbaseSections(tables)); }

// The text is neither scrambled, split nor checked, so the section holds exactly what the caller
// gives.
DbaseSection gf_rawListSection(const std::string& section, const std::string& element, const std::string& attribute,
                               const std::string& text)
{
    pugi::xml_document doc;
    pugi::xml_node top = doc.append_child(section.c_str());
    top.append_child(element.c_str()).append_attribute(attribute.c_str()) = text.c_str();
    return {section, lf_text(top)};
}

// A section of the same name is replaced where it stands, which keeps the order of the others; a
// new name goes to the end.
void gf_putSection(std::vector<DbaseSection>& sections, DbaseSection section)
{
    for (DbaseSection& s : sections) {
        if (s.name == section.name) {
            s = std::move(section);
            return;
        }
    }
    sections.push_back(std::move(section));
}

// Works on its own copy, so the caller's list stays whole. An unknown name returns the list
// unchanged.
std::vector<DbaseSection> gf_withoutSection(std::vector<DbaseSection> sections, const std::string& name)
{
    std::erase_if(sections, [&](const DbaseSection& s) { return s.name == name; });
    return sections;
}

// The lists depend on each other: every type in the class, cargo, similar and wingspan lists is
// also in known. Keep this when adding a type. Not every known type has a wingspan, for example
// AT76 and DR40.
DbaseTables gf_standardDbase()
{
    DbaseTables t;
    t.large = {"A320", "A321", "B738", "CRJ9", "E190", "AT76"};
    t.heavy = {"B744", "B77W", "A388", "A333", "B748"};
    t.buzjet = {"C680", "GLF6"};
    t.rotorcraft = {"EC35", "H60"};
    t.highPerf = {"F16", "EUFI"};
    t.known = {"A320", "A321", "B738", "CRJ9", "E190", "AT76", "B744", "B77W", "A388", "A333",
               "B748", "C680", "GLF6", "EC35", "H60",  "F16",  "EUFI", "C172", "PA28", "DR40"};
    t.cargoTypes = {"B744", "B748", "A333"};
    t.similar = {{"A320", "A321"}, {"B744", "B748", "B77W"}, {"C172", "PA28", "DR40"}};
    t.icaoAirlines = {"DLH", "BAW", "AFR", "KLM", "UAE", "RYR", "GEC", "CLX", "DLA", "EIN", "UAL", "BCS"};
    t.cargoOperators = {"GEC", "CLX", "BCS"};
    t.publishers = {"Aerosoft,Aerosoft GmbH", "FlyTampa", "Orbx,ORBX,FullTerrain"};
    t.wingspans = {{"A320", "35.8"}, {"A321", "35.8"}, {"B738", "35.8"}, {"CRJ9", "24.9"}, {"E190", "28.7"},
                   {"B744", "64.4"}, {"B77W", "64.8"}, {"A388", "79.8"}, {"B748", "68.4"}, {"C680", "22.0"},
                   {"EC35", "10.2"}, {"F16", "9.96"}, {"C172", "11.0"}, {"PA28", "10.7"}};
    t.fixes = {{"A20N", "A320"}, {"B38M", "B738"}};
    t.simaddonAirports = {"EDDF", "EDDM", "LOWW"};
    t.thirdParties = {{"FlyTampa", "EHAM240,LFPG310"}, {"Aerosoft", "EDDF320"}};
    // PVT is not among the listed airlines. D-E and N have an empty type, and the cargo mark
    // occurs both as "yes" and as "true".
    t.registrations = {
        {"D-ABCD", "DLH", "A320", "DLH", "", false}, {"D-AIMA", "DLH", "A388", "DLH", "", false},
        {"G-EUPT", "BAW", "A320", "BAW", "", false}, {"N123AB", "UAL", "B738", "UAL", "", false},
        {"D-ABTK", "GEC", "B744", "GEC", "yes", false}, {"LX-VCV", "CLX", "B748", "CLX", "true", false},
        {"EI-DCL", "RYR", "B738", "RYR", "", false}, {"D-EVTA", "PVT", "C172", "", "", false},
        {"N172VT", "PVT", "C172", "", "", false},    {"D-E", "PVT", "", "", "", false},
        {"N", "PVT", "", "", "", false},             {"A6-EGO", "UAE", "B77W", "UAE", "", false},
    };
    return t;
}

DbaseTables gf_demoDbase()
{
    // Starts from the standard table, so a change there also reaches the demo files.
    DbaseTables t = gf_standardDbase();
    // and the generic airline code, which the liveries of any airline carry
    for (const char* airline : {"EZY", "CFG", "CHX", "CLH", "ZZZ"}) t.icaoAirlines.push_back(airline);
    // Apart from PVT, the airline codes used here must be in icaoAirlines, which is why EZY, CFG,
    // CHX and CLH are added above.
    t.registrations.insert(t.registrations.end(), {
        {"D-ABYA", "DLH", "B748", "DLH", "", false}, {"D-AICA", "CFG", "A320", "CFG", "", false},
        {"D-AISB", "DLH", "A321", "DLH", "", false}, {"G-EUUA", "BAW", "A320", "BAW", "", false},
        {"D-HXBA", "CHX", "EC35", "CHX", "", false}, {"D-AIZA", "DLH", "A320", "DLH", "", false},
        {"D-ACNA", "DLH", "CRJ9", "CLH", "", false}, {"F-HEPA", "AFR", "A320", "AFR", "", false},
        {"F-GSQA", "AFR", "B77W", "AFR", "", false}, {"G-EUYA", "BAW", "A320", "BAW", "", false},
        {"G-EZWA", "EZY", "A320", "EZY", "", false}, {"PH-BXA", "KLM", "B738", "KLM", "", false},
        {"N73251", "UAL", "B738", "UAL", "", false}, {"N680VT", "PVT", "C680", "", "", false},
        {"D-HVTA", "PVT", "EC35", "", "", false},
    });
    return t;
}

std::string gf_aigRegcodesXml(const std::vector<AigLivery>& liveries)
{
    pugi::xml_document doc;
    pugi::xml_node top = doc.append_child("AIG-regcodes");
    for (const AigLivery& livery : liveries) {
        pugi::xml_node entry = top.append_child("livery");
        if (!livery.title.empty()) entry.append_attribute("title") = livery.title.c_str();
        std::vector<std::string> stored;
        // Registrations are scrambled one by one before joining, so the commas between them stay
        // plain.
        for (const std::string& reg : livery.regs) stored.push_back(gf_scrambleRegcode(reg));
        entry.append_attribute("reg") = lf_join(stored).c_str();
        if (!livery.special.empty()) entry.append_attribute("special") = livery.special.c_str();
    }
    std::ostringstream out;
    // Saving the document, unlike lf_text, also writes the XML declaration, so this text is
    // complete by itself.
    doc.save(out, "\t");
    return out.str();
}

void gf_writeZip(const std::filesystem::path& zipPath, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int code = 0;
    // An archive already at this path is emptied first, so no old entries remain.
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw std::runtime_error("cannot create " + zipPath.string());
    for (const auto& [name, content] : entries) {
        // A name ending in a slash makes a folder entry, and its content is ignored.
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip reads the buffer when the archive is closed; the entries outlive that.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        // On success the archive takes over the source; only after a failure must it be freed
        // here. The overwrite flag lets a later entry replace an earlier one of the same name.
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name + " to " + zipPath.string());
        }
    }
    if (zip_close(archive) != 0) {
        // The data is written by zip_close. When that fails the archive is still open, so it has
        // to be discarded to release it.
        zip_discard(archive);
        throw std::runtime_error("cannot write " + zipPath.string());
    }
}

void gf_writeZipStatingSize(const std::filesystem::path& zipPath, const std::string& name, const std::string& content,
                            std::uint32_t statedSize)
{
    // Starts from a correct archive with one entry and then changes only the stated size; the
    // packed data and its checksum stay as they were.
    gf_writeZip(zipPath, {{name, content}});
    std::string bytes;
    {
        // The inner block closes the file before it is written again below.
        std::ifstream in(zipPath, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Writes the size low byte first, as zip files store it: 1000 becomes E8 03 00 00. A position
    // beyond the end throws.
    auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>((statedSize >> (8 * i)) & 0xFF);
    };
    // The uncompressed size in the local header and in the central directory.
    if (bytes.compare(0, 4, "PK\x03\x04") != 0) throw std::runtime_error("no local header in " + zipPath.string());
    put(22);
    const std::size_t central = bytes.find("PK\x01\x02");
    if (central == std::string::npos) throw std::runtime_error("no central directory in " + zipPath.string());
    // The field lies at offset 24 here instead of 22, because a central directory entry has one
    // more two-byte version field before it.
    put(central + 24);
    gf_writeFile(zipPath, bytes);
}

void gf_writeUpdateServerFiles(const std::filesystem::path& folder)
{
    const std::filesystem::path downloads = folder / "downloads";
    // Creates the downloads folder along with release, which the writes below need since
    // gf_writeFile makes no folders.
    std::filesystem::create_directories(downloads / "release");
    gf_writeFile(downloads / "release" / "version_P3D.json", "10.9.4\r\n");
    gf_writeZip(downloads / "dbase.zip", {{"temp2.xml", gf_dbaseXml(gf_demoDbase())}});
    // D-ABTL belongs to a livery but has no registration entry in the demo data base; the other
    // registrations here have one.
    gf_writeZip(downloads / "AIG-regcodes.zip",
                {{"AIG-regcodes.xml", gf_aigRegcodesXml({{"Vantrell Demo A320-200 DLH D-AIZA", {"D-AIZA"}, ""},
                                                         {"Vantrell Demo 747-400F GEC D-ABTK", {"D-ABTK", "D-ABTL"}, "true"},
                                                         {"Vantrell Demo 737-800 UAL N73251", {"N73251"}, ""}})}});
}

// The folder must exist. Binary mode keeps line ends such as "\r\n" and zip data byte for byte.
void gf_writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void gf_loadDbaseForTest(const DbaseTables& tables)
{
    // The counter separates calls within one process and the process id separates processes
    // running at the same time, so no two share a temporary file.
    static std::atomic<int> count{0};
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("vntr-dbase-" + std::to_string(::getpid()) + "-" + std::to_string(++count) +
                                        ".xml");
    gf_writeFile(file, gf_dbaseXml(tables));
    bool read = false;
    try {
        read = gf_readDbaseFile(file);
    } catch (...) {
        // The temporary file is removed before the exception goes on to the test.
        std::filesystem::remove(file);
        throw;
    }
    std::filesystem::remove(file);  // a good read removes it already
    // A reader that returns false without throwing also fails the test here, rather than letting
    // it go on without its data.
    if (!read) throw std::runtime_error("the test data base was not read");
}
