#pragma once
// What the end screens say beyond their headline: the cause of a crash, a time-out or a
// shortcut in large text, and after a finish the breakdown of the run (time taken against the
// limit, cargo kept, money earned, the level's best time, kept under its own key).
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

#include <string>
#include <vector>

namespace rv::game {

class RunEndReport : public rv::Behaviour {
public:
    static rv::Ref<RunEndReport> instance;

    rv::Ref<rv::UiText> reasonText;     ///< the cause, in large text
    rv::Ref<rv::UiText> breakdownText;  ///< the finish's figures
    rv::Ref<rv::UiText> tipText;        ///< under the cause: how to do better next time

    int levelID = 0;
    float timeLimit = 0;                          ///< "Timer" as read at creation, seconds
    float timeTaken = 0;                          ///< game seconds driven (and walked) in this run so far
    int bestTime = 0;                             ///< the level's best time in whole seconds once finished (0: none)
    bool newBest = false;                         ///< this run set it
    int cargoKept = 0;                            ///< pieces on the truck at the finish
    int cargoPieces = 0;                          ///< pieces it set out with (0: no cargo)
    int moneyEarned = 0;                          ///< the amount the finish paid
    std::string endReason;                        ///< the cause on the end screen now; empty while none shows
    std::string pendingCause;                     ///< what ends the run if the crash menu opens next
    bool scratched = false;                       ///< something was hit during the run (a continue keeps it)
    bool reversedIn = false;                      ///< the truck backed into the parking place
    int stars = 0;                                ///< stars of this finish (0 before it)
    std::vector<std::string> achievementsEarned;  ///< earned for the first time by this finish

    /// Told by the contact scripts before they call the manager that may end the run.
    static void noteCause(const std::string& cause);
    /// Told by the truck as it enters the parking place.
    static void noteParked(bool reversing);

    void awake() override;
    void onDestroy() override;
    void update() override;

    // Called by the in-level menus as they show (or leave) an end screen.
    void finishShown(int money);
    void crashShown();
    void shortcutShown();
    void cleared();

    /// The advice shown under a cause ("" for a cause without one).
    static const char* tipFor(const std::string& cause);
    /// The finish's breakdown as the screen shows it.
    std::string breakdown() const;
    /// The preference key of a level's best time.
    static std::string bestTimeKey(int level);

private:
    void showReason(const std::string& reason);
    bool ended_ = false;
};

}  // namespace rv::game
