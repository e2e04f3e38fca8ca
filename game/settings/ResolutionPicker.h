#pragma once
// Shows the resolution on the settings' resolution row: the window's real size (following it
// when the window is resized), or the stored size when the "Resolution" key asks for it.
// Nothing applies a resolution.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

namespace rv::game {

class ResolutionPicker : public rv::Behaviour {
public:
    rv::Ref<rv::UiText> resolutionButtonText;
    int width = 0;
    int height = 0;

    void awake() override;
    void update() override;

private:
    void show();
    bool stored_ = false;
};

} // namespace rv::game
