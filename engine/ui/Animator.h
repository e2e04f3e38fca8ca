#pragma once
// An animation controller: named states, transitions fired by named triggers, and a jump to a
// state by name. States and transitions come from a JSON controller file under
// assets/animations/:
//
//   { "defaultState": "Menu",
//     "parameters": [ "ToCar", "ToMenuFromVehicle" ],
//     "states": [ { "name": "Menu", "pose": [ { "node": "Panels/Main", "position": [0, 0, 0],
//                                              "scale": [1, 1, 1] } ] },
//                 { "name": "Car",  "pose": [ { "node": "Panels/Main", "position": [-1280, 0, 0] } ] } ],
//     "transitions": [ { "from": "Menu", "to": "Car", "trigger": "ToCar", "duration": 0.4 },
//                      { "from": "Any",  "to": "Menu", "trigger": "ToMenuFromVehicle", "duration": 0.4 } ] }
//
// A state's pose places nodes (paths relative to the animator's node) at local positions and
// scales; a transition blends from where the nodes are to the target pose over its duration of
// scaled time. A trigger stays set until a transition from the current state (or "Any") uses it;
// triggers set while a transition runs wait for it to end. A trigger name that is not among the
// parameters is refused with a log line.
#include "engine/base/Math.h"
#include "engine/core/Behaviour.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class Animator : public Behaviour {
public:
    /// Controller file, relative to assets/animations (or absolute); read when awakened.
    std::string controller;

    /// The id of a trigger or state name (32-bit FNV-1a); the same name always gives the same id.
    static int stringToHash(std::string_view name);

    void setTrigger(int id);
    void setTrigger(const std::string& name) { setTrigger(stringToHash(name)); }
    void resetTrigger(int id);
    void resetTrigger(const std::string& name) { resetTrigger(stringToHash(name)); }
    bool isTriggerSet(int id) const;
    /// Jumps to a state at once, without a transition; false (and a log line) when there is none.
    bool play(const std::string& stateName);

    const std::string& currentStateName() const;
    bool inTransition() const { return transition_ >= 0; }
    /// Name of the state the running transition goes to ("" when none runs).
    std::string nextStateName() const;
    bool hasState(std::string_view name) const;

    /// Reads a controller file; on failure the animator keeps no states and `error` names the
    /// file and the place in it.
    bool loadControllerFile(const std::filesystem::path& file, std::string* error = nullptr);
    bool loadControllerText(const std::string& text, const std::string& sourceName, std::string* error = nullptr);

    void awake() override;
    void update() override;

    struct PoseEntry {
        std::string node;
        bool hasPosition = false, hasScale = false;
        Vec3 position{0.0f}, scale{1.0f};
    };
    struct State {
        std::string name;
        std::vector<PoseEntry> pose;
    };
    struct Transition {
        int from = -1;  ///< state index; -1 from any state
        int to = 0;
        int trigger = 0;
        float duration = 0;
    };
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }

private:
    struct Start {
        SceneNode* node;
        Vec3 position, scale;
    };
    void applyPose(int state, float t);
    void captureStart(int state);
    int stateIndex(std::string_view name) const;

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<int> parameters_;  ///< trigger ids the controller declares
    std::vector<int> setTriggers_;
    std::vector<Start> start_;
    int current_ = -1;
    int transition_ = -1;  ///< index into transitions_ of the running one
    float elapsed_ = 0;
    bool loaded_ = false;
};

} // namespace rv
