#pragma once
// Applies the stored options when a level starts: sound, frame rate, vertical sync, the
// terrain's trees and grass, fog, the side objects and the colour effect with its lighting.
// Reads the keys once; a change in the settings panel counts from the next level start.
#include "engine/core/Behaviour.h"
#include "engine/render/ColorGrading.h"
#include "engine/render/Terrain.h"

#include <string>

namespace rv::game {

class OptimizationManager : public rv::Behaviour {
public:
    static rv::Ref<OptimizationManager> instance;

    std::string sideObjectsTemplate;  ///< name of the scene's template holding the side objects
    rv::Ref<rv::ColorGrading> colorGrading;
    rv::Ref<rv::Terrain> terrain;
    int soundcheck = 0;
    int grass = 0;
    rv::Ref<rv::SceneNode> sideObjects;  ///< the copy placed in the scene

    void awake() override;
    /// Applies the options (start: the persistent sound manager has registered by then).
    void start() override;
};

} // namespace rv::game
