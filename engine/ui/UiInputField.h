#pragma once
#include "engine/core/Event.h"
#include "engine/ui/UiText.h"

#include <string>

namespace rv {

/// A one-line text input field.
class UiInputField : public Component {
public:
    std::string text;
    int characterLimit = 0;  ///< 0: no limit
    bool interactable = true;
    Ref<UiText> textComponent;  ///< label that shows the text
    Ref<UiText> placeholder;    ///< shown while the text is empty
    Event onValueChanged;
    Event onEndEdit;
    bool focused = false;

    /// Replaces the text as a player typing would: limit applied, label updated, events raised.
    void typeText(const std::string& newText);
    /// Sets the text from code (no events).
    void setText(const std::string& newText);
    void syncLabels();
    void awake() override { syncLabels(); }
};

} // namespace rv
