// The BGL airport decoder on files written by the test BGL writer: identifiers,
// names, parking items, helipads, elevations, the bounded walks, the pre-test
// and the scan task's failure path.
#include "airports/bgl_decoder.h"

#include "airports/scan_report.h"
#include "airports/world_airports.h"
#include "foundation/run_state.h"
#include "foundation/workers.h"
#include "support/bgl_writer.h"
#include "support/log_capture.h"
#include "foundation/strings.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>

#include <fmt/format.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Metres in a nautical mile. The test writer takes radii in metres and decoded stands hold
// nautical miles, so the checks multiply by this to compare in metres.
constexpr double kNm = 1852.0;

// Runs the decoder on files built in memory and collects what it hands to its callback. Problems
// arrive by a second way, the global scan report.
class BglDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The report is shared by the whole program and written to by worker threads, so it is
        // changed under its mutex. Without the clearing, lines of an earlier test would break the
        // exact comparisons of report().
        const std::lock_guard<std::mutex> lock(g_scanReportMutex);
        g_scanReportLines.clear();
    }

    // Copies each airport as the callback receives it, in file order. The path given is only a
    // label here, and it turns up in the report lines that the tests compare.
    std::vector<AirportFile> decode(const bglw::File& file)
    {
        const BglWords words(bglw::build(file));
        std::vector<AirportFile> out;
        lf_decodeBglAirports(words, "scenery/test.bgl", [&](AirportFile& a) { out.push_back(a); });
        return out;
    }

    std::vector<AirportFile> decode(const std::vector<bglw::Airport>& airports)
    {
        return decode(bglw::airportsFile(airports));
    }

    static std::vector<std::string> names(const AirportFile& a)
    {
        std::vector<std::string> out;
        for (const Stand& s : a.stands) out.push_back(s.name);
        return out;
    }

    // The flag has to go to both the airport and its list, because the decoder reads only the kind
    // of list that belongs to the kind of record.
    static bglw::Airport withParking(std::vector<bglw::ParkingItem> items, bool extended = false)
    {
        bglw::Airport a;
        a.extended = extended;
        a.subrecords.push_back(bglw::parkingSubrecord(items, extended));
        return a;
    }

    static std::vector<std::string> report() { return gf_scanReportCopy(); }
};

TEST_F(BglDecoderTest, IdentifiersOfFourLettersOrDigitsAreDecodedOthersSkipped)
{
    struct Case {
        std::string code;
        bool decoded;
    } cases[] = {{"LSZH", true}, {"K2A1", true}, {"0000", true}, {"ABC", false},
                 {"ABCDE", false}, {"AB C", false}, {"", false}};
    for (const Case& c : cases) {
        bglw::Airport a;
        a.icao = c.code;
        const auto got = decode({a});
        ASSERT_EQ(got.size(), c.decoded ? 1u : 0u) << c.code;
        if (c.decoded) {
            EXPECT_EQ(got[0].code, c.code);
        }
    }
    // Set to true first, so that the false below must come from the call. The text is decoded even
    // when the identifier is refused, which keeps "AB C" available to the caller.
    bool ok = true;
    EXPECT_EQ(lf_decodeIdentifierOrRegionCode(bglw::packIdentifier("AB C"), ok), "AB C");
    EXPECT_FALSE(ok);
    EXPECT_EQ(lf_decodeIdentifierOrRegionCode(31, ok), "");  // below one digit
    EXPECT_FALSE(ok);
}

TEST_F(BglDecoderTest, NamesEqualAreKeptDifferentClearAThirdIsTakenAgain)
{
    // Traced for three names: Zurich is taken, Kloten differs and clears it, and Third meets an
    // empty name and is taken like a first one. An equal second name changes nothing. Null padding
    // is cut, and at most 45 characters are kept.
    struct Case {
        std::vector<std::string> names;
        std::string expected;
    } cases[] = {
        {{"Zurich"}, "Zurich"},
        {{"Zurich", "Zurich"}, "Zurich"},
        {{"Zurich", "Kloten"}, ""},
        {{"Zurich", "Kloten", "Third"}, "Third"},
        {{std::string("Padded\0\0", 8)}, "Padded"},
        {{std::string(60, 'N')}, std::string(45, 'N')},
    };
    for (const Case& c : cases) {
        bglw::Airport a;
        for (const std::string& n : c.names) a.subrecords.push_back(bglw::nameSubrecord(n));
        const auto got = decode({a});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].airportName, c.expected) << c.names.size();
    }
}

