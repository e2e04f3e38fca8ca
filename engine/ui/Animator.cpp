/*
 * Runs a trigger-driven state machine whose states are poses: target positions and scales for
 * nodes found from the animator's own node. A controller is parsed from JSON into states,
 * transitions and trigger ids, and the starting pose is applied on load or on awake, whichever
 * comes later. Triggers are stored until update() finds a transition that uses them; it then
 * records where the nodes stand and blends from there to the target pose over the transition's
 * duration. The current state changes only when that blend ends, and play() bypasses all of it by
 * jumping straight to a state.
 */
#include "engine/ui/Animator.h"

#include "engine/base/Log.h"
#include "engine/core/AssetPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace rv {

// 32-bit FNV-1a over the bytes of the name; the unsigned arithmetic wraps by design. Bytes are
// read as unsigned char so that those above 127 are not sign-extended into the upper bits. The
// result may be negative once cast to int, so an id's sign carries no meaning.
int Animator::stringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

namespace {
// Errors are thrown with `where`, the path of the value inside the JSON, in front;
// loadControllerText catches them and turns them into its log line and `error`.
Vec3 readVec3(const nlohmann::json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) throw std::runtime_error(where + ": expected [x, y, z]");
    for (auto& e : j)
        if (!e.is_number()) throw std::runtime_error(where + ": expected numbers");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
std::string readString(const nlohmann::json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) throw std::runtime_error(where + "/" + key + ": expected a string");
    return it->get<std::string>();
}
} // namespace

bool Animator::loadControllerText(const std::string& text, const std::string& sourceName, std::string* error) {
    // The old controller is dropped before parsing, so a failed load leaves no states and a
    // current_ of -1, on which update() does nothing. loaded_ is set even then, which keeps
    // awake() from loading the `controller` file over a controller that was given, or tried,
    // earlier.
    states_.clear();
    transitions_.clear();
    parameters_.clear();
    setTriggers_.clear();
    current_ = transition_ = -1;
    loaded_ = true;
    // Parsing fills these locals, which move into the members only once the whole text has proved
    // valid; an error halfway leaves no partial controller behind.
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::vector<int> parameters;
    // Without a defaultState the first state in the list is the starting one.
    int initial = 0;
    try {
        nlohmann::json j;
        try {
            // The last two arguments make the parser throw on errors and accept comments in the
            // file.
            j = nlohmann::json::parse(text, nullptr, true, true);
        } catch (const nlohmann::json::parse_error& e) {
            throw std::runtime_error(std::string("/: not valid JSON (") + e.what() + ")");
        }
        if (!j.is_object()) throw std::runtime_error("/: expected an object");
        auto st = j.find("states");
        if (st == j.end() || !st->is_array()) throw std::runtime_error("/states: expected a list");
        for (std::size_t i = 0; i < st->size(); ++i) {
            const auto& s = (*st)[i];
            std::string where = "/states/" + std::to_string(i);
            if (!s.is_object()) throw std::runtime_error(where + ": expected an object");
            State state;
            state.name = readString(s, "name", where);
            if (auto p = s.find("pose"); p != s.end()) {
                if (!p->is_array()) throw std::runtime_error(where + "/pose: expected a list");
                for (std::size_t k = 0; k < p->size(); ++k) {
                    const auto& e = (*p)[k];
                    std::string ew = where + "/pose/" + std::to_string(k);
                    if (!e.is_object()) throw std::runtime_error(ew + ": expected an object");
                    PoseEntry pe;
                    pe.node = readString(e, "node", ew);
                    // A pose entry may give a position, a scale, both or neither; the flags let
                    // applyPose leave the part that is not given as it is on the node.
                    if (e.contains("position")) pe.hasPosition = true, pe.position = readVec3(e["position"], ew + "/position");
                    if (e.contains("scale")) pe.hasScale = true, pe.scale = readVec3(e["scale"], ew + "/scale");
                    state.pose.push_back(std::move(pe));
                }
            }
            // Names must be unique because transitions, play() and defaultState look states up by
            // name and would only ever reach the first.
            for (auto& other : states)
                if (other.name == state.name) throw std::runtime_error(where + "/name: state '" + state.name + "' twice");
            states.push_back(std::move(state));
        }
        // A missing name gives -2 here, since -1 in Transition::from already means "from any
        // state".
        auto find = [&](const std::string& n) -> int {
            for (std::size_t i = 0; i < states.size(); ++i)
                if (states[i].name == n) return static_cast<int>(i);
            return -2;
        };
        if (auto d = j.find("defaultState"); d != j.end()) {
            if (!d->is_string()) throw std::runtime_error("/defaultState: expected a string");
            initial = find(d->get<std::string>());
            if (initial < 0) throw std::runtime_error("/defaultState: no state '" + d->get<std::string>() + "'");
        }
        if (auto p = j.find("parameters"); p != j.end()) {
            if (!p->is_array()) throw std::runtime_error("/parameters: expected a list");
            for (std::size_t i = 0; i < p->size(); ++i) {
                if (!(*p)[i].is_string()) throw std::runtime_error("/parameters/" + std::to_string(i) + ": expected a string");
                parameters.push_back(stringToHash((*p)[i].get<std::string>()));
            }
        }
        if (auto t = j.find("transitions"); t != j.end()) {
            if (!t->is_array()) throw std::runtime_error("/transitions: expected a list");
            for (std::size_t i = 0; i < t->size(); ++i) {
                const auto& e = (*t)[i];
                std::string where = "/transitions/" + std::to_string(i);
                if (!e.is_object()) throw std::runtime_error(where + ": expected an object");
                Transition tr;
                std::string from = readString(e, "from", where);
                // "Any" is tested before the lookup, so a state that bears this name cannot be
                // singled out as a source.
                tr.from = from == "Any" ? -1 : find(from);
                if (tr.from == -2) throw std::runtime_error(where + "/from: no state '" + from + "'");
                std::string to = readString(e, "to", where);
                tr.to = find(to);
                if (tr.to < 0) throw std::runtime_error(where + "/to: no state '" + to + "'");
                std::string trig = readString(e, "trigger", where);
                tr.trigger = stringToHash(trig);
                // Checked only against a non-empty list: an empty "parameters" array counts as no
                // list, and the ids are then gathered from the transitions below.
                if (!parameters.empty() && std::find(parameters.begin(), parameters.end(), tr.trigger) == parameters.end())
                    throw std::runtime_error(where + "/trigger: '" + trig + "' is not among the parameters");
                if (auto d = e.find("duration"); d != e.end()) {
                    if (!d->is_number() || d->get<float>() < 0)
                        throw std::runtime_error(where + "/duration: expected a number of seconds, 0 or more");
                    tr.duration = d->get<float>();
                }
                transitions.push_back(tr);
            }
        }
        // Without a parameter list, every trigger a transition names is one.
        if (parameters.empty())
            for (auto& tr : transitions)
                if (std::find(parameters.begin(), parameters.end(), tr.trigger) == parameters.end())
                    parameters.push_back(tr.trigger);
    } catch (const std::exception& e) {
        // The message joins source and JSON path, for example "Animation controller a.json:
        // /transitions/0/to: no state 'Open'".
        std::string msg = "Animation controller " + sourceName + ": " + e.what();
        log(msg);
        if (error) *error = msg;
        return false;
    }
    states_ = std::move(states);
    transitions_ = std::move(transitions);
    parameters_ = std::move(parameters);
    // A controller with no states is valid: it loads, returns true and stays idle. Before awake
    // the pose is not applied here, as awake() does it.
    if (!states_.empty()) {
        current_ = initial;
        if (isAwake()) applyPose(current_, 1);
    }
    return true;
}

