/*
 * Saves the scanned liveries as XML and loads them back, with g_liveries as the source of the one
 * direction and the target of the other. Each record becomes one "liv" element below "liveries",
 * next to the meta data that the reader checks before it takes any record. The priority is not
 * written, so it matters only until the file is saved.
 */
#include "aircraft/liveries_file.h"

#include "aircraft/aircraft_paths.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/xml.h"

#include <fmt/format.h>

bool lf_writeLiveriesScanned()
{
    // An empty list counts as success, and a file from an earlier scan is left as it is.
    if (g_liveries.empty()) return true;
    pugi::xml_document doc;
    gf_appendMeta(doc);
    pugi::xml_node liveries = doc.append_child("liveries");
    for (const LiveryData& livery : g_liveries) lf_appendLiveryElement(liveries, livery);
    if (!gf_saveXml(doc, g_liveriesScannedPath)) return false;
    gf_log(fmt::format("{} liveries in {}", g_liveries.size(), g_liveriesScannedPath.string()));
    return true;
}

void lf_appendLiveryElement(pugi::xml_node liveries, const LiveryData& livery)
{
    pugi::xml_node liv = liveries.append_child("liv");
    liv.append_attribute("airl") = livery.airl.c_str();
    liv.append_attribute("type") = livery.type.c_str();
    // Written only when true; like an empty atcid, a missing attribute stands for the default.
    if (livery.cargo) liv.append_attribute("cargo") = "true";
    liv.append_attribute("title") = livery.title.c_str();
    if (!livery.atcid.empty()) liv.append_attribute("atcid") = livery.atcid.c_str();
}

void lf_readLiveriesScanned()
{
    // Emptied before anything can throw, so a failed read leaves no records of an earlier one.
    g_liveries.clear();
    const std::string path = g_liveriesScannedPath.string();
    pugi::xml_document doc;
    if (!doc.load_file(g_liveriesScannedPath.c_str()))
        throw vtl::UserErrorException(51, fmt::format("File {} not found", path));
    gf_checkMeta(doc);
    const pugi::xml_node liveries = doc.child("liveries");
    if (!liveries) throw vtl::UserErrorException(52, fmt::format("{} does not contain a <liveries> section", path));
    for (const pugi::xml_node liv : liveries.children("liv")) {
        g_liveries.emplace_back(gf_attributeText(liv, "airl"), gf_attributeText(liv, "type"),
                                gf_attributeText(liv, "title"), gf_attributeText(liv, "atcid"), 0,
                                gf_attributeBool(liv, "cargo"));
    }
    if (g_liveries.empty()) throw vtl::UserErrorException(533, path + " does not contain liveries");
    gf_log(fmt::format("{} liveries read from {}", g_liveries.size(), path));
    g_liveries.sort(lf_liveryLess);  // std::list::sort is stable
}
