/*
 * Scores a finished run and keeps the player's results in the preference store as plain integers,
 * bit masks and one text log. recordFinish is the writer: it rates the run, then updates the
 * level's stars, the log, the area mask and the achievement mask in turn. The remaining store
 * functions only read, forcing odd stored numbers into range. No state is held here between calls,
 * so each call works from what the store contains.
 */
#include "game/platform/ProgressRecord.h"

#include "game/platform/PrefKeys.h"

#include <charconv>
#include <string_view>

namespace rv::game {

namespace {

struct AchievementText {
    const char* name;
    const char* how;
};

// Indexed by the Achievement enum, whose values are also the bit numbers in the saved mask.
// Reordering entries would give players' saved bits another meaning.
constexpr AchievementText achievementTexts[ProgressRecord::AchievementCount] = {
    {"FIRST DELIVERY", "FINISH ANY LEVEL"},
    {"EVERY AREA", "DELIVER IN THE TOWN, THE COUNTRY, THE PORT AND THE PASS"},
    {"NOT A SCRATCH", "FINISH WITHOUT HITTING ANYTHING, ALL CARGO ON BOARD"},
    {"THREE STARS", "EARN ALL THREE STARS IN A LEVEL"},
    {"ALL EGGS", "FIND ALL FIVE GIFT EGGS"},
    {"BACK IT IN", "REVERSE INTO THE PARKING PLACE"},
};

// Accepts a piece only when the whole of it is one int: "12x", " 12", an empty piece and a number
// too large for int all fail.
bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

const char* ProgressRecord::achievementName(int a) {
    return a >= 0 && a < AchievementCount ? achievementTexts[a].name : "";
}

const char* ProgressRecord::achievementHow(int a) {
    return a >= 0 && a < AchievementCount ? achievementTexts[a].how : "";
}

// With a limit of 300 s, 179 s earns the time star (1790 < 1800) and 180 s does not (1800 < 1800
// fails). The products are 64-bit so large times cannot overflow.
int ProgressRecord::starsFor(int seconds, int timeLimit, int cargoKept, int cargoPieces) {
    int stars = 1;
    if (cargoKept >= cargoPieces) ++stars;
    // Whole numbers, so 60 % of the limit is exact: 180 s of 300 s is not under it.
    if (timeLimit > 0 && seconds >= 0 &&
        static_cast<long long>(seconds) * 10 < static_cast<long long>(timeLimit) * FastTenths)
        ++stars;
    return stars;
}

std::string ProgressRecord::starLine(int stars) {
    std::string s;
    for (int i = 0; i < 3; ++i) s += i < stars ? "\u2605" : "\u2606";
    return s;
}

std::string ProgressRecord::starsKey(int level) { return std::string(keys::StarsPrefix) + std::to_string(level); }
std::string ProgressRecord::bestTimeKey(int level) { return std::string(keys::BestTimePrefix) + std::to_string(level); }

int ProgressRecord::stars(rv::PrefStore& prefs, int level) {
    int s = prefs.getInt(starsKey(level));
    return s < 0 ? 0 : (s > 3 ? 3 : s);
}

int ProgressRecord::bestTime(rv::PrefStore& prefs, int level) {
    int t = prefs.getInt(bestTimeKey(level));
    return t > 0 ? t : 0;
}

bool ProgressRecord::earned(rv::PrefStore& prefs, int a) {
    // The range test comes first, so a bad index never becomes a shift count.
    return a >= 0 && a < AchievementCount && (prefs.getInt(keys::Achievements) & (1 << a)) != 0;
}

std::vector<Delivery> ProgressRecord::parseLog(const std::string& text) {
    std::vector<Delivery> out;
    std::string_view rest(text);
    // Only accepted entries count towards LogLength; malformed ones are passed over.
    while (!rest.empty() && static_cast<int>(out.size()) < LogLength) {
        size_t semi = rest.find(';');
        std::string_view entry = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        int v[4];
        int n = 0;
        bool ok = true;
        while (ok && n < 4) {
            size_t comma = entry.find(',');
            ok = parseInt(entry.substr(0, comma), v[n++]);
            entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
            // Too few fields fail here: "3,95,4" runs out of commas at n = 3.
            if (comma == std::string_view::npos && n < 4) ok = false;
        }
        // Text left after the fourth field, as in "1,2,3,4,5", also drops the entry.
        if (ok && entry.empty()) out.push_back({v[0], v[1], v[2], v[3]});
    }
    return out;
}

std::string ProgressRecord::formatLog(const std::vector<Delivery>& entries) {
    std::string s;
    for (size_t i = 0; i < entries.size() && static_cast<int>(i) < LogLength; ++i) {
        const Delivery& d = entries[i];
        if (!s.empty()) s += ';';
        s += std::to_string(d.level) + "," + std::to_string(d.seconds) + "," + std::to_string(d.cargo) + "," +
             std::to_string(d.money);
    }
    return s;
}

std::vector<Delivery> ProgressRecord::log(rv::PrefStore& prefs) { return parseLog(prefs.getString(keys::DeliveryLog)); }

std::vector<int> ProgressRecord::recordFinish(rv::PrefStore& prefs, const FinishFacts& f) {
    const int stars = starsFor(f.seconds, f.timeLimit, f.cargoKept, f.cargoPieces);
    // The local variable hides the member function, hence the qualified name.
    if (stars > ProgressRecord::stars(prefs, f.level)) prefs.setInt(starsKey(f.level), stars);

    std::vector<Delivery> entries = log(prefs);
    entries.insert(entries.begin(), Delivery{f.level, f.seconds, f.cargoKept, f.money});
    if (static_cast<int>(entries.size()) > LogLength) entries.resize(LogLength);
    prefs.setString(keys::DeliveryLog, formatLog(entries));

    int areas = prefs.getInt(keys::AreasDelivered);
    // Section 23 gives area 2, stored as bit 1.
    const int area = f.mapSection / 10;
    if (f.mapSection >= 10 && area >= 1 && area <= AreaCount && !(areas & (1 << (area - 1)))) {
        areas |= 1 << (area - 1);
        prefs.setInt(keys::AreasDelivered, areas);
    }

    bool eggs = true;
    for (const char* egg : keys::Eggs) eggs = eggs && prefs.getInt(egg) == 1;
    // Same order as the Achievement enum. EveryArea needs all four low bits, 15, and sees the area
    // just added above.
    const bool now[AchievementCount] = {
        true,         areas == (1 << AreaCount) - 1, !f.scratched && f.cargoKept >= f.cargoPieces, stars == 3, eggs,
        f.reversedIn,
    };
    const int had = prefs.getInt(keys::Achievements);
    int have = had;
    std::vector<int> fresh;
    // Bits are only ever added, so an achievement stays earned and is reported once.
    for (int a = 0; a < AchievementCount; ++a)
        if (now[a] && !(have & (1 << a))) {
            have |= 1 << a;
            fresh.push_back(a);
        }
    if (have != had) prefs.setInt(keys::Achievements, have);
    return fresh;
}

}  // namespace rv::game
