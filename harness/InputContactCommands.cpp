// The harness commands "input" (touch controls, tilt, pointer, keys) and "contact" (inject a
// physics contact call). Shapes are in docs/harness.md.
#include "engine/core/Engine.h"
#include "engine/device/Device.h"
#include "engine/physics/Contacts.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/control/MobileButtons.h"
#include "game/vehicle/DesktopInput.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace rv::game {
namespace {

using json = nlohmann::json;

// The caller must have checked that the member exists, since there is no fallback here. The range
// is tested on the double, before narrowing, and both bounds are inclusive.
float number(const json& cmd, const char* key, float lo, float hi) {
    const json& v = cmd.at(key);
    if (!v.is_number()) throw HarnessError(std::string("\"") + key + "\" must be a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) {
        char range[64];
        std::snprintf(range, sizeof range, " must be between %g and %g", lo, hi);
        throw HarnessError(std::string("\"") + key + "\"" + range);
    }
    return static_cast<float>(d);
}

MobileButtons& panel() {
    MobileButtons* mb = engine().findObjectOfType<MobileButtons>();
    if (!mb) throw HarnessError("no MobileButtons in the scene");
    return *mb;
}

// The field name serves only the error message, which tells a script which control the panel
// lacks.
TouchButton& button(const Ref<TouchButton>& ref, const char* field) {
    TouchButton* b = ref.get();
    if (!b) throw HarnessError(std::string("the MobileButtons has no ") + field);
    return *b;
}

// Tilt and pointer can be written only on a SystemDevice; with another kind of device the cast
// gives null and the command is refused.
SystemDevice& device() {
    auto* d = dynamic_cast<SystemDevice*>(&engine().device());
    if (!d) throw HarnessError("this device takes no tilt or pointer input");
    return *d;
}

json inputCommand(const json& cmd) {
    static const char* const known[] = {"do", "expect", "gas", "brake", "left", "right", "handbrake", "boost",
                                        "wheel", "tilt", "pointerX", "keys"};
    for (auto& [key, _] : cmd.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) throw HarnessError("unknown member \"" + key + "\" of input");
    }
    // Check everything before changing anything: a bad line changes nothing.
    struct Pending {
        TouchButton* button;
        float value;
    };
    // Button values wait here until the whole command has passed its checks; the writing starts
    // after the last one.
    std::vector<Pending> buttons;
    // Pairs each command member with the panel field it sets, so one loop checks all the pedals
    // alike.
    static const std::pair<const char*, Ref<TouchButton> MobileButtons::*> pedals[] = {
        {"gas", &MobileButtons::gasButton},         {"brake", &MobileButtons::brakeButton},
        {"left", &MobileButtons::leftButton},       {"right", &MobileButtons::rightButton},
        {"handbrake", &MobileButtons::handbrakeButton}, {"boost", &MobileButtons::NOSButton}};
    for (auto& [key, member] : pedals) {
        if (!cmd.contains(key)) continue;
        float v = number(cmd, key, 0, 1);
        // The field name is normally the key plus "Button", as in "gas" and "gasButton"; "boost"
        // is the exception, so its name is given outright.
        const char* field = member == &MobileButtons::NOSButton ? "NOSButton" : nullptr;
        std::string name = field ? field : std::string(key) + "Button";
        buttons.push_back({&button(panel().*member, name.c_str()), v});
    }
    TouchWheel* wheel = nullptr;
    // Stays empty when "wheel" is null, which means letting go of the wheel; a number means
    // holding it there. A non-null wheel pointer is what tells either case from a command without
    // "wheel".
    std::optional<float> wheelValue;
    if (cmd.contains("wheel")) {
        if (!cmd["wheel"].is_null()) wheelValue = number(cmd, "wheel", -1, 1);
        wheel = panel().steeringWheel.get();
        if (!wheel) throw HarnessError("the MobileButtons has no steeringWheel");
    }
    std::optional<Vec3> tilt;
    if (cmd.contains("tilt")) {
        const json& t = cmd["tilt"];
        if (!t.is_array() || t.size() != 3 || !t[0].is_number() || !t[1].is_number() || !t[2].is_number())
            throw HarnessError("\"tilt\" must be [x, y, z] in g");
        tilt = Vec3(t[0].get<float>(), t[1].get<float>(), t[2].get<float>());
        // Tested again as floats, because a large finite JSON number can overflow when narrowed.
        if (!std::isfinite(tilt->x) || !std::isfinite(tilt->y) || !std::isfinite(tilt->z))
            throw HarnessError("\"tilt\" must be [x, y, z] in g");
    }
    std::optional<float> pointer;
    if (cmd.contains("pointerX")) pointer = number(cmd, "pointerX", -1000, 1000);
    if (cmd.contains("keys")) {
        const json& k = cmd["keys"];
        if (!k.is_object()) throw HarnessError("\"keys\" must be an object of key name to true/false");
        for (auto& [_, down] : k.items())
            if (!down.is_boolean()) throw HarnessError("\"keys\" must be an object of key name to true/false");
    }
    // Called only for its exception: an unsuitable device must be refused here, before the buttons
    // and the wheel are written.
    if (tilt || pointer) device();

