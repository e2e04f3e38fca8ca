#pragma once
// The share and invite prompts (once per run after the first level start, until used or
// closed) and the buttons that open the maker's pages.
#include "engine/core/Behaviour.h"

#include <string>

namespace rv {
class SceneNode;
}

namespace rv::game {

class SocialSubscription : public Behaviour {
public:
    SocialSubscription();

    Ref<SceneNode> fbDialog;
    Ref<SceneNode> fbShareDialog;
    Ref<SceneNode> fbInviteDialog;
    int playCounter = 0;
    int shareDialogClosed = 0;
    int inviteDialogClosed = 0;
    std::string moreGamesLink = "market://search?q=pub:Pelmint";
    std::string facebookPageIDLink;
    std::string facebookPageLink;
    std::string youTubeLink;
    std::string instagramLink;
    std::string appStoreLink;

    void goToFacebookPage();
    void goToYouTube();
    void goToInstagram();
    void goMoreGames();
    void shareToFacebookDialog();
    void inviteToFacebookDialog();
    void ShareToFacebook();
    void InviteToFacebook();
    void closeFbShareDialog();
    void closeFbInviteDialog();

    void awake() override;
};

} // namespace rv::game
