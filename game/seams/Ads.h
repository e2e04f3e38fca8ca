#pragma once
// The ad manager as the other subsystems reach it (the level's reward and restart buttons, the
// level loader). The services folder registers the default, which goes to the live AdManager.
#include "engine/core/Engine.h"

namespace rv::game {

class Ads {
public:
    virtual ~Ads() = default;
    /// True when a rewarded video can be shown now (false without an ad manager).
    virtual bool isRewardLoaded() = 0;
    /// Shows a rewarded video when one is loaded; false when no ad manager is live.
    virtual bool showRewardAd() = 0;
    /// Asks for an interstitial, whose end continues the caller's restart; false when no ad
    /// manager is live (nothing will continue it then).
    virtual bool showInterstitialAd() = 0;
};

/// The current engine's ads.
inline Ads& ads() { return *rv::engine().service<Ads>(); }

} // namespace rv::game
