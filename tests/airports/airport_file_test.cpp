// Airport files: the stand-list reader, the half-hour text, the parameter
// readers and the writer in both modes, read back field by field.
#include "airports/airport_file.h"

#include "foundation/exceptions.h"
#include "foundation/geometry.h"
#include "foundation/options.h"

#include "support/airport_file_builder.h"
#include "support/log_capture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// EXPECT is used because a fatal assertion needs a function that returns void. After a parse
// failure the caller goes on with whatever was loaded.
pugi::xml_document lf_parse(const std::string& text)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str()));
    return doc;
}

// Takes the builder's text through the real XML parser, so the reader sees what it would see from
// a file. The parsed document is gone once the reader returns, while the stands live on.
std::vector<Stand> lf_readStands(const AirportFileBuilder& file)
{
    std::vector<Stand> stands;
    lf_readParkPositions(lf_parse(file.text()), stands);
    return stands;
}

// Turns slot numbers into the set the file code uses; valid slots are 0 to 47, one for each half
// hour of a day.
HalfHours lf_slots(std::initializer_list<int> slots)
{
    HalfHours h;
    for (const int s : slots) h.set(static_cast<std::size_t>(s));
    return h;
}

// Reads each text into slots and writes those slots back. Reading stops at the first bad item and
// keeps what came before it, so "3,48,5" gives only slot 3 and the good 5 is lost. Writing gives
// ascending numbers without a trailing comma.
TEST(HalfHourText, BothWays)
{
    struct Case {
        std::string text;
        HalfHours slots;
        std::string logged;  // part of the error line, "" for none
        std::string written;
    };
    // The bad items fail in different ways. 48 and -1 are numbers but no slot, "abc" and the empty
    // item are no numbers, and 99999999999 does not fit an int. " 7x" is accepted as 7, since
    // leading blanks are skipped and the conversion stops at the x.
    const std::vector<Case> cases = {
        {"0,1,47", lf_slots({0, 1, 47}), "", "0,1,47"},
        {"3,48,5", lf_slots({3}), "exception invalid bitset position in lf_hours2bitset", "3"},
        {"4,5,", lf_slots({4, 5}), "", "4,5"},
        {"", {}, "", ""},
        {"1,,2", lf_slots({1}), "exception invalid stoi argument in lf_hours2bitset", "1"},
        {" 7x,9", lf_slots({7, 9}), "", "7,9"},
        {"-1", {}, "invalid bitset position", ""},
        {"99999999999", {}, "stoi argument out of range", ""},
        {"abc", {}, "invalid stoi argument", ""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const HalfHours got = lf_hours2bitset(c.text);
        EXPECT_EQ(got, c.slots) << c.text;
        // Written from the slots just read and not from the case's own set, so it shows what a bad
        // text turns into after one load and save.
        EXPECT_EQ(lf_bitset2hours(got), c.written) << c.text;
        // Without an expected error, the name of the function may not appear in the log at all.
        // Otherwise both the error prefix and the expected part must be there; the prefix is
        // shortened for the cases whose text already begins with "exception".
        if (c.logged.empty())
            EXPECT_FALSE(log.contains("lf_hours2bitset")) << c.text;
        else
            EXPECT_TRUE(log.contains("===> " + std::string(c.logged.starts_with("exception") ? "" : "exception ")) &&
                        log.contains(c.logged))
                << c.text;
    }
}

// One stand with five uses covers the forms a use can take: two callsigns, a tow, a registration,
// a soft use and one with no callsign. A second stand checks the helipad flag.
TEST(StandListReader, UsesFieldByField)
{
    LogCapture log;
    AirportFileBuilder file;
    BuiltStand a1 = gf_stand("A1", 50.05, 8.56, 12.34, R"(cargo="true" ramp="false")",
                             {gf_use("DLH", "A320", "", 1, "0,1,47", "ABC123:DEF45"),
                              gf_use("DLH", "A320", "", 2, "3", "TOW 12"),
                              gf_use("EWG", "A319", "D-AIZZ", 3, "5,", "ABC123:"),
                              gf_use("", "", "", 7, "", "A:B:C", true), gf_use("BAW", "B77W", "", 4, "20")});
    // Degrees in the file and radians in memory, so 90 has to come back as a quarter turn.
    a1.heading = 90.0;
    file.stand(a1);
    file.stand(gf_stand("H1", 50.0, 8.5, 20.0, R"(heli="true" cargo="true")"));
    const std::vector<Stand> stands = lf_readStands(file);
    ASSERT_EQ(stands.size(), 2u);
    const Stand& a = stands[0];
    EXPECT_EQ(a.name, "A1");
    EXPECT_DOUBLE_EQ(a.lat, 50.05);
    EXPECT_DOUBLE_EQ(a.heading, 90.0 * kDegToRad);
    // Metres in the file and nautical miles in memory: 12.34 / 1852 is about 0.00666.
    EXPECT_DOUBLE_EQ(a.radius, 12.34 / 1852.0);
    EXPECT_TRUE(a.cargo);
    // Flags that are absent from the file, and those that exist only at run time, have to start
    // out false.
    EXPECT_FALSE(a.ramp || a.heli || a.manual || a.radiusChanged || a.occupied);
    EXPECT_EQ(a.number, 0);
    EXPECT_TRUE(a.realIds.empty());
    // Capacity is checked, not size: room for eight neighbours is reserved before any is added.
    EXPECT_EQ(a.adjacent.capacity(), 8u);

    // The tow is skipped and uses no number.
    ASSERT_EQ(a.options.size(), 4u);
    struct Want {
        std::string airl, type, reg, cs, cs2;
        int seq, day, real;
        HalfHours hh;
    };
    // The numbers in seq are given to the uses that are kept, so EWG, third in the file, becomes 2
    // because the tow before it takes none. A callsign field is split at its colon: "ABC123:DEF45"
    // fills both parts and "ABC123:" only the first, while "A:B:C" keeps just the A. The soft use
    // has real 0.
    const std::vector<Want> want = {
        {"DLH", "A320", "", "ABC123", "DEF45", 1, 1, 1, lf_slots({0, 1, 47})},
        {"EWG", "A319", "D-AIZZ", "ABC123", "", 2, 3, 1, lf_slots({5})},
        {"", "", "", "A", "", 3, 7, 0, {}},
        {"BAW", "B77W", "", "", "", 4, 4, 1, lf_slots({20})},
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        const StandOption& o = a.options[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(o.airl, want[i].airl);
        EXPECT_EQ(o.type, want[i].type);
        EXPECT_EQ(o.reg, want[i].reg);
        EXPECT_EQ(o.cs, want[i].cs);
        EXPECT_EQ(o.cs2, want[i].cs2);
        EXPECT_EQ(o.seq, want[i].seq);
        EXPECT_EQ(o.day, want[i].day);
        EXPECT_EQ(o.real, want[i].real);
        EXPECT_EQ(o.hh, want[i].hh);
        // A use that has just been read starts with status 1, whatever its other fields are.
        EXPECT_EQ(o.status, 1);
    }
    // The reader keeps both flags of a helipad that is also marked cargo.
    EXPECT_TRUE(stands[1].heli);
    EXPECT_TRUE(stands[1].cargo);
    EXPECT_FALSE(log.contains("===>"));
}

// The third stand repeats the first id, so reading ends there: A1 and A2 stay in the caller's
// vector and A3 is not reached.
TEST(StandListReader, RepeatedIdThrows94AndKeepsTheStandsBefore)
{
    LogCapture log;
    AirportFileBuilder file;
    for (const char* id : {"A1", "A2", "A1", "A3"}) file.stand(gf_stand(id, 50.0, 8.0));
    std::vector<Stand> stands;
    try {
        lf_readParkPositions(lf_parse(file.text()), stands);
        FAIL() << "no exception";
    } catch (const vtl::UserErrorException& e) {
        // The error number is part of the exception text itself, so the whole string is compared.
        EXPECT_STREQ(e.what(), "94: Parking position A1 appears more than once?");
    }
    ASSERT_EQ(stands.size(), 2u);
    EXPECT_EQ(stands[1].name, "A2");
}

// Bad attributes may neither throw nor let an unusable number into the geometry. The four stands
// have different ids, one of them missing, because a repeated id would end the reading with error
// 94.
TEST(StandListReader, HostileNumbersReadAsZero)
{
    LogCapture log;
    // The inputs cover text that parses to no finite number, a negative radius, a latitude beyond
    // 90 and a longitude beyond 180, exponents too large for a double, plain junk and attributes
    // that are not there.
    const std::string text = R"(<parkpositions>
      <parkpos id="N" latitude="nan" longitude="inf" heading="-inf" radius="-5" />
      <parkpos id="X" latitude="91" longitude="-181" heading="1e400" radius="1e999" />
      <parkpos id="Y" latitude="junk" />
      <parkpos><opt day="99999999999999" hh="1" /></parkpos>
    </parkpositions>)";
    std::vector<Stand> stands;
    lf_readParkPositions(lf_parse(text), stands);
    ASSERT_EQ(stands.size(), 4u);
    // Position must fall back to exactly zero. For heading and radius the test asks less: finite,
    // and a radius that is not negative.
    for (const Stand& s : stands) {
        EXPECT_EQ(s.lat, 0.0) << s.name;
        EXPECT_EQ(s.lon, 0.0) << s.name;
        EXPECT_TRUE(std::isfinite(s.heading)) << s.name;
        EXPECT_TRUE(std::isfinite(s.radius) && s.radius >= 0.0) << s.name;
    }
    EXPECT_EQ(stands[3].name, "");
    // The day has more digits than an int can hold and reads as 0; the use itself is kept.
    EXPECT_EQ(stands[3].options.at(0).day, 0);
}

// The readers separate a parameter that is not in the file, which gives nullopt, from one that is
// there with a missing or unusable value, which gives false, 0 or an empty text. Callers can thus
// keep a default only where the file is silent.
TEST(ParameterReaders, PresentMissingAndMalformed)
{
    // The meta element stands in front so that the parameters are not simply the first node of the
    // document.
    const pugi::xml_document doc = lf_parse(R"(<meta/><parameters>
        <parameter name="a" value="true" /><parameter name="b" value="42" /><parameter name="c" value="x" />
        <parameter name="d" /><parameter name="e" value="99999999999" /><parameter name="f" value=" -7 " />
        <parameter name="t" value="some text" />
      </parameters>)");
    EXPECT_EQ(lf_readBoolParameter(doc, "a"), true);
    // A number other than one is no true value: "42" reads as false, and so does a parameter
    // without a value.
    EXPECT_EQ(lf_readBoolParameter(doc, "b"), false);
    EXPECT_EQ(lf_readBoolParameter(doc, "d"), false);
    EXPECT_EQ(lf_readBoolParameter(doc, "zz"), std::nullopt);
    EXPECT_EQ(lf_readIntParameter(doc, "b"), 42);
    EXPECT_EQ(lf_readIntParameter(doc, "c"), 0);
    EXPECT_EQ(lf_readIntParameter(doc, "d"), 0);
    // Too large for an int, and read as 0 rather than cut to some other number.
    EXPECT_EQ(lf_readIntParameter(doc, "e"), 0);
    EXPECT_EQ(lf_readIntParameter(doc, "f"), -7);
    EXPECT_EQ(lf_readIntParameter(doc, "zz"), std::nullopt);
    EXPECT_EQ(lf_readStringParameter(doc, "t"), "some text");
    EXPECT_EQ(lf_readStringParameter(doc, "d"), "");
    EXPECT_EQ(lf_readStringParameter(doc, "zz"), std::nullopt);
    // A key that would break a query is only a text.
    EXPECT_EQ(lf_readStringParameter(doc, "a' or '1'='1"), std::nullopt);
}

// A stand list with every kind of stand the writer tells apart.
AirportFile lf_sampleFile()
{
    AirportFile file;
    file.code = "EDDF";
    file.airportName = "Frankfurt";
    file.publisher = "stock";
    file.altitude = 364;
    file.qfReal = 48;
    file.qfSoft = 12;
    // Only a use with seq 1 gets a second callsign, so the samples hold both forms of the callsign
    // field: "DLH1:DLH2" and "DLH1".
    auto option = [](std::string reg, std::string airl, int seq, int real) {
        StandOption o;
        o.reg = std::move(reg);
        o.airl = std::move(airl);
        o.type = "A320";
        o.cs = "DLH1";
        o.cs2 = seq == 1 ? "DLH2" : "";
        o.hh = lf_slots({0, 1, 47});
        o.seq = seq;
        o.day = 2;
        o.real = real;
        return o;
    };
    // Three uses for three outcomes: seq 1 is written as a real use, seq 0 is left out, and seq 3
    // with real 0 is written as soft. The place is given in degrees with the heading in radians,
    // the radius in metres, and the three flags are cargo, ramp and heli in that order.
    Stand plain("P1", {option("D-AIZZ", "DLH", 1, 1), option("", "EWG", 0, 1), option("", "BAW", 3, 0)},
                {50.123456789, 8.5, 1.5}, 12.34, false, true, false);
    // A stock stand whose radius and cargo flag were changed; the two marks set below make mode 0
    // write those values.
    Stand changed("C1", {}, {50.0, 8.0, 0.0}, 30.0, true, false, false);
    changed.radiusChanged = true;
    changed.cargoChanged = true;
    // A stand added by hand has no stock entry to fall back on, so it must be written in full even
    // in mode 0.
    Stand manual("M1", {}, StandPlace{49.5, 7.5, kPi}, 40.0, false, false, false);
    manual.manual = true;
    // Helipad and cargo at once, to show that the cargo flag is dropped when it is written.
    Stand heli("H1", {}, {49.0, 7.0, 0.5}, 10.0, true, false, true);
    file.stands = {std::move(plain), std::move(changed), std::move(manual), std::move(heli)};
    return file;
}

// Raw format prints the element on one line without indentation, so it can be compared with a
// plain string. An id that is not found prints nothing and fails the comparison.
std::string lf_parkposText(const pugi::xml_document& doc, const std::string& id)
{
    std::ostringstream out;
    doc.child("parkpositions").find_child_by_attribute("parkpos", "id", id.c_str()).print(out, "", pugi::format_raw);
    return out.str();
}

// Mode 1 writes the geometry of the stands without their uses. Mode 0 writes the uses and, for a
// stock stand, only the id and what was changed. The handmade flag brings the full geometry into
// mode 0 as well.
TEST(AirportFileWriter, StandFormsByMode)
{
    LogCapture log;
    const AirportFile file = lf_sampleFile();
    struct Case {
        int mode;
        bool handmade;
        std::string id;
        std::string text;
    };
    // Rounding as it appears in the file: 50.123456789 to six decimals, 1.5 radians to 85.9
    // degrees and 12.34 metres to 12.3.
    const std::string fullP1 = R"(<parkpos id="P1" latitude="50.123457" longitude="8.500000" heading="85.9" )"
                               R"(radius="12.3" cargo="false" ramp="true")";
    // The EWG use is missing because its seq is 0. Soft is written only where it holds, and an
    // empty registration is still written as an attribute.
    const std::string usesP1 =
        R"(<opt reg="D-AIZZ" airl="DLH" type="A320" day="2" hh="0,1,47" cs="DLH1:DLH2"/>)"
        R"(<opt reg="" airl="BAW" type="A320" soft="true" day="2" hh="0,1,47" cs="DLH1"/>)";
    // P1 appears in all three combinations, so the same stand can be compared as geometry only,
    // uses only and both. The unchanged helipad shrinks to its bare id in mode 0.
    const std::vector<Case> cases = {
        {1, false, "P1", fullP1 + "/>"},
        {1, false, "H1", R"(<parkpos id="H1" latitude="49.000000" longitude="7.000000" heading="28.6" radius="10.0" heli="true" ramp="false"/>)"},
        {0, false, "P1", R"(<parkpos id="P1">)" + usesP1 + "</parkpos>"},
        {0, false, "C1", R"(<parkpos id="C1" radius_change="true" radius="30.0" cargo_change="true" cargo="true"/>)"},
        {0, false, "M1", R"(<parkpos id="M1" latitude="49.500000" longitude="7.500000" heading="180.0" radius="40.0" cargo="false" ramp="false" manual="true"/>)"},
        {0, false, "H1", R"(<parkpos id="H1"/>)"},
        {0, true, "P1", fullP1 + ">" + usesP1 + "</parkpos>"},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(file.build(doc, c.mode, c.handmade));
        EXPECT_EQ(lf_parkposText(doc, c.id), c.text) << "mode " << c.mode << " handmade " << c.handmade;
    }
}

// Compares the names of the parameters in file order, so a new, missing or moved parameter fails
// the test.
TEST(AirportFileWriter, ParametersByModeAndSettings)
{
    LogCapture log;
    AirportFile file = lf_sampleFile();
    file.publisher = "unknown";
    file.bglPath = "D:/Scenery/EDDF.bgl";
    // MAX_LIVE is a global option that the loop overwrites; it is put back at the end for the
    // other tests.
    const int savedMaxLive = MAX_LIVE.value;
    struct Case {
        int mode;
        bool handmade;
        int maxLive;
        std::vector<std::string> keys;
    };
    const std::vector<std::string> settingsFrom = {"LATERAL_RANGE", "AUTO_RANGE", "WEEK", "PARK_FAKE", "PARK_SOFT",
                                                   "parking_percentage", "INITIAL_LOAD_ONLY", "MAX_FIT"};
    // Appends the settings to the leading names in the order of the file: MAX_LIVE, when it is
    // written, goes between MAX_FIT and LEARN_SOFT. The head is taken by value, so each case
    // extends its own copy.
    auto keys = [&](std::vector<std::string> head, bool settings, bool maxLive) {
        if (settings) {
            head.insert(head.end(), settingsFrom.begin(), settingsFrom.end());
            if (maxLive) head.push_back("MAX_LIVE");
            head.push_back("LEARN_SOFT");
        }
        return head;
    };
    // A MAX_LIVE of -1 leaves the parameter out, while 0 is a real value and is written. The
    // altitude appears in mode 1 or for a handmade file, the two Qf values only for a handmade
    // one, and the settings only in mode 0.
    const std::vector<Case> cases = {
        {1, false, -1, keys({"airport_name", "publisher", "altitude", "num_parkpos", "BGLpath"}, false, false)},
        {0, false, -1, keys({"airport_name", "publisher", "num_parkpos", "BGLpath"}, true, false)},
        {0, false, 0, keys({"airport_name", "publisher", "num_parkpos", "BGLpath"}, true, true)},
        {0, true, 5,
         keys({"airport_name", "publisher", "handmade", "altitude", "num_parkpos", "Qf_real", "Qf_soft", "BGLpath"},
              true, true)},
    };
    for (const Case& c : cases) {
        MAX_LIVE.value = c.maxLive;
        pugi::xml_document doc;
        ASSERT_TRUE(file.build(doc, c.mode, c.handmade));
        std::vector<std::string> got;
        for (const pugi::xml_node p : doc.child("parameters").children("parameter")) got.push_back(p.attribute("name").value());
        EXPECT_EQ(got, c.keys) << "mode " << c.mode << " handmade " << c.handmade << " MAX_LIVE " << c.maxLive;
        // The count covers the four stands of the sample in either mode, including those written
        // with little more than an id.
        EXPECT_EQ(lf_readIntParameter(doc, "num_parkpos"), 4);
        if (c.handmade) {
            EXPECT_EQ(lf_readBoolParameter(doc, "handmade"), true);
        }
    }
    MAX_LIVE.value = savedMaxLive;
}

// Writes the sample to disk and reads it back with the same readers the program uses, then
// compares each stand with the original as far as the file format can carry it.
TEST(AirportFileWriter, RoundTripsInBothModes)
{
    LogCapture log;
    const AirportFile file = lf_sampleFile();
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const fs::path path = fmt::format("EDDF_{}.xml", mode);
        // Handmade is true in both rounds; without it mode 0 would leave out the geometry of P1,
        // and the comparison of places would fail.
        ASSERT_TRUE(file.write(path, mode, true));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(path.c_str()));
        EXPECT_EQ(lf_readStringParameter(doc, "airport_name"), "Frankfurt");
        EXPECT_EQ(lf_readIntParameter(doc, "altitude"), 364);
        std::vector<Stand> back;
        lf_readParkPositions(doc, back);
        ASSERT_EQ(back.size(), file.stands.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            const Stand& a = file.stands[i];
            const Stand& b = back[i];
            SCOPED_TRACE(a.name);
            EXPECT_EQ(b.name, a.name);
            // Half a unit of the sixth decimal, which is the most that rounding can shift:
            // 50.123456789 returns as 50.123457, about 2e-7 away.
            EXPECT_NEAR(b.lat, a.lat, 5e-7);
            EXPECT_NEAR(b.lon, a.lon, 5e-7);
            // Compared in degrees because the file rounds degrees to one decimal: 1.5 radians is
            // 85.94 and returns as 85.9. The radius is compared in metres for the same reason,
            // 12.34 against 12.3.
            EXPECT_NEAR(b.heading * kRadToDeg, a.heading * kRadToDeg, 0.05);
            EXPECT_NEAR(b.radius * 1852.0, a.radius * 1852.0, 0.05);
            EXPECT_EQ(b.heli, a.heli);
            EXPECT_EQ(b.cargo, a.heli ? false : a.cargo);  // a helipad is written without its cargo flag
            EXPECT_EQ(b.ramp, a.ramp);
            // The uses that should be in the file: none in mode 1, and in mode 0 those with a seq
            // other than 0, in their old order. For P1 these are DLH and BAW.
            std::vector<const StandOption*> written;
            if (mode == 0)
                for (const StandOption& o : a.options)
                    if (o.seq != 0) written.push_back(&o);
            ASSERT_EQ(b.options.size(), written.size());
            for (std::size_t k = 0; k < written.size(); ++k) {
                const StandOption& w = *written[k];
                const StandOption& r = b.options[k];
                EXPECT_EQ(r.airl, w.airl);
                EXPECT_EQ(r.type, w.type);
                EXPECT_EQ(r.reg, w.reg);
                EXPECT_EQ(r.cs, w.cs);
                EXPECT_EQ(r.cs2, w.cs2);
                EXPECT_EQ(r.hh, w.hh);
                EXPECT_EQ(r.day, w.day);
                EXPECT_EQ(r.real, w.real);
                // Numbers are not stored but counted anew on reading, so BAW goes in with seq 3
                // and comes back with 2.
                EXPECT_EQ(r.seq, static_cast<int>(k) + 1);
            }
        }
    }
}

