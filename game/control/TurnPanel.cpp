#include "game/control/TurnPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/control/GuidanceDisplay.h"
#include "game/platform/PrefKeys.h"
#include "game/settings/GameSounds.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/Guidance.h"
#include "game/world/RoadNetwork.h"

#include <cmath>

namespace rv::game {

Ref<TurnPanel> TurnPanel::instance;

namespace {
// The panel is refreshed every tenth of a second, so a manoeuvre coming within its announcing
// distance shows a little before it: the distance is met whatever the moment of the refresh.
constexpr float kAnnounceSlack = 1.15f;
// Close to a manoeuvre (at the second chime) the arrow points past it, along the way out, so it
// shows the way to turn.
constexpr float kAimPast = 20;
constexpr float kAimAheadMost = 120;
constexpr int kSoundOff = 1;  // "SoundCheck": the sound option switched off

// A manoeuvre is the same one while it is made at the same place, whatever it is called.
std::string key(const Manoeuvre& m) {
    return m.nodes.empty() ? (m.turn == "reverse" ? "dock" : "goal") : std::to_string(m.nodes.front());
}
}  // namespace

void TurnPanel::awake() {
    instance = this;
    if (chimeClip.empty()) chimeClip = sounds::TurnChime;
}

void TurnPanel::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

float TurnPanel::announceDistance(float speedKmh) const {
    return std::max(announceMetres, announceSeconds * std::max(speedKmh, 0.0f) / 3.6f);
}

int TurnPanel::rounded(float metres) {
    if (metres < 995) return static_cast<int>(std::lround(std::max(metres, 0.0f) / 5) * 5);
    return static_cast<int>(std::lround(metres / 100) * 100);
}

void TurnPanel::chime() {
    ++chimes_;
    if (engine().prefs().getInt(keys::SoundCheck) == kSoundOff) return;
    AudioSource* src = chimeSource.get();
    if (!src) return;
    if (auto clip = AudioClip::find(chimeClip)) {
        src->playOneShot(clip, 1.0f);
        ++played_;
    }
}

void TurnPanel::announce(const Manoeuvre& m, float speedKmh) {
    // Straight on over a junction is shown, not rung in.
    if (m.turn == "straight") return;
    std::string k = key(m);
    if (m.metres <= announceDistance(speedKmh) * kAnnounceSlack && announced_.insert(k).second) {
        chime();
        near_.erase(k);
        if (m.metres <= nearMetres) near_.insert(k);  // announced this close: one chime is enough
        return;
    }
    if (m.metres <= nearMetres && announced_.count(k) && near_.insert(k).second) chime();
}

void TurnPanel::refresh() {
    std::optional<Manoeuvre> shownBefore = next_;
    next_.reset();
    then_.reset();
    aim_.reset();
    ahead_.clear();
    way_.clear();
    Guidance* g = Guidance::instance.get();
    SceneNode* body = g ? g->playerBody() : nullptr;
    VehicleController* v = body ? body->getComponent<VehicleController>() : nullptr;
    std::string goal = g ? g->goal() : "";
    if (!v || (goal != "checkpoint" && goal != "parking")) return;
    int reverseFrom = -1;
    way_ = g->route(*body, false, &reverseFrom);
    if (way_.size() < 2) return;
    RoadNetwork* net = RoadNetwork::find();
    ahead_ = TurnAdvisor::along(net ? net->roads() : nullptr, way_, body->forward(), reverseFrom);
    if (ahead_.empty()) return;
    float speed = v->currentSpeed;
    const std::optional<Manoeuvre>& before = shownBefore;
    next_ = ahead_.front();
    // In the junction the truck's own turn skews the reading: what was announced stays on the card.
    if (before && key(*before) == key(*next_) && next_->metres <= nearMetres) {
        next_->turn = before->turn;
        next_->side = before->side;
        next_->exit = before->exit;
    }
    announce(*next_, speed);
    if (ahead_.size() > 1 && ahead_[1].metres <= announceDistance(speed) * kAnnounceSlack) {
        then_ = ahead_[1];
        announce(*then_, speed);
    }
    float m = next_->metres;
    aim_ = GuidanceDisplay::pointAlong(way_, m <= nearMetres ? m + kAimPast : std::min(m, kAimAheadMost));
}

void TurnPanel::show() {
    bool shown = next_.has_value();
    if (SceneNode* p = panel.get(); p && p->activeSelf() != shown) p->setActive(shown);
    bool thenShown = then_.has_value();
    if (SceneNode* p = thenPanel.get(); p && p->activeSelf() != thenShown) p->setActive(thenShown);
    shownMetres_ = shown ? rounded(next_->metres) : 0;
    thenMetres_ = thenShown ? rounded(then_->metres) : 0;
    if (!shown) return;
    if (UiText* t = glyphText.get()) t->text = TurnAdvisor::glyph(*next_);
    if (UiText* t = distanceText.get()) t->text = GuidanceDisplay::distanceLabel(next_->metres);
    if (UiText* t = captionText.get()) t->text = TurnAdvisor::caption(*next_);
    if (UiText* t = thenText.get(); t && thenShown) t->text = "THEN " + TurnAdvisor::glyph(*then_);
}

void TurnPanel::update() {
    sinceRefresh_ += engine().time.unscaledDeltaTime;
    if (sinceRefresh_ < refreshSeconds) return;
    sinceRefresh_ = 0;
    refresh();
    show();
}

RV_REFLECT(TurnPanel) {
    c.field("panel", &TurnPanel::panel);
    c.field("glyphText", &TurnPanel::glyphText);
    c.field("distanceText", &TurnPanel::distanceText);
    c.field("captionText", &TurnPanel::captionText);
    c.field("thenPanel", &TurnPanel::thenPanel);
    c.field("thenText", &TurnPanel::thenText);
    c.field("chimeSource", &TurnPanel::chimeSource);
    c.field("chimeClip", &TurnPanel::chimeClip);
    c.field("announceSeconds", &TurnPanel::announceSeconds);
    c.field("announceMetres", &TurnPanel::announceMetres);
    c.field("nearMetres", &TurnPanel::nearMetres);
    c.field("refreshSeconds", &TurnPanel::refreshSeconds);
}

}  // namespace rv::game
