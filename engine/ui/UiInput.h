#pragma once
// Pointer, touch and keyboard input for the user interface. Mouse and fingers go through the
// same code: each pointer (a mouse button or a finger, told apart by id) hits the topmost
// raycast target under it, then the nearest button, input field or pointer target on that node
// or its parents takes the press. A button clicks when released over itself while it can be
// pressed; a pointer target gets down, drag and up; an input field takes the focus, and typed
// text, backspace and enter (which ends the edit) go to it.
//
// A press that no UI element catches goes into the 3D scene: a ray from the main camera through
// the point, and the first collider's node (or a parent) with a pointer target gets it, with
// window pixels as its points.
//
// Positions are window pixels with the origin at the lower-left corner (y up, as the canvas
// counts); with the window at a canvas's reference size they are canvas units. Needs no GL.
#include "engine/base/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/UiLayout.h"

#include <string_view>
#include <vector>

namespace rv {

class Engine;
class Component;
class UiButton;
class UiInputField;
class Scene;

class UiInput {
public:
    explicit UiInput(Engine& engine);

    void setWindowSize(int width, int height);
    /// A host's own overlay scene (drawn with UiPainter's `extra`), hit tested with the game's.
    void setExtraScene(const Scene* scene) { extra_ = scene; }

    void pointerDown(int pointerId, Vec2 windowPoint);
    void pointerMove(int pointerId, Vec2 windowPoint);
    void pointerUp(int pointerId, Vec2 windowPoint);
    /// Lets go of every pointer without clicking (window lost focus).
    void cancelPointers();

    /// Typed text (UTF-8) for the focused input field.
    void textInput(std::string_view utf8);
    void backspace();
    /// Enter: ends the edit of the focused field (its end-edit event runs).
    void submit();
    /// Whether an input field has the focus (keys then type instead of driving).
    bool editing();
    UiInputField* focusedField();

    /// The node whose press handler a pointer at this point would reach (nullptr: none), and
    /// the point in that node's canvas units.
    SceneNode* handlerAt(Vec2 windowPoint, Vec2* canvasPoint = nullptr);

    /// Drops the focus of a field that was hidden or destroyed; call once a frame.
    void tick();

private:
    struct Hit {
        SceneNode* handlerNode = nullptr;
        Component* handler = nullptr;  // a UiButton, a UiInputField or a PointerTarget component
        Vec2 canvasPoint{0.0f};
        std::size_t canvasIndex = 0;
        bool world = false;  // a pointer target in the 3D scene, not on a canvas
    };
    struct Pointer {
        int id = 0;
        Ref<Component> handler;
        std::size_t canvasIndex = 0;
        Affine2 windowToCanvas;
    };
    Hit hitTest(Vec2 windowPoint);
    Hit pickWorld(Vec2 windowPoint);
    void focus(UiInputField* field);
    void endEdit();
    Pointer* find(int id);

    Engine& engine_;
    int width_ = 1280, height_ = 720;
    UiLayout layout_;
    std::vector<Pointer> pointers_;
    Ref<UiInputField> focused_;
    const Scene* extra_ = nullptr;
};

} // namespace rv
