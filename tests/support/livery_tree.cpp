/*
 * Writes aircraft folders for the scan tests. Both gf_writeAircraft forms end in the TextForm one,
 * which builds the lines and passes them to gf_writeCfgFile; there they are joined, encoded and
 * written in one go.
 */
#include "support/livery_tree.h"

#include "aircraft/dbase.h"
#include "support/dbase_builder.h"

namespace fs = std::filesystem;

namespace {

TextForm lf_form(CfgEncoding encoding)
{
    switch (encoding) {
    case CfgEncoding::utf8Bom:
        return TextForm::utf8Bom;
    case CfgEncoding::utf16le:
        return TextForm::utf16le;
    // There is no separate form for ansi: it leaves the switch and is written as utf8 without a
    // byte order mark.
    case CfgEncoding::ansi:
        break;
    }
    return TextForm::utf8;
}

} // namespace

void gf_writeCfgFile(const fs::path& file, const std::vector<std::string>& lines, TextForm form)
{
    // A bare file name has an empty parent path, which is no folder to create.
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    gf_writeFile(file, gf_encodeText(text, form));
}

void gf_writeCfgFile(const fs::path& file, const std::vector<std::string>& lines, CfgEncoding encoding)
{
    gf_writeCfgFile(file, lines, lf_form(encoding));
}

void gf_writeAircraft(const fs::path& file, const std::string& atcModel,
                      const std::vector<std::vector<std::string>>& sections, CfgEncoding encoding)
{
    gf_writeAircraft(file, atcModel, sections, lf_form(encoding));
}

void gf_writeAircraft(const fs::path& file, const std::string& atcModel,
                      const std::vector<std::vector<std::string>>& sections, TextForm form)
{
    std::vector<std::string> lines;
    // Sections are numbered from 0 in the order given, so two entries become [fltsim.0] and
    // [fltsim.1].
    for (std::size_t i = 0; i < sections.size(); ++i) {
        lines.push_back("[fltsim." + std::to_string(i) + "]");
        // Each entry needs at least its title, as front() and begin() + 1 are undefined on an
        // empty one.
        lines.push_back("title=" + sections[i].front());
        lines.push_back("sim=sim");
        lines.push_back("model=");
        lines.push_back("texture=");
        lines.insert(lines.end(), sections[i].begin() + 1, sections[i].end());
        lines.push_back("");
    }
    if (!atcModel.empty()) {
        lines.push_back("[General]");
        lines.push_back("atc_model=" + atcModel);
    }
    gf_writeCfgFile(file, lines, form);
    // Created after the configuration file, whose writing has already made the parent folder.
    fs::create_directories(file.parent_path() / "model");
    fs::create_directories(file.parent_path() / "texture");
    gf_writeFile(file.parent_path() / "sim.air", "air");
}

void gf_loadStandardDbaseForTest() { gf_loadDbaseForTest(gf_standardDbase()); }
