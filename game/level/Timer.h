#pragma once
// The level's countdown: shown as mm:ss, refreshed every 21st frame, time-out reported once.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

#include <string>

namespace rv::game {

class Timer : public rv::Behaviour {
public:
    static rv::Ref<Timer> instance;

    rv::Ref<rv::UiText> text;
    float timer = 0;             ///< remaining seconds, 0..1000
    std::string timerFormatted;  ///< the text last put on the label
    int showCounter = 0;         ///< frames since the last refresh, at most 25
    bool logAnalyticsOnce = false;

    void awake() override;
    void update() override;

    /// 31 s more after the extra-time video; the time-out can be reported again.
    void addMoreTime();
    float getTimeLeft() const { return timer; }

    /// "mm:ss" of a remaining time in seconds (rounded to the millisecond, seconds truncated).
    static std::string format(float seconds);

private:
    void show();
};

} // namespace rv::game
