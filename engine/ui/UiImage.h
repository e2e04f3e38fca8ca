#pragma once
#include "engine/ui/UiGraphic.h"

#include <string>

namespace rv {

/// An image: a sprite by name (from assets/sprites or a runtime texture), tinted by the colour,
/// optionally filled only in part (horizontal fill from the left).
class UiImage : public UiGraphic {
public:
    std::string sprite;          ///< sprite name; "" draws a plain rectangle in the colour
    std::string overrideSprite;  ///< when set, drawn instead of `sprite`
    float fillAmount = 1.0f;     ///< 0..1
    bool filled = false;         ///< fill amount applies only when true
    bool preserveAspect = false;

    const std::string& activeSprite() const { return overrideSprite.empty() ? sprite : overrideSprite; }
    void setFillAmount(float f);
};

} // namespace rv