    for (auto& p : buttons) p.button->touchValue = p.value;
    if (wheel) {
        // With -0.5 the wheel is touched and both touchValue and value become -0.5. With null,
        // touching turns false and touchValue 0, while value is left as it was, not set to the
        // centre.
        wheel->touching = wheelValue.has_value();
        wheel->touchValue = wheelValue.value_or(0);
        if (wheelValue) wheel->value = *wheelValue;
    }
    if (tilt) device().tilt = *tilt;
    if (pointer) device().pointerX = *pointer;
    if (cmd.contains("keys"))
        for (auto& [key, down] : cmd["keys"].items()) DesktopInput::setKey(key, down.get<bool>());

    // The answer is read back from the device after the writes, so a command with no controls
    // changes nothing and serves as a query.
    json out = json::object();
    Vec3 a = engine().device().acceleration();
    out["tilt"] = json::array({a.x, a.y, a.z});
    out["pointerX"] = engine().device().pointerAxisX();
    return out;
}

// Delivers the contact call straight to the two nodes, without moving them or waiting for a
// physics step. The answer gives the result of sendContact for each side.
json contactCommand(const json& cmd) {
    auto text = [&](const char* key) {
        if (!cmd.contains(key) || !cmd[key].is_string()) throw HarnessError(std::string("missing string member \"") + key + "\"");
        return cmd[key].get<std::string>();
    };
    std::string kindName = text("kind");
    ContactKind kind;
    if (kindName == "triggerEnter") kind = ContactKind::TriggerEnter;
    else if (kindName == "triggerExit") kind = ContactKind::TriggerExit;
    else if (kindName == "collisionEnter") kind = ContactKind::CollisionEnter;
    else throw HarnessError("\"kind\" must be triggerEnter, triggerExit or collisionEnter");
    std::string nodePath = text("node"), otherPath = text("other");
    SceneNode* node = engine().findNode(nodePath);
    if (!node) throw HarnessError("no node at path '" + nodePath + "'");
    SceneNode* other = engine().findNode(otherPath);
    if (!other) throw HarnessError("no node at path '" + otherPath + "'");
    // Both sides are told unless "oneSided" is exactly true.
    bool bothSides = !cmd.contains("oneSided") || !cmd["oneSided"].is_boolean() || !cmd["oneSided"].get<bool>();
    // The physics keeps an inactive node out of the world: no contact with it reaches either side.
    if (!node->activeInHierarchy() || !other->activeInHierarchy()) return json{{"delivered", 0}, {"otherDelivered", 0}};
    // The first delivery runs game code that may destroy either node, so the second goes through
    // Refs. If one is gone by then, the second is skipped and otherDelivered stays 0.
    Ref<SceneNode> a(node), b(other);
    int delivered = sendContact(kind, *node, *other);
    int otherDelivered = 0;
    // The roles are swapped: the node named "other" now comes first, with "node" as what it
    // touched.
    if (bothSides && a && b) otherDelivered = sendContact(kind, *b, *a);
    return json{{"delivered", delivered}, {"otherDelivered", otherDelivered}};
}

[[maybe_unused]] const bool g_input = registerHarnessCommand("input", inputCommand);
[[maybe_unused]] const bool g_contact = registerHarnessCommand("contact", contactCommand);
// "physics" is null when the engine has no PhysicsWorld, which a script can tell apart from a
// world with 0 objects.
[[maybe_unused]] const bool g_physicsState = addHarnessStateContributor([](json& state) {
    auto* world = engine().system<PhysicsWorld>();
    state["physics"] = world ? json{{"objects", world->objectCount()}, {"touchingPairs", world->touchingPairCount()}} : json(nullptr);
});

} // namespace
} // namespace rv::game
