/*
 * Activates or deactivates a node, choosing between target and its own node at each call, so a
 * later target counts.
 */
#include "game/settings/PanelToggle.h"

#include "engine/core/Reflection.h"

namespace rv::game {

void PanelToggle::Show() { (target ? *target : node()).setActive(true); }
void PanelToggle::Hide() { (target ? *target : node()).setActive(false); }

RV_REFLECT(PanelToggle) {
    c.field("target", &PanelToggle::target);
    c.op("Show", &PanelToggle::Show);
    c.op("Hide", &PanelToggle::Hide);
}

} // namespace rv::game
