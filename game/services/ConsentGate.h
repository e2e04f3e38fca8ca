#pragma once
// The start scene's consent step: resets the once-per-launch keys, settles consent (stored, or
// by the consent-region query and, where needed, the dialog), then switches the services on.
#include "engine/core/Behaviour.h"

#include <string>

namespace rv {
class SceneNode;
}

namespace rv::game {

class ConsentGate : public Behaviour {
public:
    /// The parsed answer of the consent-region query.
    struct Response {
        std::string is_request_in_eea_or_unknown;
    };

    ConsentGate();

    int consent = 0;
    std::string dateAndTime;
    std::string policyLink;
    std::string tosLink;
    std::string jsonLink;
    std::string json;
    std::string isEEA;
    Ref<SceneNode> dialogPanel;
    Ref<SceneNode> gav4;
    Ref<SceneNode> facebookactivator;
    Ref<SceneNode> admanager;
    Ref<SceneNode> mainmenuloader;

    void agreeButton();
    void openPolicy();
    void openTOS();
    void loadGame();
    Routine getJson();

    void awake() override;

private:
    void showDialog(bool on);
};

} // namespace rv::game
