/*
 * Reads typed attributes, cleans outside text, and writes and checks the meta block. gf_appendMeta
 * stores one info element per key; gf_checkMeta finds them again by XPath and overwrites the
 * shared meta parameters as it goes. Saving serializes the whole document in memory before a file
 * writer gets the bytes.
 */
#include "foundation/xml.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sstream>

#include <fmt/format.h>

#include "base/utf.h"
#include "foundation/durable_write.h"
#include "foundation/log.h"
#include "foundation/options.h"
#include "foundation/parameter_file.h"
#include "foundation/version.h"
#include "foundation/week_time.h"

std::string gf_attributeText(const pugi::xml_node& node, const std::string& name)
{
    return node.attribute(name.c_str()).as_string("");
}

bool gf_attributeBool(const pugi::xml_node& node, const std::string& name)
{
    return node.attribute(name.c_str()).as_bool(false);
}

int gf_attributeInt(const pugi::xml_node& node, const std::string& name)
{
    return node.attribute(name.c_str()).as_int(0);
}

double gf_attributeDouble(const pugi::xml_node& node, const std::string& name)
{
    const pugi::xml_attribute attr = node.attribute(name.c_str());
    if (!attr) {
        return 0.0;
    }
    // strtod takes the leading number and gives 0.0 for text without one; its decimal point
    // follows the C locale.
    return std::strtod(attr.value(), nullptr);
}

// The key goes in unescaped, so it must not contain an apostrophe.
std::string lf_metaXPath(std::string_view key) { return fmt::format("/meta/info[@name='{}']", key); }

std::string gf_xmlSafeText(std::string_view bytes)
{
    std::string text;
    if (gf_isUtf8(bytes)) {
        text.assign(bytes);
    } else {
        gf_windows1252ToUtf8(bytes, text);
    }
    // Where char is signed, UTF-8 bytes from 0x80 up are negative: without the cast 0xC3 would
    // count as below 0x20 and be dropped. Tabs and line breaks go too.
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    return text;
}

bool lf_appendMetaInfo(pugi::xml_node meta, const std::string& key, const std::string& value)
{
    pugi::xml_node info = meta.append_child("info");
    if (!info) {
        return false;
    }
    pugi::xml_attribute name = info.append_attribute("name");
    if (!name || !name.set_value(key.c_str())) {
        return false;
    }
    pugi::xml_attribute val = info.append_attribute("value");
    return val && val.set_value(value.c_str());
}

bool gf_appendMeta(pugi::xml_node node)
{
    pugi::xml_node meta = node.append_child("meta");
    if (!meta) {
        return false;
    }
    // Stops at the first failure, leaving the entries appended so far in the node.
    return lf_appendMetaInfo(meta, "author", "Vantrell_P3D") &&
           lf_appendMetaInfo(meta, "version", g_programVersion().toString()) &&
           lf_appendMetaInfo(meta, "date", gf_dateText()) &&
           lf_appendMetaInfo(meta, "copyright", g_metaCopyright.getValue());
}

bool lf_readMetaInfo(const pugi::xml_document& doc, Parameter<std::string>& key)
{
    const pugi::xml_node info = doc.select_node(lf_metaXPath(key.name).c_str()).node();
    if (!info) {
        // Cleared so that a value read from an earlier document does not linger.
        key.setValue("");
        return false;
    }
    key.setValue(info.attribute("value").as_string(""));
    return true;
}

bool gf_checkMeta(const pugi::xml_document& doc)
{
    // The order matters on failure: with the date missing, author is already replaced, date is
    // cleared and version keeps its previous value.
    if (lf_readMetaInfo(doc, g_metaAuthor) && lf_readMetaInfo(doc, g_metaDate) &&
        lf_readMetaInfo(doc, g_metaVersion)) {
        return true;
    }
    gf_logError("meta data incorrect?");
    return false;
}

bool gf_writeXmlAtomically(const pugi::xml_document& doc, const std::filesystem::path& path, FolderForce force)
{
    std::ostringstream out;
    doc.save(out);
    // A failed serialization ends here, before the target file is touched.
    if (!out) return false;
    return force == FolderForce::now ? gf_writeFileDurably(path, out.str()) : gf_writeFileLeavingFolder(path, out.str());
}

bool gf_saveXml(const pugi::xml_document& doc, const std::filesystem::path& path)
{
    if (gf_writeXmlAtomically(doc, path)) {
        gf_log(fmt::format("\"{}\" saved", path.string()));
        return true;
    }
    gf_log(fmt::format("could not save to \"{}\"", path.string()));
    return false;
}
