#pragma once
// XML helpers shared by the readers and writers of the program's XML files:
// attribute readers, the saver with its log lines, and the meta block
// `meta`/`info` the program writes into its own files and checks on reading.
#include <filesystem>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "foundation/parameter.h"

// The first attribute of the name; defaults ("", false, 0, 0.0) when the node
// is empty or the attribute is missing.
std::string gf_attributeText(const pugi::xml_node& node, const std::string& name);
bool gf_attributeBool(const pugi::xml_node& node, const std::string& name);
int gf_attributeInt(const pugi::xml_node& node, const std::string& name);
double gf_attributeDouble(const pugi::xml_node& node, const std::string& name);

// Outside bytes as text an XML file can hold: well-formed UTF-8 is kept, other
// bytes are read as Windows-1252; control characters (below 0x20, and 0x7F)
// are dropped.
std::string gf_xmlSafeText(std::string_view bytes);

// "/meta/info[@name='KEY']".
std::string lf_metaXPath(std::string_view key);
bool lf_appendMetaInfo(pugi::xml_node meta, const std::string& key, const std::string& value);
// Appends `meta` with author, version, date and copyright; true when all of it was appended.
bool gf_appendMeta(pugi::xml_node node);
// Reads one meta key into the key object; false (value cleared) when missing.
bool lf_readMetaInfo(const pugi::xml_document& doc, Parameter<std::string>& key);
// True when the document's meta block names author, date and version;
// otherwise logs "meta data incorrect?".
bool gf_checkMeta(const pugi::xml_document& doc);

// Writes the document to the file through a temporary file in the same folder,
// forced to the disk before the rename and with the folder forced after it;
// false when it cannot be written (the old file then stays). Every user file
// is written through here. `byCaller`: the folder is left to the caller, who
// forces it once after writing many files into it (gf_forceFolder).
enum class FolderForce { now, byCaller };
bool gf_writeXmlAtomically(const pugi::xml_document& doc, const std::filesystem::path& path,
                           FolderForce force = FolderForce::now);

// Saves the document (tab indentation, UTF-8) through a temporary file and a
// rename, and logs "\"PATH\" saved" or "could not save to \"PATH\"".
bool gf_saveXml(const pugi::xml_document& doc, const std::filesystem::path& path);
