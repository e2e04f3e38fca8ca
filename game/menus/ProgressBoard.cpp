/*
 * Formats two stored values, the achievement bits and the delivery log, as multi-line texts.
 * onEnable() reads both from the store and fills whichever labels are set, while Show() and Hide()
 * only switch the node on and off.
 */
#include "game/menus/ProgressBoard.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/menus/MenuTexts.h"
#include "game/platform/PrefKeys.h"
#include "game/platform/ProgressRecord.h"

#include <cstdio>

namespace rv::game {

std::string ProgressBoard::achievementLines(int earnedBits) {
    std::string s;
    for (int a = 0; a < ProgressRecord::AchievementCount; ++a) {
        // Bit a stands for achievement a, so 5 (binary 101) ticks numbers 0 and 2.
        const bool earned = (earnedBits & (1 << a)) != 0;
        if (!s.empty()) s += "\n";
        s += std::string(earned ? "\u2714 " : "\u25CB ") + ProgressRecord::achievementName(a);
        if (!earned) s += std::string(": ") + ProgressRecord::achievementHow(a);
    }
    return s;
}

std::string ProgressBoard::logLines(const std::string& storedLog) {
    std::string s;
    for (const Delivery& d : ProgressRecord::parseLog(storedLog)) {
        char line[96];
        // Stored levels 501 to 520 print as 1 to 20: 507 reads LEVEL 7, the same as a stored 7.
        const int level = d.level >= 501 && d.level <= 520 ? d.level - 500 : d.level;
        // Minutes keep two digits and wrap at 100: 3725 s gives 62:05, 6000 s gives 00:00.
        std::snprintf(line, sizeof line, "LEVEL %d   %02d:%02d   CARGO %d   $%d", level, (d.seconds / 60) % 100,
                      d.seconds % 60, d.cargo, d.money);
        if (!s.empty()) s += "\n";
        s += line;
    }
    // An empty log, or one that parses to no deliveries, still gives the label a line.
    return s.empty() ? texts::NoDeliveries : s;
}

void ProgressBoard::onEnable() {
    rv::PrefStore& prefs = rv::engine().prefs();
    if (rv::UiText* t = achievementsText.get()) t->text = achievementLines(prefs.getInt(keys::Achievements));
    if (rv::UiText* t = logText.get()) t->text = logLines(prefs.getString(keys::DeliveryLog));
}

void ProgressBoard::Show() { node().setActive(true); }
void ProgressBoard::Hide() { node().setActive(false); }

RV_REFLECT(ProgressBoard) {
    c.field("achievementsText", &ProgressBoard::achievementsText);
    c.field("logText", &ProgressBoard::logText);
    c.op("Show", &ProgressBoard::Show);
    c.op("Hide", &ProgressBoard::Hide);
}

}  // namespace rv::game
