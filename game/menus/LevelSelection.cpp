/*
 * Opens level buttons according to stored progress and shows them in three pages. awake decides
 * which buttons are unlocked, while goRight, goLeft and ResetScript change counter and let
 * RotateButtons apply it to visibility. The setters store the chosen level's parameters in the
 * preferences.
 */
#include "game/menus/LevelSelection.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"

namespace rv::game {

Ref<LevelSelection> LevelSelection::instance;

namespace {
// Ids of the progression: the first level is 501, list button k is level 502 + k.
constexpr int firstLevelId = 501;
// Covers indices 0 to 18, which are levels 502 to 520; buttons beyond that are not unlocked by
// awake.
constexpr int openableButtons = 19;
constexpr int lastLevelId = 520;

void show(const Ref<UiButton>& b, bool on) {
    if (UiButton* p = b.get()) p->node().setActive(on);
}
} // namespace

void LevelSelection::awake() {
    instance = this;
    PrefStore& prefs = engine().prefs();
    finishedLevelID = prefs.getInt(keys::FinishedLevelID);
    // Raises only the member, so the stored progress stays as it was.
    if (prefs.getInt(keys::UnlockAll) == 1) finishedLevelID = lastLevelId;
    for (int k = 0; k < openableButtons; ++k) {
        // Finishing a level opens the next one. With 503 finished, k = 0, 1 and 2 pass and open
        // levels 502 to 504; k = 3 needs 504 and ends the loop.
        if (finishedLevelID < firstLevelId + k) break;
        if (k >= static_cast<int>(button.size())) break;
        if (UiButton* b = button[static_cast<std::size_t>(k)].get()) {
            if (UiImage* img = b->targetImage()) img->overrideSprite = orange;
            b->interactable = true;
            if (SceneNode* lock = b->node().find("Lock")) lock->setActive(false);
        }
    }
}

void LevelSelection::goRight() {
    // Wraps around: from page 2 to the right comes page 0, and goLeft goes from 0 to 2.
    counter = counter + 1 > 2 ? 0 : counter + 1;
    RotateButtons();
}

void LevelSelection::goLeft() {
    counter = counter - 1 < 0 ? 2 : counter - 1;
    RotateButtons();
}

void LevelSelection::RotateButtons() {
    show(firstButton, counter == 0);
    for (std::size_t k = 0; k < button.size(); ++k) {
        // Page 0 holds nine of these plus firstButton, so ten levels; indices 9 to 18 make the ten
        // of page 1, and the rest fall on page 2.
        int page = k < 9 ? 0 : k < 19 ? 1 : 2;
        show(button[k], page == counter);
    }
}

void LevelSelection::ResetScript() {
    counter = 0;
    RotateButtons();
}

void LevelSelection::setTimer(int timer) { engine().prefs().setInt(keys::Timer, timer); }
void LevelSelection::setLevelMoney(int money) { engine().prefs().setInt(keys::LevelMoney, money); }
void LevelSelection::setMapSection(int section) { engine().prefs().setInt(keys::MapSection, section); }

RV_REFLECT(LevelSelection) {
    c.field("finishedLevelID", &LevelSelection::finishedLevelID);
    c.field("counter", &LevelSelection::counter);
    c.field("orange", &LevelSelection::orange);
    c.field("firstButton", &LevelSelection::firstButton);
    c.field("button", &LevelSelection::button);
    c.op("goRight", &LevelSelection::goRight);
    c.op("goLeft", &LevelSelection::goLeft);
    c.op("RotateButtons", &LevelSelection::RotateButtons);
    c.op("ResetScript", &LevelSelection::ResetScript);
    c.op("setTimer", &LevelSelection::setTimer);
    c.op("setLevelMoney", &LevelSelection::setLevelMoney);
    c.op("setMapSection", &LevelSelection::setMapSection);
}

} // namespace rv::game
