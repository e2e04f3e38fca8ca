/*
 * Checks how a finished run turns into stars, log entries and achievements kept in a preference
 * store. The star rule and the log parser are called directly with plain values, while the other
 * tests pass facts to recordFinish and read the outcome back from the same store. Since a result
 * depends on what earlier finishes left there, every achievement row starts with a store of its
 * own.
 */
#include "engine/prefs/MemoryPrefStore.h"
#include "game/platform/PrefKeys.h"
#include "game/platform/ProgressRecord.h"

#include <gtest/gtest.h>

using namespace rv::game;

namespace {
// All seven arguments are ints, so a swapped pair still compiles. The scratched and reversedIn
// flags are not set here; rows that need them set them afterwards.
FinishFacts facts(int level, int seconds, int limit, int kept, int pieces, int money, int section) {
    FinishFacts f;
    f.level = level;
    f.seconds = seconds;
    f.timeLimit = limit;
    f.cargoKept = kept;
    f.cargoPieces = pieces;
    f.money = money;
    f.mapSection = section;
    return f;
}
}  // namespace

// One star is for finishing, one for keeping all pieces and one for a time under 60 % of the
// limit. With a limit of 300 the border is 180: 179 earns the star, 180 does not.
TEST(ProgressRecord, StarsFollowFinishCargoAndTime) {
    struct Row {
        int seconds, limit, kept, pieces, stars;
        const char* why;
    };
    const Row rows[] = {
        {200, 300, 1, 2, 1, "finished, a piece lost, slow"}, {200, 300, 2, 2, 2, "all cargo kept"},
        {179, 300, 1, 2, 2, "fast, a piece lost"},           {179, 300, 2, 2, 3, "all three"},
        {180, 300, 2, 2, 2, "exactly 60 % is not under it"}, {0, 300, 0, 0, 3, "nothing to carry keeps all the cargo"},
        {10, 0, 2, 2, 2, "no limit earns no time star"},     {0, 300, 0, 2, 2, "all cargo lost, fast"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ProgressRecord::starsFor(r.seconds, r.limit, r.kept, r.pieces), r.stars) << r.why;
}

TEST(ProgressRecord, AFinishKeepsTheMostStarsAndLogsNewestFirst) {
    rv::MemoryPrefStore prefs;
    // 100 s is under 180 and 2 of 2 pieces are kept, so this run earns three stars; the second
    // run, 250 s with none kept, is worth one.
    FinishFacts f = facts(501, 100, 300, 2, 2, 700, 11);
    ProgressRecord::recordFinish(prefs, f);
    EXPECT_EQ(ProgressRecord::stars(prefs, 501), 3);
    f.seconds = 250;
    f.cargoKept = 0;
    ProgressRecord::recordFinish(prefs, f);
    EXPECT_EQ(ProgressRecord::stars(prefs, 501), 3) << "a worse run keeps the stars earned";
    const std::vector<Delivery> expected = {{501, 250, 0, 700}, {501, 100, 2, 700}};
    EXPECT_EQ(ProgressRecord::log(prefs), expected);
    // Together with the two runs above this makes 17 finishes, so the size check needs a LogLength
    // of at most 17.
    for (int i = 0; i < 15; ++i) ProgressRecord::recordFinish(prefs, f);
    EXPECT_EQ(ProgressRecord::log(prefs).size(), static_cast<size_t>(ProgressRecord::LogLength));
}

TEST(ProgressRecord, ADamagedLogDropsOnlyItsBadEntries) {
    // An entry needs exactly four numbers: "junk" has one field, 502 has a letter and 503 has five
    // fields. The good entries around them survive in their order.
    EXPECT_EQ(ProgressRecord::parseLog("501,10,2,700;junk;502,x,1,5;503,12,1,800,9;504,14,0,900;"),
              (std::vector<Delivery>{{501, 10, 2, 700}, {504, 14, 0, 900}}));
    EXPECT_TRUE(ProgressRecord::parseLog("").empty());
    EXPECT_TRUE(ProgressRecord::parseLog(";;,,,").empty());
}

TEST(ProgressRecord, EachAchievementHasItsTrigger) {
    using A = ProgressRecord::Achievement;
    // Slow, one piece short and scratched, this run earns only the first delivery. The other rows
    // change just the facts or stored values their achievement needs.
    FinishFacts plain = facts(502, 250, 300, 1, 2, 5, 12);
    plain.scratched = true;
    struct Row {
        const char* name;
        FinishFacts facts;
        // A plain function pointer, so these set-up lambdas cannot capture; null leaves the store
        // empty.
        void (*before)(rv::PrefStore&);
        std::vector<int> earned;
    };
    const Row rows[] = {
        {"a plain finish", plain, nullptr, {A::FirstDelivery}},
        {"clean",
         [&] {
             auto f = plain;
             f.scratched = false;
             f.cargoKept = 2;
             return f;
         }(),
         nullptr,
         {A::FirstDelivery, A::NotAScratch}},
        {"all cargo but a hit",
         [&] {
             auto f = plain;
             f.cargoKept = 2;
             return f;
         }(),
         nullptr,
         {A::FirstDelivery}},
        {"three stars",
         [&] {
             auto f = plain;
             f.cargoKept = 2;
             f.seconds = 100;
             return f;
         }(),
         nullptr,
         {A::FirstDelivery, A::ThreeStars}},
        {"reversed in",
         [&] {
             auto f = plain;
             f.reversedIn = true;
             return f;
         }(),
         nullptr,
         {A::FirstDelivery, A::ReverseIn}},
        {"the last area",
         plain,
         [](rv::PrefStore& p) { p.setInt(keys::AreasDelivered, 0b1110); },
         {A::FirstDelivery, A::EveryArea}},
        {"three areas only",
         plain,
         [](rv::PrefStore& p) { p.setInt(keys::AreasDelivered, 0b1100); },
         {A::FirstDelivery}},
        {"all eggs",
         plain,
         [](rv::PrefStore& p) {
             for (const char* e : keys::Eggs) p.setInt(e, 1);
         },
         {A::FirstDelivery, A::AllEggs}},
        {"an egg holding 2",
         plain,
         [](rv::PrefStore& p) {
             for (const char* e : keys::Eggs) p.setInt(e, 1);
             // An egg counts only when its value is exactly 1, so this single 2 holds back the
             // achievement.
             p.setInt(keys::Egg3, 2);
         },
         {A::FirstDelivery}},
        {"already earned", plain, [](rv::PrefStore& p) { p.setInt(keys::Achievements, 1); }, {}},
    };
    for (const Row& r : rows) {
        rv::MemoryPrefStore prefs;
        if (r.before) r.before(prefs);
        // Only newly earned achievements are returned, and the comparison also fixes their order.
        // The last row has the first delivery stored already and gets an empty list.
        EXPECT_EQ(ProgressRecord::recordFinish(prefs, r.facts), r.earned) << r.name;
        for (int a : r.earned) EXPECT_TRUE(ProgressRecord::earned(prefs, a)) << r.name;
    }
}
