#pragma once
// Shows a resolution on a button label when created (nothing applies a resolution).
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

namespace rv::game {

class ResolutionPicker : public rv::Behaviour {
public:
    rv::Ref<rv::UiText> resolutionButtonText;
    int width = 0;
    int height = 0;

    void awake() override;
};

} // namespace rv::game