bool Animator::loadControllerFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::string msg = "Animation controller " + file.string() + " cannot be read";
        log(msg);
        if (error) *error = msg;
        states_.clear();
        transitions_.clear();
        current_ = transition_ = -1;
        loaded_ = true;
        return false;
    }
    // The text is read whole and the file path serves as the source name in messages.
    std::stringstream ss;
    ss << in.rdbuf();
    return loadControllerText(ss.str(), file.string(), error);
}

// A controller loaded before this point wins over the `controller` field. A relative path is taken
// from the "animations" folder of the asset directory, an absolute one as it stands. The pose is
// then applied whichever way the states arrived.
void Animator::awake() {
    if (!loaded_ && !controller.empty()) {
        std::filesystem::path p(controller);
        if (p.is_relative()) p = assetDirectory() / "animations" / p;
        loadControllerFile(p);
    }
    if (current_ >= 0) applyPose(current_, 1);
}

// Ids that the controller does not know are logged and refused, and so is every id before a load.
// A trigger is kept at most once, so setting it twice before it is used fires one transition. It
// stays set until a transition consumes it or resetTrigger() removes it.
void Animator::setTrigger(int id) {
    if (!loaded_ || std::find(parameters_.begin(), parameters_.end(), id) == parameters_.end()) {
        log("Animator on " + node().path() + ": trigger id " + std::to_string(id) + " is not a parameter of its controller");
        return;
    }
    if (!isTriggerSet(id)) setTriggers_.push_back(id);
}

void Animator::resetTrigger(int id) { std::erase(setTriggers_, id); }

bool Animator::isTriggerSet(int id) const {
    return std::find(setTriggers_.begin(), setTriggers_.end(), id) != setTriggers_.end();
}