TEST_F(BglDecoderTest, ParkingItemsByRadiusTypeAndPosition)
{
    std::vector<bglw::ParkingItem> items;
    // The limits themselves are out: 1.0 and 200.0 metres are skipped and reported, 1.1 and 199.9
    // are kept.
    const float radii[] = {1.0f, 1.1f, 199.9f, 200.0f};
    // Counts on through the skipped items too, so the number in each name tells which input item
    // survived.
    int number = 1;
    for (const float r : radii) items.push_back({10, 8, number++, r, 90.0f, 47.0, 8.0, 0});
    // These items get numbers 5 to 10. Types 0 and 12, numbers 5 and 8, are left out without a
    // report line, so p5 and p8 are missing from the names.
    const int types[] = {0, 5, 8, 12, 1, 11};
    for (const int t : types) items.push_back({2, t, number++, 20.0f, 0.0f, 47.0, 8.0, 0});
    items.push_back({10, 8, number++, 20.0f, 90.0f, 0.0, 0.0, 0});  // null position
    items.push_back({14, 8, number++, 20.0f, 45.0f, -33.9, 151.2, 3});  // three extra words

    const auto got = decode({withParking(items)});
    ASSERT_EQ(got.size(), 1u);
    const auto& s = got[0].stands;
    EXPECT_THAT(names(got[0]), ElementsAre("g2", "g3", "p6", "p7", "p9", "p10", "C12"));

    // Radii pass through float and a change of unit, so they are compared with a tolerance.
    EXPECT_NEAR(s[0].radius * kNm, 1.1, 1e-5);
    EXPECT_NEAR(s[1].radius * kNm, 199.9, 1e-4);
    // type 5: cargo ramp; 8: neither; 1: ramp; 11: neither
    EXPECT_TRUE(s[2].cargo && s[2].ramp);
    EXPECT_FALSE(s[3].cargo || s[3].ramp);
    EXPECT_TRUE(s[4].ramp && !s[4].cargo);
    EXPECT_FALSE(s[5].cargo || s[5].ramp);
    // heading 0 becomes two pi, others radians
    EXPECT_DOUBLE_EQ(s[2].heading, 6.283185307179586);
    // The writer takes degrees and the decoder gives radians, so 90 becomes half of pi.
    EXPECT_NEAR(s[0].heading, kPi / 2, 1e-9);
    EXPECT_NEAR(s[6].lat, -33.9, 1e-6);
    EXPECT_NEAR(s[6].lon, 151.2, 1e-6);

    const auto lines = report();
    EXPECT_THAT(lines, ElementsAre("skipped position with radius 1.0 meters, in scenery/test.bgl",
                                   "skipped position with radius 200.0 meters, in scenery/test.bgl",
                                   HasSubstr("lat/lon: 0.000000,0.000000, incorrect (skipped)")));
}

TEST_F(BglDecoderTest, DuplicateIdsAreLetteredAndTheLargestKeepsThePlainId)
{
    // Every item made here is gate 5 at the same place, so only the radius can decide which one
    // keeps the plain id.
    const auto g5 = [](float r) { return bglw::ParkingItem{10, 8, 5, r, 90.0f, 47.0, 8.0, 0}; };
    auto three = decode({withParking({g5(20), g5(30), g5(10), {10, 8, 6, 25.0f, 90.0f, 47.0, 8.0, 0}})});
    ASSERT_EQ(three.size(), 1u);
    // Of 20, 30 and 10 metres the second is the largest and stays g5. The others take letters in
    // file order, a for 20 and b for 10, and g6 has no double and is left alone.
    EXPECT_THAT(names(three[0]), ElementsAre("g5a", "g5", "g5b", "g6"));
    EXPECT_NEAR(three[0].stands[1].radius * kNm, 30.0, 1e-4);
    // The mark for a double id must be gone once the letters have made the names unique.
    for (const Stand& s : three[0].stands) EXPECT_FALSE(s.duplicateId);

    std::vector<bglw::ParkingItem> eight;
    // Radii from 10 to 17 metres. One plain id and six letters leave room for seven, so the eighth
    // is dropped although it is the largest, and the plain id goes to 16 metres.
    for (int i = 0; i < 8; ++i) eight.push_back(g5(10.0f + static_cast<float>(i)));
    const auto seven = decode({withParking(eight)});
    ASSERT_EQ(seven.size(), 1u);
    EXPECT_EQ(seven[0].stands.size(), 7u);
    EXPECT_THAT(report(), ElementsAre("===> Warning more then 6 the same ids g5, in scenery/test.bgl"));
    // the largest of the seven kept (16 m) holds the plain id
    for (const Stand& s : seven[0].stands) {
        if (s.name == "g5") {
            EXPECT_NEAR(s.radius * kNm, 16.0, 1e-4);
        }
    }
}

