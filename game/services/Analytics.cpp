/*
 * Enables analytics collection on awake, before the app-open event is logged.
 */
#include "game/services/Analytics.h"

#include "engine/core/Reflection.h"
#include "game/platform/AnalyticsSdk.h"

namespace rv::game {

void Analytics::awake() {
    analytics().setCollectionEnabled(true);
    analytics().logAppOpen();
}

RV_REFLECT(Analytics) {}

} // namespace rv::game