int Animator::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Animator::hasState(std::string_view name) const { return stateIndex(name) >= 0; }

// Cuts off a running transition and puts the full pose in place at once. Triggers already set stay
// set and can start a transition from the new state at the next update(). An unknown name changes
// nothing.
bool Animator::play(const std::string& stateName) {
    int s = stateIndex(stateName);
    if (s < 0) {
        log("Animator on " + node().path() + ": no state '" + stateName + "' to play");
        return false;
    }
    transition_ = -1;
    current_ = s;
    applyPose(s, 1);
    return true;
}

// During a transition this is still the state being left. The static empty string gives the
// returned reference something lasting to refer to when there is no state.
const std::string& Animator::currentStateName() const {
    static const std::string none;
    return current_ >= 0 ? states_[static_cast<std::size_t>(current_)].name : none;
}

std::string Animator::nextStateName() const {
    return transition_ >= 0 ? states_[static_cast<std::size_t>(transitions_[static_cast<std::size_t>(transition_)].to)].name
                            : std::string();
}

// Records the nodes' present transforms, not the pose of the state being left, so a blend starts
// from wherever other code has put them. A node that is not found still gets an entry, because
// applyPose pairs start_ with the pose by index.
void Animator::captureStart(int state) {
    start_.clear();
    for (auto& pe : states_[static_cast<std::size_t>(state)].pose) {
        SceneNode* n = node().find(pe.node);
        start_.push_back({n, n ? n->localPosition() : Vec3(0.0f), n ? n->localScale() : Vec3(1.0f)});
    }
}

// With t at 1 the pose values are set directly and nodes are looked up afresh; below 1 each value
// is mixed from its captured start. A position going from 0 to 10 stands at 4 when t is 0.4.
// Entries whose node is missing are skipped.
void Animator::applyPose(int state, float t) {
    const auto& pose = states_[static_cast<std::size_t>(state)].pose;
    bool blending = t < 1 && start_.size() == pose.size();
    for (std::size_t i = 0; i < pose.size(); ++i) {
        const PoseEntry& pe = pose[i];
        SceneNode* n = blending ? start_[i].node : node().find(pe.node);
        if (!n) continue;
        if (pe.hasPosition) n->setLocalPosition(blending ? glm::mix(start_[i].position, pe.position, t) : pe.position);
        if (pe.hasScale) n->setLocalScale(blending ? glm::mix(start_[i].scale, pe.scale, t) : pe.scale);
    }
}

// Advances the running transition first, then looks for a new one. With duration 0.5 and frames of
// 0.2 s, t runs 0.4, 0.8, then 1 (1.2 capped), and the state changes on that third frame.
void Animator::update() {
    if (current_ < 0) return;
    if (transition_ >= 0) {
        const Transition& tr = transitions_[static_cast<std::size_t>(transition_)];
        elapsed_ += engine().time.deltaTime;
        float t = tr.duration > 0 ? std::min(1.0f, elapsed_ / tr.duration) : 1.0f;
        applyPose(tr.to, t);
        // Triggers set in mid-blend are not looked at yet, but they are kept. Once the blend ends,
        // control falls through, so a waiting trigger can start the next transition in the same
        // frame.
        if (t < 1) return;
        current_ = tr.to;
        transition_ = -1;
    }
    // One transition per frame: the first, in file order, whose trigger is set.
    for (std::size_t i = 0; i < transitions_.size(); ++i) {
        const Transition& tr = transitions_[i];
        // A source of -1 matches whatever state is current, including the transition's own target.
        if ((tr.from != -1 && tr.from != current_) || !isTriggerSet(tr.trigger)) continue;
        // Consumed as the transition starts, so one setTrigger() call does not fire it again
        // later.
        resetTrigger(tr.trigger);
        transition_ = static_cast<int>(i);
        elapsed_ = 0;
        // Must come before any blending step, which reads start_. The nodes begin to move at the
        // next update(), when time is first added to elapsed_.
        captureStart(tr.to);
        // A transition without duration completes here, in the frame its trigger is seen, rather
        // than one frame later.
        if (tr.duration <= 0) {
            applyPose(tr.to, 1);
            current_ = tr.to;
            transition_ = -1;
        }
        break;
    }
}

// The casts pick the overloads that take a name, since setTrigger and resetTrigger also exist for
// integer ids.
RV_REFLECT(Animator) {
    c.field("controller", &Animator::controller);
    c.op("SetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::setTrigger));
    c.op("ResetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::resetTrigger));
    c.op("Play", &Animator::play);
    c.op("currentStateName", &Animator::currentStateName);
    c.op("nextStateName", &Animator::nextStateName);
    c.op("inTransition", &Animator::inTransition);
}

} // namespace rv