// The repeated pad is skipped without using up a number, so the next one becomes helipad2. The pad
// at 0,0 is refused like a parking item there.
TEST_F(BglDecoderTest, HelipadsAreNumberedAndAnExactRepeatIsSkippedPerAirport)
{
    bglw::Airport a;
    a.subrecords.push_back(bglw::nameSubrecord("Heli"));
    a.subrecords.push_back(bglw::helipadSubrecord({47.1, 8.1, 30.0f, 0.0f}));
    a.subrecords.push_back(bglw::helipadSubrecord({47.1, 8.1, 30.0f, 0.0f}));
    a.subrecords.push_back(bglw::helipadSubrecord({47.2, 8.1, 20.0f, 180.0f}));
    a.subrecords.push_back(bglw::helipadSubrecord({0.0, 0.0, 20.0f, 180.0f}));
    // A copy with the same name and pads under another identifier. If the numbering or the memory
    // of earlier pads carried over from the first airport, its pads would be skipped or start at
    // helipad3.
    bglw::Airport b = a;
    b.icao = "LSZB";
    const auto got = decode({a, b});
    ASSERT_EQ(got.size(), 2u);
    for (const AirportFile& airport : got) {
        EXPECT_THAT(names(airport), ElementsAre("helipad1", "helipad2"));
        EXPECT_TRUE(airport.stands[0].heli);
        // The 30 metres written are the full size of the pad, so the radius is 15 metres, given in
        // nautical miles. Its heading of 0 becomes two pi as for parking items.
        EXPECT_NEAR(airport.stands[0].radius, 15.0 / kNm, 1e-9);
        EXPECT_DOUBLE_EQ(airport.stands[0].heading, 6.283185307179586);
    }
    const auto lines = report();
    // Two lines for each of the two airports: the repeated pad, then the one without a position.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "double helipad Heli (skipped) " + gf_latLonText({got[0].stands[0].lat, got[0].stands[0].lon}));
    EXPECT_THAT(lines[1], HasSubstr("lat/lon helipad incorrect (skipped): "));
}

TEST_F(BglDecoderTest, ElevationsOutsideThePlausibleRangeComeFromTheWorldList)
{
    // The world list is global, so it is put aside, replaced by a single known airport and
    // restored at the end.
    const std::vector<Airport> saved = g_airports;
    g_airports = {Airport{"LSZH", "ZRH", 47.46, 8.55, 1416.4}};
    struct Case {
        const char* icao;
        double feet;
        // Values from -1500 to 16000 are kept, and 0 is a real elevation rather than a missing
        // one. At 16001 or -2000 the listed 1416.4 is used as the whole number 1416, and an
        // airport that is not in the list gets 0.
        int expected;
    } cases[] = {{"LSZH", -11, -11},  {"LSZH", 10001, 10001}, {"LSZH", 13000, 13000}, {"LSZH", -1500, -1500},
                 {"LSZH", 16000, 16000}, {"LSZH", 16001, 1416},  {"LSZH", -2000, 1416},  {"LSZH", 0, 0},
                 {"KXXX", 16001, 0}};
    for (const Case& c : cases) {
        bglw::Airport a;
        a.icao = c.icao;
        a.altitudeFt = c.feet;
        const auto got = decode({a});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].altitude, c.expected) << c.icao << " " << c.feet;
    }
    g_airports = saved;
}

TEST_F(BglDecoderTest, ExtendedRecordsReadTheirOwnListAndOnlyTheFirstList)
{
    bglw::Airport a = withParking({{10, 8, 1, 20.0f, 90.0f, 47.0, 8.0, 1}}, true);
    a.subrecords.push_back(bglw::parkingSubrecord({{10, 8, 2, 20.0f, 90.0f, 47.0, 8.0, 0}}, true));
    // Inserted in front, so the walk meets the plain list first and must step over it in an
    // extended record. It then reads the first extended list and stops there, which is why neither
    // gate 2 nor the name after it is taken.
    a.subrecords.insert(a.subrecords.begin(), bglw::parkingSubrecord({{10, 8, 9, 20.0f, 90.0f, 47.0, 8.0, 0}}, false));
    a.subrecords.push_back(bglw::nameSubrecord("after the list"));
    const auto got = decode({a});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_THAT(names(got[0]), ElementsAre("g1"));
    EXPECT_EQ(got[0].airportName, "");
}

