/*
 * Shows at most one Facebook prompt when the object awakes, and serves the buttons of the prompts
 * and of the page links. Stored flags decide which prompt appears: sharing or closing retires the
 * share prompt, inviting or closing retires the invite prompt, and the invite waits until the
 * share prompt is retired. The button methods write those flags, and the next awake reads them
 * back. Link buttons open an address through openGameLink and then log an analytics event.
 */
#include "game/services/SocialSubscription.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/AppSettings.h"
#include "game/platform/PrefKeys.h"
#include "game/platform/SocialSdk.h"
#include "game/services/LinkHosts.h"

namespace rv::game {
namespace {
// A dialog reference may be empty; it is then skipped instead of dereferenced.
void setActive(const Ref<SceneNode>& n, bool on) {
    if (SceneNode* node = n.get()) node->setActive(on);
}
} // namespace

SocialSubscription::SocialSubscription()
    : facebookPageIDLink("fb://page/" + appSetting("facebookPageId", "100000000000000")),
      facebookPageLink(appSetting("facebookPageLink", "https://www.facebook.example/pelmint")),
      youTubeLink(appSetting("youTubeLink", "https://www.youtube.example/pelmint")),
      instagramLink(appSetting("instagramLink", "https://www.instagram.example/pelmint")),
      appStoreLink(appSetting("appStoreLink", "https://play.example/store/apps/details?id=com.pelmint.roadvane3d")) {}

// Nothing shows while the stored play count is below 1. The share prompt is tried first: with
// FacebookShared 0 but ShareDialogClosed 1 its test fails, and the invite is considered instead.
void SocialSubscription::awake() {
    PrefStore& prefs = engine().prefs();
    playCounter = prefs.getInt(keys::PlayCounter);
    shareDialogClosed = prefs.getInt(keys::ShareDialogClosed);
    inviteDialogClosed = prefs.getInt(keys::InviteDialogClosed);
    if (playCounter < 1) return;
    if (prefs.getInt(keys::FacebookShared) == 0 && shareDialogClosed == 0) {
        setActive(fbDialog, true);
        setActive(fbShareDialog, true);
    } else if (prefs.getInt(keys::FacebookInvited) == 0 && inviteDialogClosed == 0) {
        setActive(fbDialog, true);
        setActive(fbInviteDialog, true);
    }
}

// The maker's links are settings; web links only to the maker's hosts, besides them only the
// app links named here open.
void SocialSubscription::goToFacebookPage() {
    // The event is logged whatever openGameLink did, so it counts presses, not pages opened.
    openGameLink(facebookPageIDLink, {"fb"});
    analytics().logEvent("FacebookButton");
}

void SocialSubscription::goToYouTube() {
    openGameLink(youTubeLink);
    analytics().logEvent("YouTubeButton");
}

void SocialSubscription::goToInstagram() {
    openGameLink(instagramLink);
    analytics().logEvent("InstagramButton");
}

void SocialSubscription::goMoreGames() {
    // The default address is a market: link, so that scheme has to be named here.
    openGameLink(moreGamesLink, {"market"});
    analytics().logEvent("MoreGamesButton");
}

// Shares, then hides the prompt. ShareToFacebook called alone records the share but leaves the
// nodes as they are.
void SocialSubscription::shareToFacebookDialog() {
    ShareToFacebook();
    closeFbShareDialog();
}

void SocialSubscription::inviteToFacebookDialog() {
    InviteToFacebook();
    closeFbInviteDialog();
}

void SocialSubscription::ShareToFacebook() {
    // Stored before the share starts, so the prompt stays retired whatever the player does in the
    // share dialog.
    engine().prefs().setInt(keys::FacebookShared, 1);
    SocialSdk& sdk = socialSdk();
    sdk.setShareDialogMode(sharemode::Native);
    sdk.shareLink(appStoreLink, "", "", "", nullptr);
    analytics().logEvent("FacebookShare");
}

void SocialSubscription::InviteToFacebook() {
    engine().prefs().setInt(keys::FacebookInvited, 1);
    AppRequest request;
    request.message = "Try this great game!";
    // The callback captures nothing of this object, so it does not depend on the object still
    // existing when the result arrives.
    socialSdk().appRequest(request, [](const AppRequestResult& result) { log(result.rawResult); });
    analytics().logEvent("FacebookInvite");
}

void SocialSubscription::closeFbShareDialog() {
    // The stored flag is what the next awake tests; the member shareDialogClosed keeps the value
    // read earlier. Both prompts use fbDialog, so it goes off together with the prompt's own node.
    engine().prefs().setInt(keys::ShareDialogClosed, 1);
    setActive(fbDialog, false);
    setActive(fbShareDialog, false);
}

void SocialSubscription::closeFbInviteDialog() {
    engine().prefs().setInt(keys::InviteDialogClosed, 1);
    setActive(fbDialog, false);
    setActive(fbInviteDialog, false);
}

RV_REFLECT(SocialSubscription) {
    c.field("fbDialog", &SocialSubscription::fbDialog);
    c.field("fbShareDialog", &SocialSubscription::fbShareDialog);
    c.field("fbInviteDialog", &SocialSubscription::fbInviteDialog);
    c.field("playCounter", &SocialSubscription::playCounter);
    c.field("shareDialogClosed", &SocialSubscription::shareDialogClosed);
    c.field("inviteDialogClosed", &SocialSubscription::inviteDialogClosed);
    c.field("moreGamesLink", &SocialSubscription::moreGamesLink);
    c.field("facebookPageIDLink", &SocialSubscription::facebookPageIDLink);
    c.field("facebookPageLink", &SocialSubscription::facebookPageLink);
    c.field("youTubeLink", &SocialSubscription::youTubeLink);
    c.field("instagramLink", &SocialSubscription::instagramLink);
    c.field("appStoreLink", &SocialSubscription::appStoreLink);
    c.op("goToFacebookPage", &SocialSubscription::goToFacebookPage);
    c.op("goToYouTube", &SocialSubscription::goToYouTube);
    c.op("goToInstagram", &SocialSubscription::goToInstagram);
    c.op("goMoreGames", &SocialSubscription::goMoreGames);
    c.op("shareToFacebookDialog", &SocialSubscription::shareToFacebookDialog);
    c.op("inviteToFacebookDialog", &SocialSubscription::inviteToFacebookDialog);
    c.op("ShareToFacebook", &SocialSubscription::ShareToFacebook);
    c.op("InviteToFacebook", &SocialSubscription::InviteToFacebook);
    c.op("closeFbShareDialog", &SocialSubscription::closeFbShareDialog);
    c.op("closeFbInviteDialog", &SocialSubscription::closeFbInviteDialog);
}

} // namespace rv::game
