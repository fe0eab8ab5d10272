// The livery matching over small livery tables: one table over depth,
// category, airline kind, cargo and special liveries; refused titles; a
// registration of another data-base airline; static aircraft; the FSLTL flag;
// and random draws with a fixed seed.
#include "aircraft/dbase.h"
#include "aircraft/dbase_queries.h"
#include "aircraft/livery_matching.h"
#include "aircraft/similar_models.h"
#include "airports/airport_file.h"
#include "foundation/options.h"
#include "foundation/random.h"

#include "support/livery_tables_builder.h"
#include "support/livery_tree.h"
#include "support/log_capture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace {

class LiveryMatching : public ::testing::Test {
protected:
    void SetUp() override
    {
        gf_loadStandardDbaseForTest();
        // A registration whose operator is not its data-base airline.
        g_dbaseRegcodes["EI-FAB"] = {{"DLH", "A321"}, "EIN", false};
        // The three parts are the liveries, the registrations bound to a title, and the special
        // titles. With RANDOM off the expected livery depends on their order: C172 PVT stands
        // before PA28 DLH and so wins for a DR40 of an airline that has neither. D-AAAA is bound
        // to a special title on purpose, since a bound title is used even then.
        gf_buildLiveryTablesForTest(
            {{gf_livery("DLH", "A320", "A320 DLH"), gf_livery("GEC", "A320", "A320 GEC cargo", true),
              gf_livery("ZZZ", "A320", "A320 ZZZ"), gf_livery("PVT", "A320", "A320 PVT"),
              gf_livery("BAW", "A320", "A320 BAW 1 special"), gf_livery("BAW", "A320", "A320 BAW 2"),
              gf_livery("KLM", "A320", "A320 KLM special"), gf_livery("UAL", "A320", "A320 FSLTL_UAL"),
              gf_livery("AAL", "A320", "A320 fsltl_AAL"), gf_livery("PVT", "C172", "C172 PVT"),
              gf_livery("DLH", "PA28", "PA28 DLH")},
             {{"D-AAAA", "A320 BAW 1 special"}, {"D-EBBB", "C172 PVT"}},
             {"A320 BAW 1 special", "A320 KLM special"}});
        MATCHING_DEPTH.value = 4;
        RANDOM.value = false;
        LOG.value = true;
    }
    void TearDown() override
    {
        gf_clearLiveryTablesForTest();
        gf_clearDbase();
        MATCHING_DEPTH.value = MATCHING_DEPTH.defaultValue;
        RANDOM.value = false;
        LOG.value = false;
    }
    static LiveAircraft aircraft(const std::string& airline, const std::string& type, const std::string& reg = "",
                                 bool cargo = false)
    {
        LiveAircraft a;
        a.airl = airline;
        a.type = type;
        a.reg = reg;
        a.callsign = "TEST1";
        // The matching goes by category as well as type, so a hand-made aircraft needs both. A
        // type the data base does not know gets 0 here, the same number as a light aircraft.
        a.category = static_cast<std::uint32_t>(gf_modelCategory(type));
        a.cargo = cargo;
        return a;
    }
    // The step counted by one match, 0 for none.
    static int matchedStep(LiveAircraft& a)
    {
        // The matching does not return its step, so it is found by comparing the counters with a
        // copy taken before: index 0 is step 1, index 5 is step 6.
        const auto before = g_matchCounts;
        gf_matchLivery(a);
        for (std::size_t k = 0; k < 6; ++k) {
            if (g_matchCounts[k] != before[k]) return static_cast<int>(k) + 1;
        }
        return 0;
    }

    LogCapture log;
};

struct MatchCase {
    const char* what;
    int depth;
    std::string airline, type, reg;
    bool cargo;
    std::string title;  // expected; empty for none
    int step;
};