TEST_F(BglDecoderTest, WalksStayInsideTheirSubsection)
{
    // Two airport sections, each airport decoded once; a subsection the table
    // does not count is not walked; other records are stepped over.
    bglw::File two;
    for (const char* code : {"AAAA", "BBBB"}) {
        bglw::Airport a;
        a.icao = code;
        bglw::Section s;
        // A record of another type comes before each airport, so the airport is only found if the
        // walk moves on by that record's own size.
        s.subsections.push_back(bglw::subsectionOf({bglw::Record{{}, 0x22, 30, {}}, bglw::Record{a, 0, 0, {}}}));
        two.sections.push_back(s);
    }
    bglw::Airport hidden;
    hidden.icao = "CCCC";
    two.sections[1].subsections.push_back(bglw::subsectionOf({bglw::Record{hidden, 0, 0, {}}}));
    // The table holds two entries but the section counts one, so CCCC lies in the file and must
    // not be reached.
    two.sections[1].subsectionCountOverride = 1;
    bglw::Section other;
    // A section of another type with a valid airport in it, to show that the type decides and not
    // the content.
    other.type = 7;
    other.subsections.push_back(bglw::subsectionOf({bglw::Record{bglw::Airport{}, 0, 0, {}}}));
    two.sections.push_back(other);
    const auto got = decode(two);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, "AAAA");
    EXPECT_EQ(got[1].code, "BBBB");
    EXPECT_TRUE(report().empty());

    // Wide subsection entries are not decoded.
    bglw::File wide = bglw::airportsFile({bglw::Airport{}});
    wide.sections[0].wideEntries = true;
    EXPECT_TRUE(decode(wide).empty());
}