// A use of a registration keeps its airline and type in the file, so it reads
// back the same when the data base no longer knows the registration.
TEST(AirportFileWriter, UsesKeepTheirModelWithoutTheDataBase)
{
    LogCapture log;
    AirportFile file;
    file.airportName = "X";
    file.publisher = "stock";
    StandOption o;
    o.reg = "D-AIZZ";
    o.airl = "DLH";
    o.type = "A20N";
    o.seq = 1;
    o.day = 5;
    o.hh.set(10);
    // The only use is tied to a registration, the case in which a writer could be tempted to store
    // the registration alone.
    file.stands.emplace_back("S1", std::vector<StandOption>{o}, StandPlace{50.0, 8.0, 0.0}, 20.0, false, false, false);
    ASSERT_TRUE(file.write("learned.xml", 0, false));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("learned.xml"));
    // The attributes are checked in the file itself first, and then once more through the reader,
    // so a fault on one side cannot hide behind the other.
    const pugi::xml_node opt = doc.child("parkpositions").child("parkpos").child("opt");
    EXPECT_STREQ(opt.attribute("airl").value(), "DLH");
    EXPECT_STREQ(opt.attribute("type").value(), "A20N");
    const StandOption back = lf_readStandOption(opt);
    EXPECT_EQ(back.airl, "DLH");
    EXPECT_EQ(back.type, "A20N");
}

