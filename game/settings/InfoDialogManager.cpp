/*
 * Ties one dialog to a stored flag: closing it writes 1, and awake shows it for any other value.
 */
#include "game/settings/InfoDialogManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"

namespace rv::game {

void InfoDialogManager::awake() {
    // Sets the state both ways, so the scene's own setting for the dialog does not matter.
    if (SceneNode* dialog = infoDialog.get()) dialog->setActive(engine().prefs().getInt(keys::InfoDialog, 0) != 1);
}

void InfoDialogManager::closeInfoDialog() {
    engine().prefs().setInt(keys::InfoDialog, 1);
    if (SceneNode* dialog = infoDialog.get()) dialog->setActive(false);
}

RV_REFLECT(InfoDialogManager) {
    c.field("infoDialog", &InfoDialogManager::infoDialog);
    c.op("closeInfoDialog", &InfoDialogManager::closeInfoDialog);
}

} // namespace rv::game
