#pragma once
// Fixtures of the livery scan: aircraft configuration files in the encodings
// the simulator's files come in, with the model and texture folders and the
// air file a section needs, and the standard data base loaded.
#include <filesystem>
#include <string>
#include <vector>

#include "support/text_encodings.h"

enum class CfgEncoding { ansi, utf8Bom, utf16le };

// Writes the lines (CR LF) in the encoding or form; creates the folders.
void gf_writeCfgFile(const std::filesystem::path& file, const std::vector<std::string>& lines, CfgEncoding encoding);
void gf_writeCfgFile(const std::filesystem::path& file, const std::vector<std::string>& lines, TextForm form);
// One [fltsim.N] section per entry: "title=" the first text, then "sim=sim",
// "model=", "texture=" and the entry's further lines; then [General] with
// atc_model (left out when empty). Creates model/, texture/ and sim.air beside it.
void gf_writeAircraft(const std::filesystem::path& file, const std::string& atcModel,
                      const std::vector<std::vector<std::string>>& sections, CfgEncoding encoding);
void gf_writeAircraft(const std::filesystem::path& file, const std::string& atcModel,
                      const std::vector<std::vector<std::string>>& sections, TextForm form);
// Reads gf_standardDbase() into the tables (input/temp2.xml in the current folder).
void gf_loadStandardDbaseForTest();
