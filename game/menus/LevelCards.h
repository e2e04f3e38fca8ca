#pragma once
// Turns the level buttons into cards: the area's name and picture, the time limit and reward
// (read from the button's own bindings, so the card shows what the press hands to the level),
// the best time and the stars earned; the page shows the stars gathered and how stars are won.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"
#include "game/menus/LevelSelection.h"

#include <string>

namespace rv::game {

class LevelCards : public rv::Behaviour {
public:
    rv::Ref<LevelSelection> levelSelection;
    rv::Ref<rv::UiText> starsText;  ///< the stars gathered over all levels
    rv::Ref<rv::UiText> helpText;   ///< how the three stars are earned
    int starsGathered = 0;
    int starsPossible = 0;

    void start() override;

    /// What a card shows under its picture, e.g. "05:00   $1000".
    static std::string limitLine(int seconds, int money);
    /// The area's name by map section (11 … 42), "" for none.
    static const char* areaName(int mapSection);

private:
    void dress(rv::UiButton& button);
};

}  // namespace rv::game
