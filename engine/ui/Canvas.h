#pragma once
// Root of a user interface: a fixed reference size scaled to the window, drawn in sorting order.
#include "engine/core/Component.h"
#include "engine/ui/UiRect.h"

namespace rv {

class Canvas : public Component {
public:
    float referenceWidth = 1280;
    float referenceHeight = 720;
    int sortingOrder = 0;
    Rect rect() const { return {0, 0, referenceWidth, referenceHeight}; }
};

} // namespace rv
