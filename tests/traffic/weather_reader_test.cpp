// The QNH rules: one table of weather datagrams and what becomes of them.
#include <gtest/gtest.h>

#include <string>

#include "support/log_capture.h"
#include "status/reader_status.h"
#include "traffic/weather_reader.h"

namespace {

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct QnhCase {
    const char* name;
    std::string datagram;
    int expectedQnh;        // g_qnh afterwards (starts at 1000)
    std::string logPart;    // a part of a log line, or empty
};

// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const QnhCase& c, std::ostream* os) { *os << c.name; }

class QnhTest : public ::testing::TestWithParam<QnhCase> {};

// Both the reader's last value and g_qnh start at 1000, so 1000 afterwards means that the datagram
// changed nothing. The global goes back to 1013 for later tests.
TEST_P(QnhTest, Table) {
    const QnhCase& c = GetParam();
    LogCapture log;
    WeatherReader reader;
    reader.lastQnh = 1000;
    g_qnh = 1000;
    std::string text = c.datagram;
    reader.text = text;
    reader.processDatagram();
    EXPECT_EQ(g_qnh.load(), c.expectedQnh);
    // An empty part means the log is not looked at, not that it has to be empty.
    if (!c.logPart.empty()) {
        EXPECT_TRUE(log.contains(c.logPart)) << c.logPart;
    }
    g_qnh = 1013;
}

// Values from 930 to 1080 are taken as they are; larger ones count as hundredths of an inch of
// mercury. 2992 times 0.338639 gives 1013, but 1081 gives only 366 and is refused under that
// converted number. Strings that are no usable number, and a boolean, end at 1013, while null, a
// missing key and broken JSON keep the old value.
const QnhCase kCases[] = {
    {"Integer", R"({"QNH":1009,"ICAO":"EDDF"})", 1009, ""},
    {"FloatRoundsDown", R"({"QNH":1013.25})", 1013, ""},
    {"FloatHalfRoundsAway", R"({"QNH":1013.5})", 1014, ""},
    {"InchesOfMercury", R"({"QNH":2992})", 1013, ""},
    {"InchesOutOfRange", R"({"QNH":1081})", 1000, "? Strange QNH 366 found in "},
    {"TooLow", R"({"QNH":929})", 1000, "? Strange QNH 929 found in"},
    {"FloatInchesTooLow", R"({"QNH":1085.0})", 1000, "? Strange QNH 367"},
    {"LowestTaken", R"({"QNH":930})", 930, ""},
    {"HighestTaken", R"({"QNH":1080})", 1080, ""},
    {"String", R"({"QNH":"1009"})", 1009, ""},
    {"StringNotNumber", R"({"QNH":"x"})", 1013, "===> QNH string invalid arg: "},
    {"StringTooLarge", R"({"QNH":"99999999999"})", 1013, "===> QNH string out of range: "},
    {"Null", R"({"QNH":null})", 1000, "no QNH {\"QNH\":null}"},
    {"Missing", R"({"ICAO":"EDDF"})", 1000, "no QNH "},
    {"Boolean", R"({"QNH":true})", 1013, "no QNH "},
    {"NotJson", "QNH=1013", 1000, "Exception "},
    {"TruncatedJson", R"({"QNH":10)", 1000, "Exception "},
    {"TopLevelArray", R"([1013])", 1000, "Exception "},
    {"HugeFloat", R"({"QNH":1e20})", 1000, "? Strange QNH"},
    {"HugeInteger", R"({"QNH":18446744073709551615})", 1000, "? Strange QNH"},
    {"NegativeInteger", R"({"QNH":-5})", 1000, "? Strange QNH -5"},
};

INSTANTIATE_TEST_SUITE_P(Weather, QnhTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<QnhCase>& info) { return info.param.name; });

// The first 1009 differs from the last value and repaints once; its repeat does not. Both 1013
// datagrams repaint, which makes three in all.
TEST(QnhReader, SameValueUpdatesOnceExceptStandardPressure) {
    WeatherReader reader;
    reader.lastQnh = 1013;
    std::string text = R"({"QNH":1009})";
    reader.text = text;
    const auto before = gf_statusBandRepaints();
    reader.processDatagram();
    reader.processDatagram();
    EXPECT_EQ(gf_statusBandRepaints(), before + 1);
    text = R"({"QNH":1013})";
    reader.text = text;
    reader.processDatagram();
    reader.processDatagram();
    EXPECT_EQ(gf_statusBandRepaints(), before + 3) << "1013 repaints every time";
    EXPECT_EQ(g_qnhShown.load(), 1013);
}

// An accepted value alone brings a stalled reader back to receiving, without waiting for
// gf_refreshReaderIndicators.
TEST(QnhReader, TakenValueEndsStalledState) {
    WeatherReader reader;
    g_weatherReaderState = kReaderStalled;
    std::string text = R"({"QNH":1020})";
    reader.text = text;
    reader.processDatagram();
    EXPECT_EQ(g_weatherReaderState.load(), kReaderReceiving);
    EXPECT_EQ(g_qnhShown.load(), 1020);
    g_qnh = 1013;
}

}  // namespace
