#pragma once
// One dialog at a time: the dialogs listed here (share, invite, rate, no-video, exit, the
// garage's) may be opened by different scripts in the same frame, and a full-screen ad may come
// over them. Whichever opens while another dialog or an ad is on screen is put aside (hidden)
// and waits its turn; when the one on screen closes and no ad shows, the next in line opens.
// A dialog the player asked for with a tap (`answers`: exit, the garage's) opens at once, and
// the prompt it replaces goes back to the head of the line.
// The scripts that open and close dialogs stay as they are: they set the dialog's node active,
// the queue takes it from there before the frame is drawn.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

#include <deque>
#include <string>
#include <vector>

namespace rv::game {

class DialogQueue : public Behaviour {
public:
    static Ref<DialogQueue> instance;

    std::vector<Ref<SceneNode>> dialogs;  ///< the prompts that come by themselves, first in line first
    std::vector<Ref<SceneNode>> answers;  ///< dialogs that open on the player's tap

    /// The dialog on screen: its node's name, "ad" while an ad covers the screen, or "".
    std::string active() const;
    /// The names of the dialogs waiting, first in line first.
    std::vector<std::string> waiting() const;
    /// Whether a full-screen ad is showing (the ad network's card in the persistent scene).
    bool adShowing() const;

    void awake() override;
    void onDestroy() override;
    void lateUpdate() override;

private:
    bool listed(const SceneNode* n) const;
    void stepBack();
    Ref<SceneNode> current_;
    std::deque<Ref<SceneNode>> waiting_;
};

} // namespace rv::game
