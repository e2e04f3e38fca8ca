#pragma once
// The record panel of the main menu: every achievement, earned or still to earn with how, and
// the last deliveries (level, time, cargo kept, money). Read from the store each time it opens.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

#include <string>

namespace rv::game {

class ProgressBoard : public rv::Behaviour {
public:
    rv::Ref<rv::UiText> achievementsText;
    rv::Ref<rv::UiText> logText;

    void onEnable() override;
    void Show();
    void Hide();

    /// One line per achievement: a tick or a ring, the name, and how while not yet earned.
    static std::string achievementLines(int earnedBits);
    /// One line per delivery, newest first, or a line saying there is none yet.
    static std::string logLines(const std::string& storedLog);
};

}  // namespace rv::game