// One faulty part of a file each: what is handed over and the report line.
TEST_F(BglDecoderTest, FaultyPartsAreReportedAndOnlyWholeAirportsHandedOver)
{
    // Each gate lies a thousandth of a degree further north, so the two differ in place as well as
    // in number.
    const auto gate = [](int n) { return bglw::ParkingItem{10, 8, n, 20.0f, 90.0f, 47.0 + n * 1e-3, 8.0, 0}; };
    // The parking list is added last, so a faulty subrecord passed in stands before it. An airport
    // whose walk breaks off there never reaches its list and must not be handed over half read.
    const auto airport = [&](const std::string& icao, std::vector<bglw::Subrecord> subs) {
        bglw::Airport a;
        a.icao = icao;
        a.subrecords = std::move(subs);
        a.subrecords.push_back(bglw::parkingSubrecord({gate(1), gate(2)}, false));
        return a;
    };
    // A whole airport placed after the faulty part. Its arrival shows that the walk found its way
    // on, and its absence that the rest was given up.
    const bglw::Airport after = airport("AFTR", {});
    const auto record = [](const bglw::Airport& a) { return bglw::Record{a, 0, 0, {}}; };
    const auto oneSubsection = [](std::vector<bglw::Record> records) {
        bglw::File f = bglw::airportsFile({});
        f.sections[0].subsections[0].records = std::move(records);
        return f;
    };
    // The size is optional: with none the subrecord keeps its true size, and otherwise the stated
    // size replaces it while the bytes stay as they are.
    const auto withSub = [&](bglw::Subrecord sub, std::optional<std::uint32_t> size) {
        if (size) sub.sizeOverride = *size;
        return oneSubsection({record(airport("FALT", {sub})), record(after)});
    };

    struct Case {
        const char* what;
        bglw::File file;
        // The identifiers expected from the callback, in order. FALT appears only where the fault
        // leaves its parking list readable.
        std::vector<std::string> handed;
        std::vector<std::string> lines;  // parts of the report lines, in order
    };
    std::vector<Case> cases;
    {
        bglw::File f = bglw::airportsFile({after});
        // Two more entries point at the records of entry 0. They share one report line that gives
        // their number and the first of them, and AFTR is handed over once.
        f.sections[0].subsections.push_back(bglw::recordsOf(0));
        f.sections[0].subsections.push_back(bglw::recordsOf(0));
        cases.push_back({"three subsections naming one record area", f, {"AFTR"},
                         {"test.bgl: the records of 2 subsections of section 0 overlap records already read (the "
                          "first: subsection 1), skipped"}});
    }
    {
        bglw::File f = bglw::airportsFile({after});
        bglw::Section again;
        // The second section names the subsection table of the first, so the repeat is caught at
        // the table, before any records are walked again.
        again.tableOf = 0;
        again.subsections.resize(1);
        f.sections.push_back(again);
        cases.push_back({"two sections naming one subsection table", f, {"AFTR"},
                         {"the subsection tables of 1 section overlap one already read (the first: section 1), "
                          "skipped"}});
    }
    {
        bglw::File f = bglw::airportsFile({after});
        // The stated size takes in everything behind it, so the first entry's walk also reads
        // SCND. The second entry then names records already read and is skipped, which leaves each
        // airport handed over once.
        f.sections[0].subsections[0].sizeOverride = 0xFFFFFFF0u;  // overlaps the second entry's area
        f.sections[0].subsections.push_back(bglw::subsectionOf({record(airport("SCND", {}))}));
        cases.push_back({"a records area running over the next one", f, {"AFTR", "SCND"},
                         {"the records of 1 subsection of section 0 overlap records already read (the first: "
                          "subsection 1), skipped"}});
    }
    cases.push_back({"helipad running past its record before the parking list",
                     withSub(bglw::helipadSubrecord({}), 0x7FFFFFFF), {"AFTR"},
                     {"test.bgl: airport FALT: subrecord 0x26 at word", "of 2147483647 bytes runs past its record",
                      "airport FALT: not taken, its parking list could not be read whole"}});
    // Ten bytes after the 6-byte header make 16, too few for the fields. The size itself is sound,
    // so the walk can step over this pad and still reach the parking list, and FALT is handed
    // over.
    cases.push_back({"helipad too short for its fields", withSub(bglw::rawSubrecord(0x26, 10), {}), {"FALT", "AFTR"},
                     {"airport FALT: helipad subrecord at word", "of 16 bytes is too short for its fields, skipped"}});
    {
        // size 4, then 8 bytes that read as a record of size 8 (stepped over)
        bglw::Subrecord name = bglw::nameSubrecord(std::string("\x08\0\0\0\0\0", 6));
        // A size of 4 is less than the 6-byte header, so the next step lands in the upper half of
        // the size field. Those two zero bytes then read as an id, and the 8 at the start of the
        // name as its size, which brings the walk back to the true start of the parking list.
        cases.push_back({"name of size 4", withSub(name, 4), {"FALT", "AFTR"},
                         {"airport FALT: name subrecord at word", "of 4 bytes is too short for its fields"}});
    }
    cases.push_back({"name running past its record", withSub(bglw::nameSubrecord("Fault"), 0x7FFFFFFF), {"AFTR"},
                     {"airport FALT: subrecord 0x19", "runs past its record", "FALT: not taken"}});
    // A size of 0 would keep the walk on the same spot for ever, so the rest of the airport is
    // given up, its parking list included.
    cases.push_back({"subrecord of size 0", withSub(bglw::rawSubrecord(0x33, 4), 0), {"AFTR"},
                     {"airport FALT: subrecord 0x33 at word", "of size 0, the rest of the airport is not read",
                      "FALT: not taken"}});
    {
        bglw::Subrecord list = bglw::parkingSubrecord({gate(1), gate(2)}, false);
        // The first byte of the list holds the item count. The two real items are read, but the
        // airport is not handed over with only a part of its stands.
        list.body[0] = 3;  // three items in a list of two
        bglw::Airport a;
        a.icao = "FALT";
        a.subrecords = {list};
        cases.push_back({"parking items past their list", oneSubsection({record(a), record(after)}), {"AFTR"},
                         {"airport FALT: parking item 3 of 3 runs past its list", "FALT: not taken"}});
        list = bglw::parkingSubrecord({gate(1)}, false);
        // Here the list's own size is wrong and not its count, so it is refused before any item is
        // read.
        list.sizeOverride = 0x7FFFFFFF;
        a.subrecords = {list};
        cases.push_back({"parking list past its record", oneSubsection({record(a), record(after)}), {"AFTR"},
                         {"airport FALT: subrecord 0x3D", "runs past its record", "FALT: not taken"}});
        bglw::Subrecord shortList = bglw::rawSubrecord(0x3D, 0);
        // Six bytes are the header alone, without even the item count.
        shortList.sizeOverride = 6;
        a.subrecords = {shortList};
        cases.push_back({"parking list too short", oneSubsection({record(a), record(after)}), {"AFTR"},
                         {"airport FALT: parking list too short for its fields", "FALT: not taken"}});
    }
    // Ten bytes and the header make 16, where an airport needs 56 before its subrecords. The size
    // is usable for stepping on, so the airport behind it is still found.
    cases.push_back({"airport record shorter than its fixed fields",
                     oneSubsection({bglw::Record{{}, 0x3C, 10, {}}, record(after)}), {"AFTR"},
                     {"test.bgl: airport record at word", "of 16 bytes is shorter than its 56 fixed bytes, skipped"}});
    {
        // FRST comes before the record that runs too far and is kept. Only this subsection ends
        // there, and the next entry of the table is still walked.
        bglw::File f = oneSubsection({record(airport("FRST", {})), bglw::Record{{}, 0x22, 8, 0x7FFFFFF0u}});
        f.sections[0].subsections.push_back(bglw::subsectionOf({record(after)}));
        cases.push_back({"a record running past its subsection", f, {"FRST", "AFTR"},
                         {"record 0x22 at word", "of 2147483632 bytes runs past subsection 0 of section 0"}});
    }
    // The same airport stands before and after the record of size 0. It is expected once, since
    // nothing behind that record can be located.
    cases.push_back({"record of size 0", oneSubsection({record(after), bglw::Record{{}, 0x22, 8, 0u}, record(after)}),
                     {"AFTR"}, {"record of size 0 at word", "the rest of subsection 0 of section 0 is not read"}});
    {
        bglw::File f = bglw::airportsFile({after});
        // About a million bytes in, far behind the end of this small file. The subsection is
        // skipped with a report line and nothing is thrown.
        f.sections[0].subsections[0].offsetOverride = 0x100000;
        cases.push_back({"records offset past the end", f, {},
                         {"the records of 1 subsection of section 0 lie past the end (the first: subsection 0), "
                          "skipped"}});
        f = bglw::airportsFile({after});
        // The largest count 32 bits can hold. The walk is limited to the entries the file has room
        // for, so the real first one is still read.
        f.sections[0].subsectionCountOverride = 0xFFFFFFFF;
        cases.push_back({"subsection count beyond the file", f, {"AFTR"},
                         {"section 0 lists 4294967295 subsections, the file holds at most"}});
        f = bglw::airportsFile({after});
        // 0x40 is 64. A header size other than 56 stops the decoding at once, with a report line
        // and no airport.
        f.headerSizeOverride = 0x40;
        cases.push_back({"header size other than 56", f, {}, {"test.bgl: header size 64 is not 56, not decoded"}});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // SetUp runs once for the whole test, so the report has to be emptied for each case as
            // well.
            const std::lock_guard<std::mutex> lock(g_scanReportMutex);
            g_scanReportLines.clear();
        }
        std::vector<std::string> handed;
        for (const AirportFile& a : decode(c.file)) {
            handed.push_back(a.code);
            // Every whole airport in the table has exactly two gates, so any other number means
            // that a partly read one got through.
            EXPECT_EQ(a.stands.size(), 2u) << a.code;
        }
        EXPECT_EQ(handed, c.handed);
        std::string all;
        for (const std::string& line : report()) {
            // Each line must begin with the mark and the file, so that a report covering many
            // files stays readable.
            EXPECT_EQ(line.rfind("===> scenery/test.bgl: ", 0), 0u) << line;
            all += line + "\n";
        }
        // The parts must follow one another in the joined text, each searched from the last hit
        // on. Report lines beyond the expected ones do not fail a case.
        std::size_t from = 0;
        for (const std::string& part : c.lines) {
            const std::size_t at = all.find(part, from);
            EXPECT_NE(at, std::string::npos) << "\"" << part << "\" in\n" << all;
            if (at != std::string::npos) from = at;
        }
    }
}