// Two ways for a save to fail, both reported by the result and not by an exception: a target
// folder that does not exist, and a temporary file that cannot be opened.
TEST(AirportFileWriter, AFailedSaveKeepsTheOldFile)
{
    LogCapture log;
    const AirportFile file = lf_sampleFile();
    EXPECT_FALSE(file.write(fs::path("missing") / "EDDF.xml", 0, false));
    // The stream is a temporary and closes at the end of this statement, so the old content is on
    // disk before the save is tried.
    std::ofstream("old.xml") << "old content";
    // A folder with the name of the temporary file blocks it. The save has to give up before it
    // touches old.xml, which a writer that opened its target directly would already have emptied.
    fs::create_directory("old.xml.tmp");  // the temporary file cannot be made
    EXPECT_FALSE(file.write("old.xml", 0, false));
    std::ifstream in("old.xml");
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "old content");
}

// Stand numbers begin at 1, and 0 stands for no stand, so it gets a text of its own and not the
// first name. A number past the last stand gives "unknown".
TEST(StandNames, ByNumber)
{
    // The stands are a global list, cleared before and after so that this test neither sees nor
    // leaves any others.
    g_stands.clear();
    g_stands.emplace_back("A1", std::vector<StandOption>{}, StandPlace{}, 20.0, false, false, false);
    g_stands.emplace_back("B7", std::vector<StandOption>{}, StandPlace{}, 20.0, false, false, false);
    // The numbers are set by hand to position plus one, so number 2 has to find B7 at index 1.
    g_stands[0].number = 1;
    g_stands[1].number = 2;
    EXPECT_EQ(gf_standNameText(0), "sid==0?");
    EXPECT_EQ(gf_standNameText(2), "B7");
    EXPECT_EQ(gf_standNameText(3), "unknown");
    g_stands.clear();
}

} // namespace
