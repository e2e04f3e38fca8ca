#pragma once
#include "engine/core/Event.h"
#include "engine/ui/UiImage.h"

namespace rv {

/// A pressable button: runs its onClick bindings when pressed while interactable and active.
class UiButton : public Component {
public:
    bool interactable = true;
    Event onClick;
    Ref<UiImage> image;  ///< drawn look; the image on the same node when not set

    /// Presses the button as a player would; false (nothing runs) when it cannot be pressed.
    bool click();
    bool canBePressed() const;
    UiImage* targetImage() const;
    /// Pointer held down on it (for the pressed look).
    bool pressed = false;
};

} // namespace rv
