// Harness commands that go through the user interface's own input path (hit testing included):
// {"do":"tap","x":640,"y":360}, {"do":"pointer","phase":"down","x":…,"y":…,"id":0} and
// {"do":"keys","text":"ABC","enter":true}. Positions are canvas units of the 1280 × 720
// reference (origin lower-left).
#include "engine/core/Engine.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiInputField.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

namespace rv::game {
namespace {

// The harness's own input router, one per engine (in its slot, so it goes with the engine).
struct HarnessPointer {
    explicit HarnessPointer(Engine& e) : in(e) {}
    UiInput in;
};
// The engine passed in is the one the router is bound to, so each engine's input goes to its own
// interface.
[[maybe_unused]] const bool pointerRegistered =
    registerDefaultService<HarnessPointer>([](Engine& e) { return std::make_shared<HarnessPointer>(e); });

// The window size is set on each call to the size of the canvas reference, so that positions given
// in canvas units need no scaling: 640, 360 is the middle.
UiInput& input() {
    UiInput& in = engine().service<HarnessPointer>()->in;
    in.setWindowSize(1280, 720);
    return in;
}

Vec2 point(const nlohmann::json& cmd) {
    auto x = cmd.find("x"), y = cmd.find("y");
    if (x == cmd.end() || y == cmd.end() || !x->is_number() || !y->is_number() || !std::isfinite(x->get<double>()) ||
        !std::isfinite(y->get<double>()))
        throw HarnessError("\"x\" and \"y\" must be numbers (canvas units, origin lower-left)");
    return {x->get<float>(), y->get<float>()};
}

// Gives the path of the node that would handle input at this point, or null when there is none, so
// a script can see what it hit or that it missed.
nlohmann::json handlerPath(Vec2 p) {
    SceneNode* n = input().handlerAt(p);
    return n ? nlohmann::json(n->path()) : nlohmann::json(nullptr);
}

nlohmann::json tap(const nlohmann::json& cmd) {
    Vec2 p = point(cmd);
    // Looked up before the press, because the tap itself may close or change what is under the
    // point.
    nlohmann::json handler = handlerPath(p);
    input().pointerDown(0, p);
    input().pointerUp(0, p);
    return {{"handler", handler}};
}

nlohmann::json pointer(const nlohmann::json& cmd) {
    Vec2 p = point(cmd);
    // Defaults to the pointer that "tap" uses; separate ids let a script hold several fingers down
    // at once.
    int id = 0;
    if (auto it = cmd.find("id"); it != cmd.end()) {
        if (!it->is_number_integer()) throw HarnessError("\"id\" must be a whole number");
        id = it->get<int>();
    }
    auto phase = cmd.find("phase");
    if (phase == cmd.end() || !phase->is_string()) throw HarnessError("\"phase\" must be \"down\", \"move\" or \"up\"");
    const std::string& ph = phase->get_ref<const std::string&>();
    // Also looked up before the event is sent. An unknown phase throws further down, and by then
    // only this lookup has been done.
    nlohmann::json handler = handlerPath(p);
    if (ph == "down") input().pointerDown(id, p);
    else if (ph == "move") input().pointerMove(id, p);
    else if (ph == "up") input().pointerUp(id, p);
    else throw HarnessError("\"phase\" must be \"down\", \"move\" or \"up\"");
    return {{"handler", handler}};
}

// Edits the focused field in a fixed order, whatever the order in the JSON: backspaces, then text,
// then enter. One command can thus delete the old ending, type a new one and submit it.
nlohmann::json keys(const nlohmann::json& cmd) {
    UiInput& in = input();
    if (!in.editing()) throw HarnessError("no input field has the focus (tap one first)");
    UiInputField* field = in.focusedField();
    if (auto b = cmd.find("backspace"); b != cmd.end()) {
        if (!b->is_number_integer() || b->get<int>() < 0) throw HarnessError("\"backspace\" must be a count >= 0");
        for (int i = 0; i < b->get<int>(); ++i) in.backspace();
    }
    if (auto t = cmd.find("text"); t != cmd.end()) {
        if (!t->is_string()) throw HarnessError("\"text\" must be a string");
        in.textInput(t->get<std::string>());
    }
    // Copied before submitting, since submit() may end the editing or let the game change the
    // field. "editing" is read afterwards and so tells whether a field still has the focus.
    std::string text = field->text;
    if (auto e = cmd.find("enter"); e != cmd.end() && e->is_boolean() && e->get<bool>()) in.submit();
    return {{"text", text}, {"editing", in.editing()}};
}

// The chain stops at the first false, but registerHarnessCommand returns true each time, so all
// three commands are registered.
[[maybe_unused]] const bool registered = registerHarnessCommand("tap", tap) && registerHarnessCommand("pointer", pointer) &&
                                         registerHarnessCommand("keys", keys);

} // namespace
} // namespace rv::game
