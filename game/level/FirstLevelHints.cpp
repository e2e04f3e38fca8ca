/*
 * Picks at most one hint per frame and shows it until the game state proves it done or the player
 * skips it. update walks the hints in order, asks finished about those not yet done and lets show
 * change the panel when the choice changes. Done hints are bits in doneBits_, read once in awake
 * and stored again with each new one.
 */
#include "game/level/FirstLevelHints.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/level/DrivingInstruments.h"
#include "game/level/GameManager.h"
#include "game/level/LevelConstants.h"
#include "game/platform/PrefKeys.h"
#include "game/vehicle/VehicleController.h"

namespace rv::game {

rv::Ref<FirstLevelHints> FirstLevelHints::instance;

namespace {

// The values index the name and text tables and are the bit positions in the stored number, so
// reordering them would give saved bits to other hints.
enum Hint { GetIn, GasAndBrake, FollowArrow, ParkInBay, HouseOnFoot };

// A node under a hidden parent counts as hidden, and so does an unset reference.
bool shownInTree(const rv::Ref<rv::SceneNode>& n) { return n && n->activeInHierarchy(); }

}  // namespace

const char* FirstLevelHints::name(int hint) {
    static const char* const names[kHints] = {hints::GetIn, hints::GasAndBrake, hints::FollowArrow, hints::ParkInBay,
                                              hints::HouseOnFoot};
    return hint >= 0 && hint < kHints ? names[hint] : "";
}

const char* FirstLevelHints::text(int hint) {
    static const char* const texts[kHints] = {
        "GO TO THE TRUCK, TAP GET IN OR PRESS E", "HOLD GAS (W) TO GO, BRAKE (S) TO SLOW",
        "FOLLOW THE ARROW TO THE CHECKPOINT",     "FOLLOW THE ARROW, STOP IN THE PARKING BAY",
        "TAP OUT TO GET OUT, RUN TO THE HOUSE",
    };
    return hint >= 0 && hint < kHints ? texts[hint] : "";
}

void FirstLevelHints::awake() {
    instance = this;
    levelID_ = rv::engine().prefs().getInt(keys::LevelID);
    doneBits_ = rv::engine().prefs().getInt(keys::HintsDone);
    if (panel) panel->setActive(false);
}

void FirstLevelHints::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

// A stored 5 (binary 101) means GetIn and FollowArrow are done.
bool FirstLevelHints::done(int hint) const { return (doneBits_ >> hint) & 1; }

void FirstLevelHints::markDone(int hint) {
    doneBits_ |= 1 << hint;
    rv::engine().prefs().setInt(keys::HintsDone, doneBits_);
}

// Whether what the hint asks for has happened (a later step done counts for the earlier ones).
bool FirstLevelHints::finished(int hint) {
    GameManager* gm = GameManager::instance.get();
    bool ended = gm && gm->finish;
    switch (hint) {
    case GetIn: return shownInTree(truckUI) || (gm && gm->checkPoint1);
    case GasAndBrake: {
        if (gm && gm->checkPoint1) return true;
        VehicleController* v = shownInTree(truckUI) ? DrivingInstruments::drivenVehicle() : nullptr;
        if (!v) return false;
        // Latched: slowing down again does not take it back, and the time below runs on from this
        // moment.
        if (v->currentSpeed >= minSpeedKmh) wasFast_ = true;
        if (!wasFast_) return false;
        fastFor_ += rv::engine().time.deltaTime;
        return v->brake > 0.2f || fastFor_ >= gasHintHold;
    }
    case FollowArrow: return gm && gm->checkPoint1;
    case ParkInBay: return ended || shownInTree(finish);
    case HouseOnFoot: return ended;
    default: return true;
    }
}

void FirstLevelHints::show(int hint) {
    shown_ = hint;
    // An index of -1 means no hint: the name is emptied and the panel hidden.
    current_ = hint >= 0 ? name(hint) : "";
    if (hintText && hint >= 0) hintText->text = text(hint);
    if (rv::SceneNode* p = panel.get())
        if (p->activeSelf() != (hint >= 0)) p->setActive(hint >= 0);
}

void FirstLevelHints::update() {
    // The hint to show now: the first driving hint not yet done on the first level, or the house
    // once the level sends the player there; every hint before it that is done is put away.
    int next = -1;
    if (levelID_ == firstLevel) {
        // Several hints can be put away in one frame: if the checkpoint is already reached, the
        // first three are marked done and ParkInBay is looked at next.
        for (int h = GetIn; h <= ParkInBay && next < 0; ++h) {
            if (done(h)) continue;
            if (finished(h)) markDone(h);
            else next = h;
        }
    }
    // Not tied to the first level, but it waits until no driving hint is left to show.
    if (next < 0 && shownInTree(finish) && !done(HouseOnFoot)) {
        if (finished(HouseOnFoot)) markDone(HouseOnFoot);
        else next = HouseOnFoot;
    }
    if (next != shown_) show(next);
}

void FirstLevelHints::skipHint() {
    if (shown_ < 0) return;
    markDone(shown_);
    // The next update picks the hint that follows, if there is one.
    show(-1);
}

RV_REFLECT(FirstLevelHints) {
    c.field("panel", &FirstLevelHints::panel);
    c.field("hintText", &FirstLevelHints::hintText);
    c.field("truckUI", &FirstLevelHints::truckUI);
    c.field("finish", &FirstLevelHints::finish);
    c.field("firstLevel", &FirstLevelHints::firstLevel);
    c.field("minSpeedKmh", &FirstLevelHints::minSpeedKmh);
    c.field("gasHintHold", &FirstLevelHints::gasHintHold);
    c.op("skipHint", &FirstLevelHints::skipHint);
}

}  // namespace rv::game
