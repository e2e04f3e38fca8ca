/*
 * Routes pointer and text events to UI components, and to pointer targets in the 3D scene where no
 * UI catches the point. A press runs a hit test and remembers the handler under the pointer's id;
 * later moves and the release go to that handler, wherever the pointer is by then. Input fields
 * are not held this way: they take the focus, and text, backspace and submit act on the focused
 * field. Handlers and the focused field are kept as Ref and fetched anew for each event, with a
 * null check before use.
 */
#include "engine/ui/UiInput.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiInputField.h"

#include <cmath>

namespace rv {

namespace {

// A graphic that catches pointers. A fully transparent one lets them through: a faded-out
// overlay left active must not swallow the clicks meant for what lies under it.
bool catchesPointer(const SceneNode& n) {
    for (auto& c : n.components())
        if (auto* g = dynamic_cast<const UiGraphic*>(c.get()); g && g->enabled() && g->raycastTarget && g->drawnAlpha() > 0)
            return true;
    return false;
}

// A pointer target wins over a button and a button over an input field when one node carries
// several. Disabled ones are passed over, so the next kind gets its turn.
Component* handlerOn(const SceneNode& n) {
    for (auto& c : n.components())
        if (dynamic_cast<PointerTarget*>(c.get()) && c->enabled()) return c.get();
    if (auto* b = n.getComponent<UiButton>(); b && b->enabled()) return b;
    if (auto* f = n.getComponent<UiInputField>(); f && f->enabled()) return f;
    return nullptr;
}

// Steps back over continuation bytes (10xxxxxx) to the lead byte. In "a€", bytes 61 E2 82 AC, it
// passes index 3 and 2 and returns 1; an empty string gives 0.
std::size_t lastCodepointStart(const std::string& s) {
    std::size_t i = s.size();
    while (i > 0) {
        --i;
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) break;
    }
    return i;
}

} // namespace

UiInput::UiInput(Engine& engine) : engine_(engine) {}

// At least 1 each way, so that the mappings and the camera's aspect never work with a zero size.
void UiInput::setWindowSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

UiInput::Hit UiInput::hitTest(Vec2 windowPoint) {
    // Built anew for each test, so the canvas index in a hit belongs to this build and holds only
    // until the next one.
    layout_.build(engine_, extra_, width_, height_);
    Hit hit;
    const auto& elements = layout_.elements();
    for (std::size_t i = elements.size(); i-- > 0;) {
        const UiElement& e = elements[i];
        if (!catchesPointer(*e.node)) continue;
        Affine2 inv;
        // A canvas whose mapping cannot be inverted has no canvas point to test against, so its
        // elements are skipped.
        if (!UiLayout::canvasToWindow(*layout_.canvases()[e.canvasIndex].canvas, width_, height_).inverse(inv)) continue;
        Vec2 cp = inv.apply(windowPoint);
        if (!e.contains(cp)) continue;
        // The topmost target decides; it blocks what is under it even without a handler.
        hit.canvasPoint = cp;
        hit.canvasIndex = e.canvasIndex;
        SceneNode* canvasNode = &layout_.canvases()[e.canvasIndex].canvas->node();
        // Climbs from the graphic to its canvas, so a press on a label inside a button reaches the
        // button.
        for (SceneNode* n = e.node; n; n = n->parent()) {
            if (Component* h = handlerOn(*n)) {
                hit.handler = h;
                hit.handlerNode = n;
                break;
            }
            if (n == canvasNode) break;
        }
        return hit;
    }
    return pickWorld(windowPoint);
}

