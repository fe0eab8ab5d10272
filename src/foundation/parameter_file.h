#pragma once
// "parameters.xml": the file in which the options persist, in the program's
// data folder. Every load and every save of one option is a complete
// load-change-write cycle of the file, serialised by one mutex; the file is
// written to a temporary file and renamed over the old one, and a file that
// does not parse is kept aside, never silently replaced.

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "foundation/parameter.h"
#include "foundation/xml.h"

// The program's data folder: the user's application-data folder joined with
// "Vantrell_P3D", computed on first use. Converts to std::filesystem::path.
class DataFolderPath {
public:
    constexpr DataFolderPath() = default;
    std::filesystem::path path() const;
    operator std::filesystem::path() const { return path(); }  // NOLINT: used like a path
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path() / p; }
    std::string string() const { return path().string(); }
};
extern const DataFolderPath g_dataFolder;

// The options file, the data folder joined with "parameters.xml".
class ParametersFilePath {
public:
    constexpr ParametersFilePath() = default;
    std::filesystem::path path() const { return g_dataFolder / "parameters.xml"; }
    std::string string() const { return path().string(); }
    operator std::string() const { return string(); }  // NOLINT: used like the text path
    operator std::filesystem::path() const { return path(); }  // NOLINT
};
extern const ParametersFilePath g_parametersPath;

// Points the data folder somewhere else (tests, or a folder given on start-up);
// an empty path returns to the application-data folder.
void gf_setDataFolder(const std::filesystem::path& folder);

// Serialises every read-change-write cycle of "parameters.xml".
std::mutex& gf_parametersFileMutex();

// "/parameters/parameter[@name='KEY']".
std::string lf_parameterXPath(const std::string& key);
// True for the folder options lfolder0..9 and afolder0..9.
bool lf_isFolderParameter(const std::string& key);

// Append a `parameter` element with `name` and `value` under an element or the
// document; false (nothing appended) for a null or other node.
bool lf_appendBoolParameter(pugi::xml_node parent, const std::string& key, bool value);
bool lf_appendIntParameter(pugi::xml_node parent, const std::string& key, int value);
bool lf_appendStringParameter(pugi::xml_node parent, const std::string& key, const std::string& value);

// A file that exists but does not parse is renamed to the first free name of
// "parameters.xml.bad", "parameters.xml.bad2", ... and a log line says so.
// True when it was moved aside (or did not exist).
bool gf_keepUnreadableFileAside(const std::filesystem::path& path, const std::string& reason);

// The loader: fills every stored option from the file, creating or completing
// the file. Groups in loading order (see gf_loadParameters).
void lf_readParameterFile(const std::vector<Parameter<bool>*>& group1, const std::vector<CheckBoxParameter*>& group2,
                          const std::vector<Parameter<int>*>& group3, const std::vector<TextBoxParameter<int>*>& group4,
                          const std::vector<Parameter<std::string>*>& group5,
                          const std::vector<TextBoxParameter<std::string>*>& group6);

// Loads every option at start and restart: the loader, the version step, then
// LATERAL_RANGE clamped and g_rangeNm / g_rangeMeters set from it.
void gf_loadParameters();

// Writers of the edit boxes, set by the status window (the loader shows the
// loaded values in the boxes through them). Until set, nothing is shown.
using IntBoxWriter = void (*)(TextBoxParameter<int>&);
using StringBoxWriter = void (*)(TextBoxParameter<std::string>&);
void gf_setOptionBoxWriters(IntBoxWriter intWriter, StringBoxWriter stringWriter);
// Shows the option's value in its edit box through the writers above.
void gf_writeOptionBox(TextBoxParameter<int>& option);
void gf_writeOptionBox(TextBoxParameter<std::string>& option);
// Called by the loader after the options are read (the program's version
// step); until set, nothing runs.
void gf_setAfterLoadStep(void (*step)());
