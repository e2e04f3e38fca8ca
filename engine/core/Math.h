#pragma once
// Moved to engine/base/Math.h, below every other engine folder; this name stays only until the
// includes of the branches in flight are moved over.
#include "engine/base/Math.h"