UiInput::Hit UiInput::pickWorld(Vec2 windowPoint) {
    // Nothing of the UI under the point: the pointer goes into the 3D scene through the main
    // camera, to a pointer target on the collider's node or its parents (a truck on display
    // turned by dragging).
    Hit hit;
    Camera* cam = Camera::main();
    PhysicsWorld* world = engine_.system<PhysicsWorld>();
    if (!cam || !world) return hit;
    float vx = cam->rectX * static_cast<float>(width_), vy = cam->rectY * static_cast<float>(height_);
    float vw = std::max(1.0f, cam->rectWidth * static_cast<float>(width_));
    float vh = std::max(1.0f, cam->rectHeight * static_cast<float>(height_));
    // Maps the camera's viewport to -1..1: with a full-width view of 800 pixels, x = 600 gives 2 *
    // 600 / 800 - 1 = 0.5.
    Vec2 ndc{2.0f * (windowPoint.x - vx) / vw - 1.0f, 2.0f * (windowPoint.y - vy) / vh - 1.0f};
    if (std::fabs(ndc.x) > 1 || std::fabs(ndc.y) > 1) return hit;
    Mat4 inv = glm::inverse(cam->projectionMatrix(cam->aspectFor(width_, height_)) * cam->viewMatrix());
    // Unprojects the point on the near and far planes; after the division by w the two span the
    // ray, which thus ends at the far plane.
    Vec4 nearP = inv * Vec4(ndc, -1, 1), farP = inv * Vec4(ndc, 1, 1);
    Vec3 from = Vec3(nearP) / nearP.w, to = Vec3(farP) / farP.w;
    Vec3 dir = to - from;
    float length = glm::length(dir);
    // Written as a negation so that NaN from a matrix without an inverse is turned away too.
    if (!(length > 0)) return hit;
    auto ray = world->raycast(from, dir / length, length);
    if (!ray || !ray->node) return hit;
    for (SceneNode* n = ray->node; n; n = n->parent())
        for (auto& c : n->components())
            if (dynamic_cast<PointerTarget*>(c.get()) && c->enabled()) {
                hit.handler = c.get();
                hit.handlerNode = n;
                hit.canvasPoint = windowPoint;
                hit.world = true;
                return hit;
            }
    return hit;
}

SceneNode* UiInput::handlerAt(Vec2 windowPoint, Vec2* canvasPoint) {
    Hit h = hitTest(windowPoint);
    if (canvasPoint) *canvasPoint = h.canvasPoint;
    return h.handlerNode;
}

