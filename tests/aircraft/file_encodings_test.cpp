// The simulator's and the user's text files in every form they come in
// (UTF-8 with and without a mark, Windows-1252, UTF-16 of both byte orders
// with and without a mark): add-ons.cfg with add-on.xml, aircraft.cfg and the
// regcode files give the same folders, titles and registrations in each.
#include "aircraft/addon_packages.h"
#include "aircraft/cfg_reader.h"
#include "aircraft/dbase.h"
#include "aircraft/regcodes.h"
#include "aircraft/scan_reports.h"

#include "support/dbase_builder.h"
#include "support/livery_tree.h"
#include "support/log_capture.h"
#include "support/text_encodings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(FileEncodings, AddOnPackagesGiveTheirFolders)
{
    LogCapture log;
    ::setenv("VNTR_APPDATA", (log.folder() / "appdata").c_str(), 1);
    // The folder name has spaces and umlauts, so the path read from add-ons.cfg must be decoded
    // correctly before add-on.xml can be found in it.
    const fs::path package = log.folder() / "Paket Flugzeuge \xC3\xA4\xC3\xB6\xC3\xBC";
    const fs::path addOnsCfg = log.folder() / "appdata" / "Lockheed Martin" / "Prepar3D v5" / "add-ons.cfg";
    for (const TextFormName& form : gf_everyTextForm()) {
        SCOPED_TRACE(form.name);
        gf_writeCfgFile(addOnsCfg, {"[Package.0]", "Path=" + package.string(), "Active=true"}, form.form);
        gf_writeCfgFile(package / "add-on.xml",
                        {"<SimBase.Document>", "<AddOn.Component>", "<Category>SimObjects</Category>",
                         "<Path>Verkehr M\xC3\xBCnchen</Path>", "</AddOn.Component>", "</SimBase.Document>"},
                        form.form);
        // A new list for each form, so that folders found in one form cannot stand in for a form
        // that gives none.
        std::vector<std::string> folders;
        lf_readAddOnsCfg(folders);
        // The relative path from add-on.xml is joined to the package folder with a backslash,
        // whatever separator the package path itself uses.
        EXPECT_THAT(folders, ElementsAre(package.string() + "\\Verkehr M\xC3\xBCnchen"));
    }
    ::unsetenv("VNTR_APPDATA");
}

TEST(FileEncodings, AircraftCfgKeepsTheTitlesLetters)
{
    LogCapture log;
    gf_loadStandardDbaseForTest();
    // The title ends with the euro sign, which is the single byte 0x80 in Windows-1252 but three
    // bytes in UTF-8. A reader that took Windows-1252 for Latin-1 would get the umlaut right and
    // this sign wrong.
    const std::string title = "Boeing 737-800 UAL Z\xC3\xBCrich \xE2\x82\xAC";
    for (const TextFormName& form : gf_everyTextForm()) {
        SCOPED_TRACE(form.name);
        lf_clearScanReports();
        const fs::path file = log.folder() / form.name / "aircraft.cfg";
        gf_writeAircraft(file, "B738", {{title, "atc_parking_codes=UAL", "atc_id=N123AB"}}, form.form);
        const std::list<LiveryData> records = lf_searchLiveriesinFile(3, file);
        EXPECT_THAT(records, ElementsAre(LiveryData("UAL", "B738", title, "N123AB", 0, false)));
    }
    lf_clearScanReports();
    gf_clearDbase();
}

TEST(FileEncodings, RegcodeFilesKeepTheTitlesLetters)
{
    LogCapture log;
    const std::string title = "Airbus A320 Lufthansa K\xC3\xB6ln";
    for (const TextFormName& form : gf_everyTextForm()) {
        SCOPED_TRACE(form.name);
        const fs::path folder = log.folder() / form.name;
        fs::create_directories(folder);
        // A semicolon ends the title and commas part the registrations; the second line has no
        // semicolon and gives an entry without registrations. The lines end in CR LF, and the CR
        // must not stay on D-AIQL or on the second title. Each form has its own folder because the
        // reader is given a folder, not a file.
        gf_writeFile(folder / "mine.txt", gf_encodeText(title + ";D-AIQK,D-AIQL\r\n" + title + " alt\r\n", form.form));
        std::list<RegcodeEntry> entries;
        EXPECT_TRUE(gf_readRegcodeFiles(folder, entries));
        EXPECT_THAT(entries, ElementsAre(RegcodeEntry{title, {"D-AIQK", "D-AIQL"}, false},
                                         RegcodeEntry{title + " alt", {}, false}));
    }
}

} // namespace
