#pragma once
// Base of drawn UI elements: colour with alpha, and the alpha cross-fade.
#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace rv {

class UiGraphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    /// Fades the drawn alpha to `alpha` over `duration` seconds (real seconds when
    /// ignoreTimeScale, else scaled); the colour's own alpha is left as it is.
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    /// The alpha multiplier of the running or finished cross-fade (1 when none ran).
    float fadeAlpha() const { return fadeAlpha_; }
    void setFadeAlpha(float a) { fadeAlpha_ = fadeTarget_ = a; fadeDuration_ = 0; }
    /// Colour alpha times the fade: what is drawn.
    float drawnAlpha() const { return color.a * fadeAlpha_; }
    /// Advances the fade; called by the UI system every frame.
    void tickFade(float scaledDt, float unscaledDt);
    bool fading() const { return fadeDuration_ > 0; }

private:
    float fadeAlpha_ = 1, fadeFrom_ = 1, fadeTarget_ = 1, fadeDuration_ = 0, fadeElapsed_ = 0;
    bool fadeIgnoreTimeScale_ = true;
};

} // namespace rv