TEST_F(LiveryMatching, StepsByDepthCategoryAirlineCargoAndSpecial)
{
    const MatchCase cases[] = {
        // Large (category 2): steps 4 to 6 only through the generic step at depth 4.
        {"depth 1, no bound registration", 1, "DLH", "A320", "", false, "", 0},
        {"bound registration, even a special livery", 1, "DLH", "A320", "D-AAAA", false, "A320 BAW 1 special", 1},
        {"airline and type", 2, "DLH", "A320", "", false, "A320 DLH", 2},
        {"another airline at depth 2", 2, "EIN", "A320", "", false, "", 0},
        {"another airline at depth 3", 3, "EIN", "A320", "", false, "", 0},
        {"another airline at depth 4: generic", 4, "EIN", "A320", "", false, "A320 ZZZ", 4},
        {"private: generic before the private livery", 2, "PVT", "A320", "", false, "A320 ZZZ", 4},
        {"no airline", 4, "", "A320", "", false, "A320 ZZZ", 4},
        {"cargo aircraft takes its airline's pax livery", 2, "DLH", "A320", "", true, "A320 DLH", 2},
        {"cargo aircraft, cargo livery", 2, "GEC", "A320", "", true, "A320 GEC cargo", 2},
        {"first non-special livery", 2, "BAW", "A320", "", false, "A320 BAW 2", 2},
        {"only a special livery: next step", 4, "KLM", "A320", "", false, "A320 ZZZ", 4},
        {"similar type of the airline", 3, "DLH", "A321", "", false, "A320 DLH", 3},
        {"similar type not at depth 2", 2, "DLH", "A321", "", false, "", 0},
        {"operator's registration: its data-base airline", 2, "EIN", "A320", "EI-FAB", false, "A320 DLH", 2},
        {"operator's registration: the data-base airline's similar type", 3, "EIN", "A321", "EI-FAB", false,
         "A320 DLH", 3},
        // Light (category 0): steps 4 to 6 from depth 3.
        {"light, bound registration", 1, "EIN", "C172", "D-EBBB", false, "C172 PVT", 1},
        {"light private, its own livery", 2, "PVT", "C172", "", false, "C172 PVT", 2},
        {"light, similar type of the airline", 3, "DLH", "DR40", "", false, "PA28 DLH", 3},
        {"light, type of any airline", 3, "EIN", "C172", "", false, "C172 PVT", 5},
        {"light, similar type of any airline", 3, "EIN", "DR40", "", false, "C172 PVT", 6},
        {"light, not beyond depth 2", 2, "EIN", "C172", "", false, "", 0},
        {"light cargo: no cargo livery of the type", 4, "EIN", "C172", "", true, "", 0},
        {"private light, a similar type of its own", 3, "PVT", "DR40", "", false, "C172 PVT", 3},
    };
    // The aircraft is new in each round, so no title carries over from the row before. Take the
    // operator's row with A321 at depth 3: EIN has no livery, EI-FAB belongs to DLH in the data
    // base, DLH has no A321, but A320 is in the same similar group, so "A320 DLH" is found at step
    // 3.
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        MATCHING_DEPTH.value = c.depth;
        LiveAircraft a = aircraft(c.airline, c.type, c.reg, c.cargo);
        const int step = matchedStep(a);
        EXPECT_EQ(std::string(a.title), c.title);
        EXPECT_EQ(step, c.step);
        EXPECT_FALSE(a.fsltl);
    }
}

TEST_F(LiveryMatching, RefusedTitlesAreLeftOutAndTheMatchGoesOn)
{
    g_uncreatableTitles = {"A320 DLH", "A320 BAW 1 special"};
    LiveAircraft dlh = aircraft("DLH", "A320");
    // Step 2 has lost its only title, and step 3 finds nothing either, so the generic livery of
    // step 4 is taken.
    EXPECT_EQ(matchedStep(dlh), 4);
    EXPECT_EQ(dlh.title, "A320 ZZZ");
    LiveAircraft bound = aircraft("BAW", "A320", "D-AAAA");
    EXPECT_EQ(matchedStep(bound), 2) << "a refused bound title: the airline's liveries";
    EXPECT_EQ(bound.title, "A320 BAW 2");
    // Now the generic title is refused too. Other airlines still have A320 liveries, but a large
    // aircraft does not get those, so the title stays empty.
    g_uncreatableTitles.push_back("A320 ZZZ");
    LiveAircraft none = aircraft("DLH", "A320");
    EXPECT_EQ(matchedStep(none), 0);
    EXPECT_TRUE(none.title.empty());
}

TEST_F(LiveryMatching, FsltlTitlesAreMarkedAndMatchesLogged)
{
    LiveAircraft ual = aircraft("UAL", "A320");
    gf_matchLivery(ual);
    EXPECT_TRUE(ual.fsltl);
    LiveAircraft aal = aircraft("AAL", "A320");
    gf_matchLivery(aal);
    EXPECT_EQ(aal.title, "A320 fsltl_AAL");
    EXPECT_FALSE(aal.fsltl) << "the marker is case-sensitive";
    EXPECT_TRUE(log.contains("          " + aal.description() + " =2= A320 fsltl_AAL"));
}

