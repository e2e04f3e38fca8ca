/*
 * Collects the facts of a run and turns them into the texts of its end screen. Contact scripts
 * leave a cause through the static notes, update() adds up game time, and the menus then call
 * crashShown(), shortcutShown() or finishShown(), each of which stops the clock. A failed run
 * shows a reason with its tip; a finish is compared with the stored best time, given stars and
 * recorded through ProgressRecord. cleared() hides the texts and lets the clock run on.
 */
#include "game/level/RunEndReport.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/level/CargoActivator.h"
#include "game/level/LevelConstants.h"
#include "game/level/Timer.h"
#include "game/platform/PrefKeys.h"
#include "game/platform/ProgressRecord.h"

#include <cmath>
#include <utility>

namespace rv::game {

rv::Ref<RunEndReport> RunEndReport::instance;

namespace {

// An unset label is skipped, and a node already in the wanted state is not switched again.
void show(const rv::Ref<rv::UiText>& t, bool shown) {
    if (rv::UiText* text = t.get())
        if (text->node().activeSelf() != shown) text->node().setActive(shown);
}

}  // namespace

// Matches on the whole text, so a cause has to be worded exactly as in LevelConstants.h to get its
// tip. "You crashed" has no entry and yields "", which makes showReason() hide the tip label.
const char* RunEndReport::tipFor(const std::string& cause) {
    static const std::pair<const char*, const char*> tips[] = {
        {causes::HitACar, "KEEP YOUR DISTANCE AND SLOW DOWN AT JUNCTIONS"},
        {causes::IntoWater, "STAY ON THE ROAD: RED AND WHITE RAILS MARK THE DANGER"},
        {causes::OverTheEdge, "STAY ON THE ROAD: RED AND WHITE RAILS MARK THE DANGER"},
        {causes::CargoHitBridge, "MIND THE HEIGHT OF YOUR LOAD: FOLLOW THE ARROW'S WAY"},
        {causes::HitTheCargo, "GO SLOWLY UP THE RAMP AND STOP ON THE GREEN SLOT"},
        {causes::TimeIsUp, "FOLLOW THE ARROW: IT SHOWS THE QUICKEST WAY"},
        {causes::MissedCheckpoint, "DRIVE THROUGH THE YELLOW CHECKPOINT GATE FIRST"},
    };
    for (const auto& [c, tip] : tips)
        if (cause == c) return tip;
    return "";
}

std::string RunEndReport::bestTimeKey(int level) { return ProgressRecord::bestTimeKey(level); }

// A later note replaces an earlier one, while scratched stays set for the rest of the run. Without
// a live report the note is dropped.
void RunEndReport::noteCause(const std::string& cause) {
    if (RunEndReport* r = instance.get()) {
        r->pendingCause = cause;
        r->scratched = true;
    }
}

void RunEndReport::noteParked(bool reversing) {
    if (RunEndReport* r = instance.get()) r->reversedIn = reversing;
}

void RunEndReport::awake() {
    instance = this;
    auto& prefs = rv::engine().prefs();
    levelID = prefs.getInt(keys::LevelID);
    timeLimit = static_cast<float>(prefs.getInt(keys::Timer));
    show(reasonText, false);
    show(breakdownText, false);
    show(tipText, false);
}

void RunEndReport::onDestroy() {
    // Cleared only while it still points here, so that a report that woke up before this one was
    // destroyed keeps its place.
    if (instance.get() == this) instance = nullptr;
}

// The total stands still from the end screen until cleared(), then goes on from the same figure,
// so a continued run counts all its driving time.
void RunEndReport::update() {
    // The countdown's own clock: game time, standing still while the game is frozen.
    if (!ended_) timeTaken += rv::engine().time.deltaTime;
}

void RunEndReport::showReason(const std::string& reason) {
    ended_ = true;
    endReason = reason;
    // Emptied so that this cause cannot name a later crash. The reason must not be a reference to
    // pendingCause itself, or it would be empty for the label below; crashShown() passes a
    // temporary copy.
    pendingCause.clear();
    if (rv::UiText* t = reasonText.get()) t->text = reason;
    const std::string tip = tipFor(reason);
    if (rv::UiText* t = tipText.get()) t->text = tip;
    show(reasonText, true);
    show(tipText, !tip.empty());
    show(breakdownText, false);
}

void RunEndReport::crashShown() {
    // The timer tells a time-out from a crash, as the crash menu's buttons do.
    Timer* timer = Timer::instance.get();
    // A time-out wins over a noted cause: with the timer at 0 the screen says "Time is up" even if
    // a car was hit before.
    if (timer && timer->getTimeLeft() == 0.0f) showReason(causes::TimeIsUp);
    else showReason(pendingCause.empty() ? std::string(causes::Crashed) : pendingCause);
}

void RunEndReport::shortcutShown() { showReason(causes::MissedCheckpoint); }

void RunEndReport::finishShown(int money) {
    ended_ = true;
    endReason = causes::Delivered;
    pendingCause.clear();
    moneyEarned = money;
    // In a level without a CargoActivator both counts keep their initial 0, and the breakdown
    // leaves the cargo out.
    if (auto* cargo = rv::engine().findObjectOfType<CargoActivator>()) {
        cargoPieces = cargo->cargoPieces();
        cargoKept = cargoPieces > 0 ? cargo->cargoOnBoard() : 0;
    }
    // Whole seconds, as the clock shows them.
    int taken = static_cast<int>(timeTaken);
    auto& prefs = rv::engine().prefs();
    const std::string key = bestTimeKey(levelID);
    int stored = prefs.getInt(key);
    // Zero or less means no time is stored yet. A run of 95.7 s counts as 95: it beats a stored 96
    // but not a stored 95, so a tie is not a new best.
    newBest = stored <= 0 || taken < stored;
    bestTime = newBest ? taken : stored;
    if (newBest) prefs.setInt(key, taken);
    FinishFacts facts;
    facts.level = levelID;
    facts.seconds = taken;
    facts.timeLimit = static_cast<int>(timeLimit);
    facts.cargoKept = cargoKept;
    facts.cargoPieces = cargoPieces;
    facts.money = money;
    facts.mapSection = prefs.getInt(keys::MapSection);
    facts.scratched = scratched;
    facts.reversedIn = reversedIn;
    stars = ProgressRecord::starsFor(taken, facts.timeLimit, cargoKept, cargoPieces);
    achievementsEarned.clear();
    // Returns the achievements this finish adds, whose names breakdown() then shows.
    for (int a : ProgressRecord::recordFinish(prefs, facts))
        achievementsEarned.emplace_back(ProgressRecord::achievementName(a));
    // Comes last because breakdown() reads the members filled in above.
    if (rv::UiText* t = breakdownText.get()) t->text = breakdown();
    show(reasonText, false);
    show(tipText, false);
    show(breakdownText, true);
}

std::string RunEndReport::breakdown() const {
    // Cut to whole seconds before formatting, since format() rounds to the millisecond first:
    // 59.9996 s would show as 01:00 although 59 is what was compared and stored.
    std::string line1 =
        "TIME " + Timer::format(static_cast<float>(static_cast<int>(timeTaken))) + " OF " + Timer::format(timeLimit);
    if (cargoPieces > 0) line1 += "     CARGO " + std::to_string(cargoKept) + "/" + std::to_string(cargoPieces);
    std::string line2 = "EARNED $" + std::to_string(moneyEarned) + "     BEST " +
                        Timer::format(static_cast<float>(bestTime)) + (newBest ? " NEW!" : "");
    // The first new achievement by name and a count of the others, so the line fits the panel.
    std::string line3 = ProgressRecord::starLine(stars);
    // Three new achievements show as the first one's name followed by " +2".
    if (!achievementsEarned.empty()) {
        line3 += "     NEW: " + achievementsEarned.front();
        if (achievementsEarned.size() > 1) line3 += " +" + std::to_string(achievementsEarned.size() - 1);
    }
    return line1 + "\n" + line2 + "\n" + line3;
}

// timeTaken and scratched are left alone, so they carry over into the continued run.
void RunEndReport::cleared() {
    ended_ = false;
    endReason.clear();
    show(reasonText, false);
    show(tipText, false);
    show(breakdownText, false);
}

RV_REFLECT(RunEndReport) {
    c.field("reasonText", &RunEndReport::reasonText);
    c.field("breakdownText", &RunEndReport::breakdownText);
    c.field("tipText", &RunEndReport::tipText);
    c.field("levelID", &RunEndReport::levelID);
    c.field("timeLimit", &RunEndReport::timeLimit);
    c.field("timeTaken", &RunEndReport::timeTaken);
    c.field("bestTime", &RunEndReport::bestTime);
    c.field("newBest", &RunEndReport::newBest);
    c.field("cargoKept", &RunEndReport::cargoKept);
    c.field("cargoPieces", &RunEndReport::cargoPieces);
    c.field("moneyEarned", &RunEndReport::moneyEarned);
    c.field("endReason", &RunEndReport::endReason);
    c.field("pendingCause", &RunEndReport::pendingCause);
    c.field("scratched", &RunEndReport::scratched);
    c.field("reversedIn", &RunEndReport::reversedIn);
    c.field("stars", &RunEndReport::stars);
}

}  // namespace rv::game