TEST_F(BglDecoderTest, EachAirportOfAnOverlappingFileIsHandedOverOnce)
{
    // A thousand subsection entries naming one area of 50 airports.
    std::vector<bglw::Airport> airports;
    for (int i = 0; i < 50; ++i) {
        bglw::Airport a;
        a.icao = fmt::format("K{:03}", i);
        airports.push_back(a);
    }
    bglw::File f = bglw::airportsFile(airports);
    // With the original entry this makes 1001 that name the same records. Walking each one would
    // hand over 50 airports 1001 times, so the repeats have to be known by their place in the
    // file.
    for (int i = 0; i < 1000; ++i) f.sections[0].subsections.push_back(bglw::recordsOf(0));
    std::map<std::string, int> times;
    for (const AirportFile& a : decode(f)) ++times[a.code];
    EXPECT_EQ(times.size(), 50u);
    for (const auto& [code, n] : times) EXPECT_EQ(n, 1) << code;
    // The thousand repeats are summed up in one line instead of flooding the report.
    EXPECT_THAT(report(), ElementsAre(HasSubstr("the records of 1000 subsections of section 0 overlap")));
}

TEST_F(BglDecoderTest, AnExitRequestStopsTheWalk)
{
    std::vector<bglw::Airport> airports(3);
    airports[1].icao = "LSZB";
    airports[2].icao = "LSGG";
    const BglWords words(bglw::build(bglw::airportsFile(airports)));
    std::vector<std::string> handed;
    lf_decodeBglAirports(words, "x.bgl", [&](AirportFile& a) {
        handed.push_back(a.code);
        // Raised from inside the callback, so the request comes while the file is being walked.
        // The decoder must notice it before the next airport, which leaves LSZH as the only one
        // handed over.
        g_exiting = true;
    });
    // Cleared before the checks, because the flag is global and would stop the decoding in later
    // tests.
    g_exiting = false;
    EXPECT_THAT(handed, ElementsAre("LSZH"));
    EXPECT_THAT(report(), ElementsAre("===> x.bgl: decoding stopped, the program is closing"));
}

