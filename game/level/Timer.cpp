/*
 * Counts the level's time down from the stored preference and opens the crash menu when it runs
 * out. Each update lowers the time, but the label and the time-out check wait for the frame
 * counter, so the menu can open some frames after zero.
 */
#include "game/level/Timer.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/level/InGameCanvasManager.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/PrefKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rv::game {

rv::Ref<Timer> Timer::instance;

std::string Timer::format(float seconds) {
    // As a time span: rounded to the millisecond, then whole minutes and seconds of it.
    long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
    if (ms < 0) ms = 0;
    // For example 65.4 s is 65400 ms, giving 1 minute and 5 seconds, "01:05"; the upper limit of
    // 1000 s gives "16:40".
    int minutes = static_cast<int>((ms / 60000) % 60);
    int secs = static_cast<int>((ms / 1000) % 60);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, secs);
    return buf;
}

void Timer::show() {
    timerFormatted = format(timer);
    if (text) text->text = timerFormatted;
}

void Timer::awake() {
    instance = this;
    timer = static_cast<float>(rv::engine().prefs().getInt(keys::Timer));
    show();
}

void Timer::update() {
    // Stops at 25, so it cannot grow without end while the time stands at zero and nothing resets
    // it.
    if (showCounter <= 24) ++showCounter;
    timer = std::clamp(timer - rv::engine().time.deltaTime, 0.0f, 1000.0f);
    if (showCounter < 21) return;
    if (timer > 0) {
        show();
        showCounter = 0;
    } else if (!logAnalyticsOnce) {
        logAnalyticsOnce = true;
        if (InGameCanvasManager* menus = InGameCanvasManager::instance.get()) menus->CrashMenu();
        analytics().logEvent("Timeout");
    }
}

void Timer::addMoreTime() {
    timer = 31.0f;
    // Without this a second time-out would neither open the menu nor be logged.
    logAnalyticsOnce = false;
}

RV_REFLECT(Timer) {
    c.field("text", &Timer::text);
    c.field("timer", &Timer::timer);
    c.field("timerFormatted", &Timer::timerFormatted);
    c.field("showCounter", &Timer::showCounter);
    c.field("logAnalyticsOnce", &Timer::logAnalyticsOnce);
    c.op("addMoreTime", &Timer::addMoreTime);
    c.op("getTimeLeft", &Timer::getTimeLeft);
}

} // namespace rv::game
