#include "game/menus/DialogQueue.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace rv::game {

Ref<DialogQueue> DialogQueue::instance;

namespace {
// The ad network's full-screen card (see LocalAdNetwork), a root of the persistent scene.
constexpr const char* kAdCard = "AdCard";
} // namespace

void DialogQueue::awake() {
    instance = this;
    lateUpdate();  // dialogs the scene file left open: the first stays, the others wait
}

void DialogQueue::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

bool DialogQueue::adShowing() const {
    for (auto& r : engine().scenes().persistentScene().roots())
        if (r->name == kAdCard && r->activeSelf()) return true;
    return false;
}

bool DialogQueue::listed(const SceneNode* n) const {
    return std::any_of(waiting_.begin(), waiting_.end(), [&](const Ref<SceneNode>& w) { return w.get() == n; });
}

std::string DialogQueue::active() const {
    if (adShowing()) return "ad";
    return current_ ? current_->name : "";
}

std::vector<std::string> DialogQueue::waiting() const {
    std::vector<std::string> out;
    for (const Ref<SceneNode>& w : waiting_)
        if (w) out.push_back(w->name);
    return out;
}

void DialogQueue::stepBack() {
    current_->setActive(false);
    waiting_.push_front(current_);
    current_ = nullptr;
}

void DialogQueue::lateUpdate() {
    bool ad = adShowing();
    // The one on screen was closed by its script.
    if (current_ && !current_->activeSelf()) current_ = nullptr;
    // An ad comes over everything: the dialog on screen steps back to the head of the line.
    if (ad && current_) stepBack();
    // The player's own ask comes before a prompt.
    for (const Ref<SceneNode>& d : answers) {
        SceneNode* n = d.get();
        if (ad || !n || !n->activeSelf() || n == current_.get()) continue;
        if (current_) stepBack();
        current_ = d;
    }
    std::vector<Ref<SceneNode>> all = dialogs;
    all.insert(all.end(), answers.begin(), answers.end());
    for (const Ref<SceneNode>& d : all) {
        SceneNode* n = d.get();
        if (!n || !n->activeSelf() || n == current_.get()) continue;
        if (!ad && !current_) {
            current_ = d;
            continue;
        }
        n->setActive(false);  // opened while another is on screen: it waits
        if (!listed(n)) waiting_.push_back(d);
    }
    std::erase_if(waiting_, [](const Ref<SceneNode>& w) { return !w; });
    if (!ad && !current_ && !waiting_.empty()) {
        current_ = waiting_.front();
        waiting_.pop_front();
        current_->setActive(true);
    }
}

RV_REFLECT(DialogQueue) {
    c.field("dialogs", &DialogQueue::dialogs);
    c.field("answers", &DialogQueue::answers);
}

} // namespace rv::game