TEST_F(LiveryMatching, StaticAircraftTakeTheStandsCargoFlagAndCountNothing)
{
    const Stand pax("A12", {}, {50.0, 8.5, 0.0}, 30.0, false, false, false);
    const Stand cargo("C3", {}, {50.0, 8.5, 0.0}, 30.0, true, false, false);
    // Matching a parked aircraft must leave the counters alone; this copy is compared at the very
    // end, after every static match of the test.
    const auto counts = g_matchCounts;

    ParkedAircraft gec;
    // The helper makes a live aircraft; only the AircraftData part that both kinds share is
    // assigned to the parked one.
    static_cast<AircraftData&>(gec) = aircraft("GEC", "A320");
    // The aircraft was made without the cargo flag. The stand's flag is put on it before the
    // match, which is why the cargo livery is found and the flag is set afterwards.
    EXPECT_TRUE(gec.matchStaticLivery(cargo.cargo, cargo.name));
    EXPECT_TRUE(gec.cargo);
    EXPECT_EQ(gec.title, "A320 GEC cargo");

    // No airline: the registration's data-base airline and its similar types.
    ParkedAircraft noAirline;
    static_cast<AircraftData&>(noAirline) = aircraft("", "A321", "EI-FAB");
    MATCHING_DEPTH.value = 3;
    EXPECT_TRUE(noAirline.matchStaticLivery(pax.cargo, pax.name));
    EXPECT_EQ(noAirline.title, "A320 DLH");
    EXPECT_TRUE(log.contains(" =3= A320 DLH"));

    // The table has no livery for B77W nor for its similar types B744 and B748, so even depth 4
    // finds nothing.
    ParkedAircraft none;
    static_cast<AircraftData&>(none) = aircraft("EIN", "B77W");
    EXPECT_FALSE(none.matchStaticLivery(pax.cargo, pax.name));
    EXPECT_TRUE(log.contains(fmt::format("{:8}: {} no livery match ...", "A12", none.shortDescription())));

    // A type the data base does not know is no light aircraft: only the
    // similar-type tables may give it another type's livery.
    ASSERT_FALSE(gf_isValidModel("A20N"));
    MATCHING_DEPTH.value = 4;
    ParkedAircraft unknown;
    static_cast<AircraftData&>(unknown) = aircraft("DLH", "A20N");
    // Category 0 is also that of light aircraft, whose steps 5 and 6 accept any airline's livery
    // from depth 3 on. By category alone this A20N would go through them, so the matching has to
    // ask whether the type is known.
    ASSERT_EQ(unknown.category, 0u);
    EXPECT_FALSE(unknown.matchStaticLivery(pax.cargo, pax.name));
    EXPECT_TRUE(unknown.title.empty()) << unknown.title;
    EXPECT_TRUE(log.contains(fmt::format("{:8}: {} no livery match ...", "A12", unknown.shortDescription())));
    // With an entry for this airline and type in the similar-type table, the same aircraft finds a
    // livery at the second try. The entry is erased afterwards because the table is global.
    g_airlineSimilarModels["DLH"]["A20N"] = {"A320"};
    EXPECT_TRUE(unknown.matchStaticLivery(pax.cargo, pax.name));
    EXPECT_EQ(unknown.title, "A320 DLH");
    g_airlineSimilarModels.erase("DLH");

    // A title it has already is kept, even a refused one.
    ParkedAircraft kept;
    static_cast<AircraftData&>(kept) = aircraft("DLH", "A320");
    // A title set beforehand skips the search, so the list of refused titles is not consulted; the
    // log marks this with s in place of a step number.
    kept.title = "A320 DLH";
    g_uncreatableTitles = {"A320 DLH"};
    EXPECT_TRUE(kept.matchStaticLivery(pax.cargo, pax.name));
    EXPECT_TRUE(log.contains(kept.description() + " =s= A320 DLH"));
    EXPECT_EQ(g_matchCounts, counts);
}

TEST_F(LiveryMatching, RandomDrawsStayAmongTheCandidatesAndAvoidSpecialOnes)
{
    RANDOM.value = true;
    // The fixed seed makes every run draw the same sequence, so the result cannot change from run
    // to run.
    gf_randomEngine().seed(20261226);
    std::set<std::string> seen;
    // With two equally likely titles, 200 draws would practically never miss one, so a special
    // livery among the candidates would show up in the set.
    for (int i = 0; i < 200; ++i) {
        LiveAircraft baw = aircraft("BAW", "A320");
        gf_matchLivery(baw);
        seen.insert(std::string(baw.title));
    }
    EXPECT_EQ(seen, std::set<std::string>{"A320 BAW 2"});
    seen.clear();
    for (int i = 0; i < 200; ++i) {
        // No airline has a DR40 livery and EIN has none at all, so the draw falls to step 6, the
        // similar types of any airline.
        LiveAircraft light = aircraft("EIN", "DR40");
        gf_matchLivery(light);
        seen.insert(std::string(light.title));
    }
    // The similar types in any order: C172's or PA28's livery.
    EXPECT_EQ(seen, (std::set<std::string>{"C172 PVT", "PA28 DLH"}));
}

} // namespace
