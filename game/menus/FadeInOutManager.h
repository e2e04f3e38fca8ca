#pragma once
// The scene fader: uncovers its scene with a fade when created, and fades out the main-menu
// music when a scene other than the main menu is created.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiImage.h"

namespace rv::game {

class FadeInOutManager : public rv::Behaviour {
public:
    rv::Ref<rv::UiImage> fadeImage;  ///< full-screen cover
    int sceneIndex = -1;             ///< build index of the scene it was created in
    float fadeTime = 1.0f;           ///< seconds of a fade

    void awake() override;

    /// Uncover: the cover fades from 1 to 0 and is hidden fadeTime seconds later.
    void FadeOut();
    /// Cover: the cover fades from 0 to 1.
    void FadeIn();
    void StartGameByButton();

    rv::Routine HideAfterFade();
};

} // namespace rv::game