TEST_F(BglDecoderTest, NamesBecomeTextAnXmlFileCanHold)
{
    // A name that is not valid UTF-8 as a whole is read byte by byte as Windows-1252. The bytes ED
    // A0 80 would encode a surrogate, which UTF-8 forbids, so they become three separate
    // characters. The third literal is split because the hex escape would otherwise take in the
    // letter B.
    const std::pair<std::string, std::string> cases[] = {
        {"Z\xC3\xBCrich", "Z\xC3\xBCrich"},                 // UTF-8 kept
        {"Z\xFCrich \x80", "Z\xC3\xBCrich \xE2\x82\xAC"},   // Windows-1252
        {"A\x01\x1F\x7F" "B\tC\nD", "ABCD"},              // control bytes dropped
        {"\xED\xA0\x80x", "\xC3\xAD\xC2\xA0\xE2\x82\xACx"},  // a surrogate is no UTF-8
        {"\x81\x8D", "\xC2\x81\xC2\x8D"},                   // unassigned bytes keep their value
    };
    for (const auto& [bytes, text] : cases) {
        bglw::Airport a;
        a.subrecords.push_back(bglw::nameSubrecord(bytes));
        const auto got = decode({a});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].airportName, text) << bytes;
    }
}

TEST_F(BglDecoderTest, ARecordRunningPastItsSubsectionThrowsAfterEarlierAirports)
{
    bglw::Airport good;
    good.icao = "GOOD";
    bglw::Airport bad;
    bad.icao = "BADD";
    bad.subrecords.push_back(bglw::nameSubrecord("Bad"));
    // Far more than its fields and one short name need. Unlike the faults that only leave a report
    // line, this one ends the decoding with an exception, and the callback has already received
    // GOOD by then.
    bad.sizeOverride = 4000;
    const bglw::File f = bglw::airportsFile({good, bad});
    const BglWords words(bglw::build(f));
    std::vector<std::string> handed;
    EXPECT_THROW(lf_decodeBglAirports(words, "x.bgl", [&](AirportFile& a) { handed.push_back(a.code); }),
                 std::out_of_range);
    EXPECT_THAT(handed, ElementsAre("GOOD"));
}

TEST_F(BglDecoderTest, ASectionCountBeyondTheFileIsBounded)
{
    bglw::File count = bglw::airportsFile({bglw::Airport{}});
    // 20 times 214748362 is 4294967240, and 56 more make exactly 2 to the power of 32. A bound
    // computed in 32 bits would see 0 and let the count pass. The one real section must still be
    // read.
    count.sectionCountOverride = 214748362;  // 56 + 20n wraps to 0 in 32 bits
    EXPECT_EQ(decode(count).size(), 1u);
    EXPECT_THAT(report(), ElementsAre(HasSubstr("lists 214748362 sections")));
}

TEST(BglNamePrefix, CodesGiveTheirPrefixes)
{
    // Codes 12 to 37 run through the alphabet, so 14 gives the C of the stand C12 above, and 10 is
    // the g of the gates. Code 11 has no prefix, just like 0.
    const std::pair<int, const char*> cases[] = {{0, ""},   {1, "r"},    {2, "p"},  {3, "np"}, {4, "ep"},
                                                 {5, "sep"}, {6, "sp"},  {7, "swp"}, {8, "wp"}, {9, "nwp"},
                                                 {10, "g"},  {11, ""},   {12, "A"},  {37, "Z"}, {63, "t"}};
    for (const auto& [code, prefix] : cases) EXPECT_EQ(lf_parkingNamePrefix(static_cast<std::uint8_t>(code)), prefix);
}

