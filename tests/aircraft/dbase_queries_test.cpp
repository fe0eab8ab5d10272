// The data base questions over small tables set directly.
#include "aircraft/dbase_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using ::testing::ElementsAre;

// Checks the data base queries against a few models, airlines and registrations written straight
// into the global tables. SetUp assigns these tables anew and TearDown clears the data base, so a
// test may erase F16 or insert an empty code without touching the next one. The model tests lead
// from a type to its category, name and half span; the registration tests lead from spelling
// variants to lookups and private prefixes in titles.
class DbaseQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_knownModels = {"A320", "B744", "B77W", "C680", "EC35", "F16", "C172", "A388"};
        g_largeModels = {"A320", "A388"};
        // A388 is also large, and F16 and B77W are also high performance, so the category test can
        // show which table wins.
        g_heavyModels = {"B744", "B77W", "A388", "F16"};
        g_buzjetModels = {"C680"};
        g_rotorcraftModels = {"EC35"};
        g_highPerfModels = {"F16", "B77W"};
        g_icaoAirlines = {"DLH", "BAW"};
        // "D-E" is filed under PVT, while the equally short "G-AB" belongs to an airline; the
        // prefix test needs both to show that the length alone does not make a private entry.
        g_dbaseRegcodes = {
            {"D-ABCD", {{"DLH", "A320"}, "CLH", false}},
            {"DA-BCE", {{"DLH", "A321"}, "", false}},
            {"N123AB", {{"UAL", "B738"}, "UAL", false}},
            {"D-E", {{"PVT", ""}, "", false}},
            {"G-AB", {{"BAW", ""}, "", false}},
        };
    }
    void TearDown() override { gf_clearDbase(); }
};

TEST_F(DbaseQueries, Categories)
{
    struct Case {
        const char* type;
        int category;
        std::string_view name;
    };
    for (const Case& c : {Case{"A320", 2, "Large"}, Case{"A388", 2, "Large"},  // large and heavy: large
                          Case{"B744", 3, "Heavy"}, Case{"F16", 3, "Heavy"},     // heavy and high performance: heavy
                          Case{"B77W", 3, "Heavy"}, Case{"C680", 1, "Buzjets"}, Case{"EC35", 5, "Rotorcraft"},
                          Case{"C172", 0, "Light"}, Case{"XXXX", 0, "Light"}, Case{"", 0, "Light"}}) {
        EXPECT_EQ(gf_modelCategory(c.type), c.category) << c.type;
        EXPECT_EQ(gf_categoryName(gf_modelCategory(c.type)), c.name) << c.type;
    }
    // Without its heavy entry, F16 is decided by the high performance table.
    g_heavyModels.erase("F16");
    EXPECT_EQ(gf_categoryName(gf_modelCategory("F16")), "HighPerf");
    // Categories run from 0 to 5, so these are the nearest values outside.
    for (int outside : {-1, 6}) {
        // Caught by hand because the text of the exception is checked too; ADD_FAILURE reports a
        // call that does not throw.
        try {
            gf_categoryName(outside);
            ADD_FAILURE() << outside;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
        }
    }
}

TEST_F(DbaseQueries, KnownCodes)
{
    EXPECT_TRUE(gf_isValidModel("A320"));
    EXPECT_FALSE(gf_isValidModel("A321"));
    EXPECT_FALSE(gf_isValidModel(""));
    // Even with the empty text in both tables it is refused, so the queries cannot rely on the
    // lookup alone.
    g_knownModels.insert("");
    g_icaoAirlines.insert("");
    EXPECT_FALSE(gf_isValidModel(""));
    EXPECT_FALSE(gf_isIcaoAirline(""));
    EXPECT_TRUE(gf_isIcaoAirline("DLH"));
    EXPECT_FALSE(gf_isIcaoAirline("DLA"));
}

TEST_F(DbaseQueries, HalfSpans)
{
    g_halfWingspans = {{"A320", 0.01}};
    // Indexed by category: A388 has no span of its own and is large, 2, which gives 0.003; EC35 is
    // 5 and gives 0.006; an unknown type is light, 0, and gives 0.001.
    g_categoryHalfSpans = {0.001, 0.002, 0.003, 0.004, 0.005, 0.006};
    EXPECT_EQ(gf_halfWingspanNm("A320"), 0.01);
    EXPECT_EQ(gf_halfWingspanNm("A388"), 0.003);
    EXPECT_EQ(gf_halfWingspanNm("EC35"), 0.006);
    EXPECT_EQ(gf_halfWingspanNm("unknown"), 0.001);
}

TEST_F(DbaseQueries, RegistrationVariants)
{
    struct Case {
        const char* reg;
        std::vector<std::string> variants;
    };
    // Only "DABCD" gets dashes, after two characters, then after one, with the given spelling
    // last. The order matters, as the lookups take the first variant that is stored.
    for (const Case& c : {Case{"DABCD", {"DA-BCD", "D-ABCD", "DABCD"}}, Case{"NABCD", {"NABCD"}},
                          Case{"N123AB", {"N123AB"}}, Case{"G-ABCD", {"G-ABCD"}}, Case{"ABCD", {"ABCD"}},
                          Case{"", {""}}}) {
        EXPECT_EQ(gf_regcodeVariants(c.reg), c.variants) << c.reg;
    }
}

TEST_F(DbaseQueries, RegistrationLookups)
{
    // A registration without its dash finds the stored spelling through a variant.
    EXPECT_EQ(gf_regcodeAirline("DABCD"), "DLH");
    EXPECT_EQ(gf_regcodeModel("DABCE"), "A321");  // the first variant, DA-BCE
    // The operator, CLH, is kept apart from the airline, DLH.
    EXPECT_EQ(gf_regcodeOperator("D-ABCD"), "CLH");
    EXPECT_EQ(gf_regcodeOperator("N123AB"), "UAL");
    EXPECT_EQ(gf_regcodeAirline(""), "");
    EXPECT_EQ(gf_regcodeAirline("D-XXXX"), "");
    EXPECT_FALSE(gf_findRegcode("").has_value());
    EXPECT_EQ(gf_findRegcode("DABCD"), (DbaseRegcode{{"DLH", "A320"}, "CLH", false}));

    // One exact lookup: a hit overwrites every field, a miss leaves the value alone.
    std::optional<DbaseRegcode> out = DbaseRegcode{{"X", "Y"}, "Z", true};
    // gf_findRegcode above finds "DABCD" through its variants; this lookup takes the spelling as
    // it is and misses.
    EXPECT_FALSE(gf_lookupRegcode(out, "DABCD"));
    EXPECT_EQ(out, (DbaseRegcode{{"X", "Y"}, "Z", true}));
    EXPECT_TRUE(gf_lookupRegcode(out, "N123AB"));
    EXPECT_EQ(out, (DbaseRegcode{{"UAL", "B738"}, "UAL", false}));
}

TEST_F(DbaseQueries, PrivatePrefixInTitle)
{
    EXPECT_EQ(gf_privatePrefixInTitle("Cessna 172 D-EVTA"), "D-E");
    EXPECT_EQ(gf_privatePrefixInTitle("Cessna 172 d-evta"), "");  // case counts
    EXPECT_EQ(gf_privatePrefixInTitle("Cessna 172 G-ABCD"), "");  // G-AB is no private entry
    EXPECT_EQ(gf_privatePrefixInTitle(""), "");
}

} // namespace
