#pragma once
// Texts and numbers that more than one level script uses (the tags are in game/platform/Tags.h).
#include "game/platform/Money.h"  // addMoney, used by the level scripts
#include "game/platform/Tags.h"   // tags::, used by the level scripts

namespace rv::game {

/// The level outside the progression: no cargo bonus, never stored as progress.
inline constexpr int kTransportLevelId = 530;

} // namespace rv::game