// The result points into pointers_, so it is invalid once an entry is added or removed.
UiInput::Pointer* UiInput::find(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

// Ends the current edit unless the press lands on the same field, even if it hits nothing. Only
// targets and pressable buttons are then held for later moves and the release.
void UiInput::pointerDown(int pointerId, Vec2 windowPoint) {
    if (find(pointerId)) pointerUp(pointerId, windowPoint);  // a lost release
    Hit hit = hitTest(windowPoint);
    auto* field = dynamic_cast<UiInputField*>(hit.handler);
    if (focused_ && focused_.get() != field) endEdit();
    if (!hit.handler) return;
    Pointer p;
    p.id = pointerId;
    p.handler = Ref<Component>(hit.handler);
    p.canvasIndex = hit.canvasIndex;
    // The mapping is fixed at the press, so the whole drag is measured in the same canvas
    // coordinates.
    if (!hit.world)  // a pointer in the 3D scene keeps window pixels
        UiLayout::canvasToWindow(*layout_.canvases()[p.canvasIndex].canvas, width_, height_).inverse(p.windowToCanvas);
    if (auto* target = dynamic_cast<PointerTarget*>(hit.handler)) {
        target->onPointerDown(hit.canvasPoint);
    } else if (auto* button = dynamic_cast<UiButton*>(hit.handler)) {
        if (!button->canBePressed()) return;
        button->pressed = true;
    } else if (field) {
        if (field->interactable && field->node().activeInHierarchy()) focus(field);
        return;
    }
    pointers_.push_back(p);
}

// A target goes on receiving drags after the pointer has left it; a button is tested again on each
// move.
void UiInput::pointerMove(int pointerId, Vec2 windowPoint) {
    Pointer* p = find(pointerId);
    if (!p) return;
    Component* h = p->handler.get();
    if (!h) return;
    if (auto* target = dynamic_cast<PointerTarget*>(h)) {
        target->onPointerDrag(p->windowToCanvas.apply(windowPoint));
    } else if (auto* button = dynamic_cast<UiButton*>(h)) {
        // Pressed look only while the pointer is over the button it went down on.
        button->pressed = hitTest(windowPoint).handler == button && button->canBePressed();
    }
}

void UiInput::pointerUp(int pointerId, Vec2 windowPoint) {
    Pointer* p = find(pointerId);
    if (!p) return;
    // Copied out because erasing the entry leaves p dangling. The entry goes first, so the handler
    // runs with this pointer already released.
    Ref<Component> handler = p->handler;
    Affine2 toCanvas = p->windowToCanvas;
    std::erase_if(pointers_, [&](const Pointer& q) { return q.id == pointerId; });
    Component* h = handler.get();
    if (!h) return;
    if (auto* target = dynamic_cast<PointerTarget*>(h)) {
        target->onPointerUp(toCanvas.apply(windowPoint));
    } else if (auto* button = dynamic_cast<UiButton*>(h)) {
        bool wasPressed = button->pressed;
        button->pressed = false;
        // Another finger may still hold the same button: it stays pressed then.
        for (auto& q : pointers_)
            if (q.handler.get() == button) button->pressed = wasPressed;
        // Only a release over the button it went down on clicks; sliding off first cancels it.
        if (hitTest(windowPoint).handler == button) button->click();
    }
}

// Lets go of every pointer without a click. The list is emptied before the handlers run, and
// targets get a release point far outside any canvas.
void UiInput::cancelPointers() {
    auto held = std::move(pointers_);
    pointers_.clear();
    for (auto& p : held) {
        Component* h = p.handler.get();
        if (auto* target = dynamic_cast<PointerTarget*>(h)) target->onPointerUp({-1e6f, -1e6f});
        else if (auto* button = dynamic_cast<UiButton*>(h)) button->pressed = false;
    }
}

// Focusing the focused field again does nothing, so its onEndEdit does not fire in between.
void UiInput::focus(UiInputField* field) {
    if (focused_.get() == field) return;
    endEdit();
    focused_ = Ref<UiInputField>(field);
    field->focused = true;
}

// The focus is cleared before the callback runs, so a listener that asks finds no edit in
// progress.
void UiInput::endEdit() {
    UiInputField* f = focused_.get();
    focused_ = {};
    if (!f) return;
    f->focused = false;
    f->onEndEdit.invoke();
}

// Drops a field that was disabled or hidden while focused, without invoking onEndEdit.
UiInputField* UiInput::focusedField() {
    UiInputField* f = focused_.get();
    if (f && (!f->interactable || !f->enabled() || !f->node().activeInHierarchy())) {
        f->focused = false;
        focused_ = {};
        return nullptr;
    }
    return f;
}

bool UiInput::editing() { return focusedField() != nullptr; }

// The first call is made for its side effect of dropping an unusable field. Buttons that can no
// longer be pressed lose their pressed look while still held.
void UiInput::tick() {
    focusedField();
    for (auto& p : pointers_)
        if (auto* b = dynamic_cast<UiButton*>(p.handler.get()); b && !b->canBePressed()) b->pressed = false;
}

void UiInput::textInput(std::string_view utf8) {
    UiInputField* f = focusedField();
    if (!f || utf8.empty()) return;
    std::string text = f->text;
    // Whole characters only, and no control characters.
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = 1;
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        len = std::min(len, utf8.size() - i);
        // Line breaks and tabs are control characters, so they are skipped and the rest of the
        // input is still taken.
        if (c >= 0x20 && c != 0x7F) {
            if (f->characterLimit > 0 && static_cast<int>(text.size() + len) > f->characterLimit) break;
            text.append(utf8.substr(i, len));
        }
        i += len;
    }
    // Input that added nothing does not notify the listeners.
    if (text == f->text) return;
    f->setText(text);
    f->onValueChanged.invoke();
}

void UiInput::backspace() {
    UiInputField* f = focusedField();
    if (!f || f->text.empty()) return;
    f->setText(f->text.substr(0, lastCodepointStart(f->text)));
    f->onValueChanged.invoke();
}

// Going through focusedField means a field that has become unusable is dropped quietly instead of
// being submitted.
void UiInput::submit() {
    if (focusedField()) endEdit();
}

} // namespace rv
