#pragma once
// The two-page rating prompt: hearts with Yes/No, then Rate/Later/Never. At most once per run,
// after the first level start, never again after Rate, No or Never.
#include "engine/core/Behaviour.h"

#include <string>
#include <vector>

namespace rv {
class SceneNode;
}

namespace rv::game {

class RateDialog : public Behaviour {
public:
    Ref<SceneNode> rateDialog;
    Ref<SceneNode> yesNoDialog;
    Ref<SceneNode> mainDialog;
    std::vector<Ref<SceneNode>> heart;
    int showRateDialog = 0;
    int hideRateDialog = 0;
    int playCounter = 0;
    int odabraniYes = 0;
    std::string urlString = "market://details?id=com.pelmint.roadvane3d";
    std::string iOSurlString;
    std::string iOSVersion = "10.3";
    std::string iOSVersionComparable;
    int rateValue = -1;

    void selectedHearth(int value);
    void YesButton();
    void NoButton();
    void RateButton();
    void LaterButton();
    void NeverButton();

    void awake() override;

private:
    void hide();
};

} // namespace rv::game
