#pragma once
// The look of a level's world, set when it starts: the time of day (day, dusk, night), the
// weather (clear, rain) and the quality preset (low, medium, high), each from its stored key
// or, where the key leaves it open, the level's own (by its id) and the device's. It sets the
// sun, the sky, the ambient light and the fog's colour, the shadows, the street lamps, the lit
// windows and the headlights of the player's vehicles, the rain and the wet roads, and gives
// the ground its grass. When the device chose the quality, the first seconds' frame times may
// step it down (never stored). The fog's on/off and the colour effect stay the options'.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

namespace rv::game {

class WorldLook : public Behaviour {
public:
    static Ref<WorldLook> instance;

    enum Quality { Low = 0, Medium = 1, High = 2 };
    enum TimeOfDay { Day = 1, Dusk = 2, Night = 3 };
    enum Weather { Clear = 1, Rain = 2 };

    Ref<SceneNode> ground;  ///< the level's ground (a flat box): drawn with grass

    // In force (set at the start; quality may step down while the device chooses it).
    int quality = High;
    int timeOfDay = Day;
    int weather = Clear;
    bool shadows = false;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    /// The level's own time of day and weather, by its id.
    static int levelTimeOfDay(int levelId);
    static int levelWeather(int levelId);
    /// The preset a device of this screen starts with.
    static int deviceQuality(int screenWidth, int screenHeight);

private:
    void applyQuality();
    void addHeadlights();
    void texturedGround();

    bool deviceChoosesQuality_ = false;
    float measured_ = 0;  // seconds of frames timed so far
    int measuredFrames_ = 0;
    float sinceStart_ = 0;
};

}  // namespace rv::game
