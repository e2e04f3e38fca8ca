/*
 * Fills each level button's card once at start, taking its data from the numbers bound to the
 * button's own click. Those numbers pick the stored stars and best time, the area's picture and
 * name, and the limit line, while two running sums over the cards feed the page's star total. A
 * card may lack a named part, which is then skipped.
 */
#include "game/menus/LevelCards.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UiImage.h"
#include "game/menus/MenuTexts.h"
#include "game/platform/ProgressRecord.h"

#include <cstdio>

namespace rv::game {

namespace {

constexpr rv::Color kGold{1.0f, 0.93f, 0.45f, 1.0f};
constexpr rv::Color kDim{0.75f, 0.75f, 0.75f, 0.8f};

// Takes the first binding of that operation whose argument is a number, cut to an int. Without one
// the result is 0, so a button with no setTimer shows 00:00.
int boundInt(const rv::UiButton& button, const char* operation) {
    for (const rv::Binding& b : button.onClick.bindings)
        if (b.operation == operation && b.argument.isNumber()) return static_cast<int>(b.argument.number());
    return 0;
}

template <class T> T* part(rv::SceneNode& card, const char* name) {
    rv::SceneNode* n = card.find(name);
    return n ? n->getComponent<T>() : nullptr;
}

// Minutes wrap at 100 to stay two digits wide: 305 s gives 05:05, 6000 s gives 00:00.
std::string clock(int seconds) {
    char s[16];
    std::snprintf(s, sizeof s, "%02d:%02d", (seconds / 60) % 100, seconds % 60);
    return s;
}

}  // namespace

const char* LevelCards::areaName(int mapSection) {
    // The tens digit of the section is the area: 23 / 10 = 2 gives COUNTRY.
    switch (mapSection / 10) {
    case 1: return texts::AreaTown;
    case 2: return texts::AreaCountry;
    case 3: return texts::AreaPort;
    case 4: return texts::AreaPass;
    default: return "";
    }
}

std::string LevelCards::limitLine(int seconds, int money) {
    return clock(seconds < 0 ? 0 : seconds) + "   $" + std::to_string(money);
}

void LevelCards::dress(rv::UiButton& button) {
    rv::PrefStore& prefs = rv::engine().prefs();
    rv::SceneNode& card = button.node();
    const int level = boundInt(button, "LevelID");
    const int section = boundInt(button, "setMapSection");
    const int stars = ProgressRecord::stars(prefs, level);
    const int best = ProgressRecord::bestTime(prefs, level);
    // Adds to the sums that start() has zeroed, so a card dressed twice in one pass would count
    // twice.
    starsGathered += stars;
    starsPossible += 3;

    if (auto* image = part<rv::UiImage>(card, "AreaPicture")) {
        const int area = section / 10;
        // For an area out of range the card keeps the picture it already has.
        if (area >= 1 && area <= ProgressRecord::AreaCount) {
            image->sprite = "ui/area" + std::to_string(area);
            image->color = {1, 1, 1, 1};
        }
    }
    const char* name = areaName(section);
    if (auto* t = part<rv::UiText>(card, "AreaName")) t->text = *name ? name : texts::CarTransport;
    if (auto* t = part<rv::UiText>(card, "Stars")) {
        // A best time of 0 means none is stored, and the stars then stand alone.
        t->text = ProgressRecord::starLine(stars) + (best > 0 ? "  " + clock(best) : "");
        t->color = stars > 0 ? kGold : kDim;
    }
    if (auto* t = part<rv::UiText>(card, "Limit"))
        t->text = limitLine(boundInt(button, "setTimer"), boundInt(button, "setLevelMoney"));
}

void LevelCards::start() {
    LevelSelection* selection = levelSelection.get();
    if (!selection) return;
    // Zeroed before the first dress(), so running start again does not double the totals.
    starsGathered = starsPossible = 0;
    if (rv::UiButton* first = selection->firstButton.get()) dress(*first);
    for (const auto& b : selection->button)
        if (rv::UiButton* button = b.get()) dress(*button);
    if (rv::UiText* t = starsText.get())
        t->text = "\u2605 " + std::to_string(starsGathered) + "/" + std::to_string(starsPossible);
    if (rv::UiText* t = helpText.get()) t->text = texts::StarsHelp;
}

RV_REFLECT(LevelCards) {
    c.field("levelSelection", &LevelCards::levelSelection);
    c.field("starsText", &LevelCards::starsText);
    c.field("helpText", &LevelCards::helpText);
    c.field("starsGathered", &LevelCards::starsGathered);
    c.field("starsPossible", &LevelCards::starsPossible);
}

}  // namespace rv::game
