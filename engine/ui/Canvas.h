#pragma once
// Root of a user interface: a fixed reference size scaled to the window, drawn in sorting order.
// Fitted to a window of another shape, the canvas grows the other way (wider on a wide phone,
// taller on a tablet) so what is anchored to an edge sits at the screen's edge.
#include "engine/core/Component.h"
#include "engine/ui/UiRect.h"

namespace rv {

class Canvas : public Component {
public:
    float referenceWidth = 1280;
    float referenceHeight = 720;
    int sortingOrder = 0;
    /// The reference size, grown to the shape of the window last fitted to.
    Rect rect() const;
    /// Takes the window's shape (pixels; ignored when empty).
    void fitTo(int windowWidth, int windowHeight);

private:
    float fittedAspect_ = 0;  // width / height of the window last fitted to; 0: none yet
};

} // namespace rv
