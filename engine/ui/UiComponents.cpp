/*
 * Lays out UI rectangles, fades graphics, handles button presses and input-field text, and
 * describes these components for reflection. Layout is worked out on demand by walking up towards
 * the canvas, with no result cached here. crossFadeAlpha starts a timed fade and puts the graphic
 * in a shared list; UiSystem advances that list after late update and drops what has finished.
 */
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiRect.h"

#include <algorithm>

namespace rv {

Rect UiRect::canvasRect() const {
    const SceneNode& n = node();
    Rect parent{0, 0, 1280, 720};
    // A canvas on a root node gives its own rectangle; the node's anchor, size and position are
    // not applied.
    if (auto* canvas = n.getComponent<Canvas>(); canvas && !n.parent()) return canvas->rect();
    // The nearest ancestor with a UiRect or a Canvas sets the frame, and a UiRect is laid out by
    // this same method in turn. With neither, the 1280 × 720 default stays.
    for (SceneNode* p = n.parent(); p; p = p->parent()) {
        if (auto* r = p->getComponent<UiRect>()) {
            parent = r->canvasRect();
            break;
        }
        if (auto* c = p->getComponent<Canvas>()) {
            parent = c->rect();
            break;
        }
    }
    // A negative size means the parent's size less that much: in a parent 1280 wide at x = 0, -40
    // gives w = 1240, and with anchor 0.5 and no offset cx is 640, so the rectangle starts at x =
    // 20.
    float w = size.x < 0 ? parent.w + size.x : size.x;
    float h = size.y < 0 ? parent.h + size.y : size.y;
    Vec3 lp = n.localPosition();
    float cx = parent.x + parent.w * anchor.x + lp.x;
    float cy = parent.y + parent.h * anchor.y + lp.y;
    return {cx - w / 2, cy - h / 2, w, h};
}

namespace {
// Graphics with a running fade, so the UI system touches only those each frame.
std::vector<Ref<UiGraphic>>& runningFades() {
    static std::vector<Ref<UiGraphic>> fades;
    return fades;
}
} // namespace

void UiGraphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Must come before fadeDuration_ is set: a positive value there means the graphic is already
    // listed, and a second entry would advance it twice per frame.
    if (duration > 0 && fadeDuration_ <= 0) runningFades().emplace_back(this);
    if (duration <= 0) {
        setFadeAlpha(alpha);
        return;
    }
    // Starting from the present alpha keeps a fade that is redirected midway from jumping.
    fadeFrom_ = fadeAlpha_;
    fadeTarget_ = alpha;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    fadeIgnoreTimeScale_ = ignoreTimeScale;
}

void UiGraphic::tickFade(float scaledDt, float unscaledDt) {
    if (fadeDuration_ <= 0) return;
    fadeElapsed_ += fadeIgnoreTimeScale_ ? unscaledDt : scaledDt;
    float t = std::min(1.0f, fadeElapsed_ / fadeDuration_);
    // Fading from 1 to 0 over 0.5 s, 0.125 s elapsed gives t = 0.25 and alpha 0.75.
    fadeAlpha_ = fadeFrom_ + (fadeTarget_ - fadeFrom_) * t;
    if (t >= 1.0f) fadeDuration_ = 0;
}

void UiImage::setFillAmount(float f) { fillAmount = std::clamp(f, 0.0f, 1.0f); }

bool UiButton::canBePressed() const { return interactable && isActiveAndEnabled() && node().activeInHierarchy(); }

UiImage* UiButton::targetImage() const {
    if (UiImage* i = image.get()) return i;
    return node().getComponent<UiImage>();
}

bool UiButton::click() {
    if (!canBePressed()) return false;
    onClick.invoke();
    return true;
}

void UiInputField::syncLabels() {
    if (UiText* t = textComponent.get()) t->text = text;
    if (UiText* p = placeholder.get()) p->node().setActive(text.empty());
}

void UiInputField::setText(const std::string& newText) {
    text = newText;
    // The limit counts bytes of the string, and 0 or less means no limit.
    if (characterLimit > 0 && static_cast<int>(text.size()) > characterLimit) text.resize(static_cast<std::size_t>(characterLimit));
    syncLabels();
}

void UiInputField::typeText(const std::string& newText) {
    std::string before = text;
    setText(newText);
    // Compared after the limit is applied: with a limit of 3, typing "abcd" over "abc" changes
    // nothing, so only onEndEdit runs.
    if (text != before) onValueChanged.invoke();
    onEndEdit.invoke();
}

RV_REFLECT(UiRect) {
    c.field("anchor", &UiRect::anchor);
    c.field("size", &UiRect::size);
}
RV_REFLECT(Canvas) {
    c.field("referenceWidth", &Canvas::referenceWidth);
    c.field("referenceHeight", &Canvas::referenceHeight);
    c.field("sortingOrder", &Canvas::sortingOrder);
}
RV_REFLECT(UiGraphic) {
    c.field("color", &UiGraphic::color);
    c.field("raycastTarget", &UiGraphic::raycastTarget);
}
RV_REFLECT(UiImage) {
    c.base<UiGraphic>();
    c.field("sprite", &UiImage::sprite);
    c.field("overrideSprite", &UiImage::overrideSprite);
    c.field("fillAmount", &UiImage::fillAmount);
    c.field("filled", &UiImage::filled);
    c.field("preserveAspect", &UiImage::preserveAspect);
}
RV_REFLECT(UiText) {
    c.base<UiGraphic>();
    c.field("text", &UiText::text);
    c.field("fontSize", &UiText::fontSize);
    c.field("alignment", &UiText::alignment);
    c.field("bold", &UiText::bold);
}
RV_REFLECT(UiButton) {
    c.field("interactable", &UiButton::interactable);
    c.field("onClick", &UiButton::onClick);
    c.field("image", &UiButton::image);
    c.op("click", &UiButton::click);
}
RV_REFLECT(UiInputField) {
    c.field("text", &UiInputField::text);
    c.field("characterLimit", &UiInputField::characterLimit);
    c.field("interactable", &UiInputField::interactable);
    c.field("textComponent", &UiInputField::textComponent);
    c.field("placeholder", &UiInputField::placeholder);
    c.field("onValueChanged", &UiInputField::onValueChanged);
    c.field("onEndEdit", &UiInputField::onEndEdit);
}

/// Advances cross-fades every frame.
class UiSystem : public EngineSystem {
public:
    const char* name() const override { return "ui"; }
    void afterLateUpdate() override {
        Engine& e = engine();
        auto& fades = runningFades();
        // tickFade runs no callbacks, so the list does not change under this loop; finished fades
        // and null references are removed afterwards in one pass.
        for (auto& ref : fades)
            if (UiGraphic* g = ref.get()) g->tickFade(e.time.deltaTime, e.time.unscaledDeltaTime);
        std::erase_if(fades, [](const Ref<UiGraphic>& r) { return !r || !r->fading(); });
    }
};
// Nothing reads the flag; its initialiser is there to register the factory during static
// initialisation.
[[maybe_unused]] static const bool uiSystemRegistered =
    registerSystemFactory({400, [](Engine&) { return std::make_unique<UiSystem>(); }});

} // namespace rv
