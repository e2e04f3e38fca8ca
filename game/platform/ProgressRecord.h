#pragma once
// The player's record beyond the money and the levels opened: stars and best times per level,
// the achievements earned and a log of the last deliveries, all under keys of their own.
#include "engine/prefs/PrefStore.h"

#include <string>
#include <vector>

namespace rv::game {

/// One finished run as the delivery log keeps it.
struct Delivery {
    int level = 0;
    int seconds = 0;  ///< whole seconds taken
    int cargo = 0;    ///< pieces kept
    int money = 0;    ///< the amount the finish paid
    bool operator==(const Delivery&) const = default;
};

/// What a finish through the checkpoint tells the record.
struct FinishFacts {
    int level = 0;
    int seconds = 0;
    int timeLimit = 0;  ///< seconds; 0 earns no time star
    int cargoKept = 0;
    int cargoPieces = 0;  ///< 0: nothing to carry, so nothing lost
    int money = 0;
    int mapSection = 0;       ///< area * 10 + variant; other values count towards no area
    bool scratched = false;   ///< hit anything during the run
    bool reversedIn = false;  ///< backed into the parking place
};

class ProgressRecord {
public:
    enum Achievement { FirstDelivery, EveryArea, NotAScratch, ThreeStars, AllEggs, ReverseIn, AchievementCount };
    static constexpr int LogLength = 10;
    static constexpr int AreaCount = 4;
    /// The time star asks for a finish in under this share of the limit (in tenths).
    static constexpr int FastTenths = 6;

    static const char* achievementName(int achievement);
    /// How it is earned, as the list shows it.
    static const char* achievementHow(int achievement);

    /// One star for the finish, one for every piece of cargo kept, one for under 60 % of the limit.
    static int starsFor(int seconds, int timeLimit, int cargoKept, int cargoPieces);
    /// Filled and empty stars, e.g. "★★☆".
    static std::string starLine(int stars);
    static std::string starsKey(int level);
    static std::string bestTimeKey(int level);
    static int stars(rv::PrefStore& prefs, int level);
    /// Whole seconds; 0 when never finished.
    static int bestTime(rv::PrefStore& prefs, int level);
    static bool earned(rv::PrefStore& prefs, int achievement);
    static std::vector<Delivery> log(rv::PrefStore& prefs);
    /// Malformed entries are dropped, never guessed at.
    static std::vector<Delivery> parseLog(const std::string& text);
    static std::string formatLog(const std::vector<Delivery>& entries);

    /// Stores what a finish earned: stars (never fewer than before), the log entry, the areas and
    /// the achievements. The best time is the finish screen's own. Returns the achievements
    /// earned by this finish for the first time.
    static std::vector<int> recordFinish(rv::PrefStore& prefs, const FinishFacts& facts);
};

}  // namespace rv::game