// Adds files on disk, since the pre-test and the scan task take a path and not bytes. The
// inherited SetUp still empties the report.
class BglFileTest : public BglDecoderTest {
protected:
    TempDir dir;
    // Binary mode keeps the built bytes unchanged, and the returned path can go straight to the
    // function under test.
    fs::path put(const std::string& name, const std::string& bytes)
    {
        const fs::path p = dir.path() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

TEST_F(BglFileTest, PreTestLooksOnlyAtTheSectionTable)
{
    bglw::File noAirports = bglw::airportsFile({bglw::Airport{}});
    noAirports.sections[0].type = 5;
    bglw::File wrongHeader = bglw::airportsFile({bglw::Airport{}});
    wrongHeader.headerSizeOverride = 0x40;
    bglw::File wraps = bglw::airportsFile({bglw::Airport{}});
    // The count whose table size wraps to 0 in 32 bits. The pre-test turns such a file down,
    // although the decoder would still read the section that is there.
    wraps.sectionCountOverride = 214748362;
    bglw::File none = bglw::airportsFile({});
    none.sections.clear();
    // Makes the file longer than a bare header, so it is refused for having no section and not for
    // being short.
    none.trailingBytes = 100;
    struct Case {
        const char* name;
        // The 55 bytes of short.bgl are one less than the 56-byte header, so the table cannot even
        // be looked for.
        std::string bytes;
        bool expected;
    } cases[] = {
        {"airport.bgl", bglw::build(bglw::airportsFile({bglw::Airport{}})), true},
        {"header.bgl", bglw::build(wrongHeader), true},  // the header size is the task's test
        {"other.bgl", bglw::build(noAirports), false},
        {"wraps.bgl", bglw::build(wraps), false},
        {"empty.bgl", "", false},
        {"short.bgl", std::string(55, '\x03'), false},
        {"nosections.bgl", bglw::build(none), false},
    };
    for (const Case& c : cases) EXPECT_EQ(lf_hasAirportSection(put(c.name, c.bytes)), c.expected) << c.name;
    // A file that cannot be opened counts as one without airports and raises no exception.
    EXPECT_FALSE(lf_hasAirportSection(dir.path() / "missing.bgl"));
}

TEST_F(BglFileTest, FilesOfTwoGibibytesOrMoreAreSkippedWithAReportLine)
{
    g_runningWorkers = 0;
    const fs::path huge = put("huge.bgl", bglw::build(bglw::airportsFile({bglw::Airport{}})));
    // Exactly the limit, which already counts as too large.
    fs::resize_file(huge, kMaxBglBytes);  // sparse: nothing is written
    EXPECT_FALSE(lf_hasAirportSection(huge));
    // The caller counts a worker before it starts the task, and the task takes the count back
    // itself. The test has to do the same, or the counter would end below zero.
    ++g_runningWorkers;
    lf_toParkingPositions(huge, [](AirportFile&) { ADD_FAILURE() << "decoded"; });
    EXPECT_EQ(g_runningWorkers, 0);
    // One line from the pre-test and the same one from the task, which checks the size again for
    // itself.
    EXPECT_THAT(report(), ElementsAre("===> " + huge.string() + " is 2 GiB or larger, skipped",
                                      "===> " + huge.string() + " is 2 GiB or larger, skipped"));
}

TEST_F(BglFileTest, TaskCountsItselfDoneOnceAndReportsAFailure)
{
    LogCapture log;
    g_runningWorkers = 0;
    std::vector<std::string> handed;
    const auto collect = [&](AirportFile& a) { handed.push_back(a.code); };

    // A missing file does not throw, but the task must still count itself done.
    ++g_runningWorkers;
    lf_toParkingPositions(dir.path() / "missing.bgl", collect);
    EXPECT_EQ(g_runningWorkers, 0);

    bglw::Airport good;
    good.icao = "GOOD";
    bglw::Airport cut = withParking({{10, 8, 1, 20.0f, 90.0f, 47.0, 8.0, 0}, {10, 8, 2, 20.0f, 90.0f, 47.0, 8.0, 0}});
    cut.icao = "CUTT";
    bglw::File f = bglw::airportsFile({good, cut});
    // The size of the whole file less 30 bytes, so the cut falls in the parking list of the second
    // airport, behind the complete first one.
    f.truncateTo = bglw::build(f).size() - 30;
    const fs::path truncated = put("truncated.bgl", bglw::build(f));
    ++g_runningWorkers;
    // The exception is logged with the file's path and then passed on, so the code that collects
    // the results sees it as well. The count goes down once on this way too, and CUTT is not
    // handed over with a part of its stands.
    EXPECT_THROW(lf_toParkingPositions(truncated, collect), std::out_of_range);
    EXPECT_EQ(g_runningWorkers, 0);
    EXPECT_THAT(handed, ElementsAre("GOOD"));
    EXPECT_TRUE(log.contains("===> Exception in lf_toParkingPositions: " + truncated.string()));
}

} // namespace
