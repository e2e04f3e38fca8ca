/*
 * Checks the rating dialog and the Facebook and maker-link features against preferences held in
 * memory, a simulated device that records opened links, and a local social service that records
 * its calls. Preferences are set first, then make() builds the scene and activates the component,
 * which decides at that moment what to show. A second make() over the same preferences plays a
 * return to the scene in the same run. Tests then press the buttons by calling their methods and
 * compare the visible page, the stored flags, the reported events and the opened links.
 */
#include "ServicesFixture.h"

#include "engine/device/Device.h"
#include "engine/ui/UiImage.h"
#include "game/platform/LocalSocial.h"
#include "game/services/Analytics.h"
#include "game/services/FBActivator.h"
#include "game/services/RateDialog.h"
#include "game/services/SocialSubscription.h"

namespace rv::game::test {
namespace {

using Strings = std::vector<std::string>;

class RateDialogTest : public ServicesTest {
protected:
    // Builds the dialog with every page hidden and activates the component last, once its fields
    // are filled. The node pointers belong to the latest call.
    RateDialog* make() {
        clearScene();
        prompt = scene.createNode("Prompt");
        prompt->setActive(false);
        yesNo = prompt->createChild("YesNo");
        yesNo->setActive(false);
        mainPage = prompt->createChild("Main");
        mainPage->setActive(false);
        SceneNode* n = scene.createNode("Rate");
        n->setActive(false);
        auto* r = n->addComponent<RateDialog>();
        r->rateDialog = prompt;
        r->yesNoDialog = yesNo;
        r->mainDialog = mainPage;
        // Hearts are numbered 0 to 4, the index that selectedHearth takes.
        for (int i = 0; i < 5; ++i) {
            SceneNode* h = yesNo->createChild("Heart" + std::to_string(i));
            h->addComponent<UiImage>();
            r->heart.push_back(h);
        }
        n->setActive(true);
        return r;
    }
    // A heart counts as red when its green channel is 0; otherwise it is written as white.
    std::string hearts(RateDialog* r) {
        std::string out;
        for (auto& h : r->heart) out += h->getComponent<UiImage>()->color.g == 0 ? 'R' : 'w';
        return out;
    }
    /// "P" prompt shown, then "Y" or "M" for the page shown.
    std::string shown() {
        if (!prompt->activeSelf()) return "-";
        return std::string("P") + (yesNo->activeSelf() ? "Y" : "") + (mainPage->activeSelf() ? "M" : "");
    }
    SceneNode *prompt = nullptr, *yesNo = nullptr, *mainPage = nullptr;
};

TEST_F(RateDialogTest, ShownOncePerRunAfterTheFirstLevelStart) {
    struct Row {
        int playCounter, rateDialog, hide, yes;
        const char* shown;
    };
    // Before the first level start nothing shows. After it the yes/no page opens, or the main page
    // if Yes was chosen earlier. Either RateDialog or RateDialogHide at 1 keeps the prompt away,
    // even with a play counter of 3.
    const Row rows[] = {
        {0, 0, 0, 0, "-"}, {1, 0, 0, 0, "PY"}, {1, 0, 0, 1, "PM"}, {3, 1, 0, 0, "-"}, {3, 0, 1, 0, "-"},
    };
    for (const Row& row : rows) {
        // Showing the prompt stores RateDialog = 1, which would silence every later row if the
        // store were kept.
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        prefs().setInt("PlayCounter", row.playCounter);
        prefs().setInt("RateDialog", row.rateDialog);
        prefs().setInt("RateDialogHide", row.hide);
        prefs().setInt("odabranYes", row.yes);
        make();
        EXPECT_EQ(shown(), row.shown) << row.playCounter << row.rateDialog << row.hide << row.yes;
        if (std::string(row.shown) != "-") {
            EXPECT_EQ(prefs().getInt("RateDialog"), 1);
            // Same preferences, new scene: the flag just stored must hold the prompt back.
            make();
            EXPECT_EQ(shown(), "-") << "not again in the same run";
        }
    }
}

TEST_F(RateDialogTest, HeartsAndAnswers) {
    struct Row {
        int heart;  // -1: none pressed
        const char* then;
        const char* shown;
        int hide, yes;
        Strings events;
        int opened;
    };
    // Yes with no heart pressed does nothing and the page stays. With hearts, index 3 is the
    // border: Yes after 2 is treated as No, while after 3 it opens the main page. No wins even
    // with all five hearts. On the main page, Rate and Never set RateDialogHide, and Later leaves
    // it at 0.
    const Row rows[] = {
        {-1, "Yes", "PY", 0, 0, {}, 0},
        {2, "Yes", "-", 1, 0, {"RateNo"}, 0},
        {3, "Yes", "PM", 0, 1, {"RateYes"}, 0},
        {4, "No", "-", 1, 0, {"RateNo"}, 0},
        {3, "YesRate", "-", 1, 1, {"RateYes", "RateRate"}, 1},
        {3, "YesLater", "-", 0, 1, {"RateYes", "RateLater"}, 0},
        {3, "YesNever", "-", 1, 1, {"RateYes", "RateNever"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.heart) + row.then);
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        prefs().setInt("PlayCounter", 1);
        RateDialog* r = make();
        // Drops events from building the scene, so only those of the buttons are compared.
        takeEvents();
        if (row.heart >= 0) r->selectedHearth(row.heart);
        const std::string then = row.then;
        // The longer names also begin with Yes, so the Yes button is pressed first and opens the
        // main page for the second button below.
        if (then.starts_with("Yes")) r->YesButton();
        else r->NoButton();
        if (then == "YesRate") r->RateButton();
        if (then == "YesLater") r->LaterButton();
        if (then == "YesNever") r->NeverButton();
        EXPECT_EQ(shown(), row.shown);
        EXPECT_EQ(prefs().getInt("RateDialogHide"), row.hide);
        EXPECT_EQ(prefs().getInt("odabranYes"), row.yes);
        EXPECT_EQ(takeEvents(), row.events);
        auto opened = static_cast<SimDevice&>(engine.device()).takeOpened();
        // Stops the test on a mismatch, so the first link is read only when there is one.
        ASSERT_EQ(static_cast<int>(opened.size()), row.opened);
        if (row.opened) {
            EXPECT_EQ(opened[0], "market://details?id=com.pelmint.roadvane3d");
        }
    }
}

// A press colours every heart up to its index and whitens the rest: 3 gives four red hearts, then
// 1 leaves two. The value kept is the index, not the number of red hearts.
TEST_F(RateDialogTest, PressingALowerHeartWhitensTheOnesAbove) {
    prefs().setInt("PlayCounter", 1);
    RateDialog* r = make();
    r->selectedHearth(3);
    EXPECT_EQ(hearts(r), "RRRRw");
    r->selectedHearth(1);
    EXPECT_EQ(hearts(r), "RRwww");
    EXPECT_EQ(r->rateValue, 1);
}

class SocialTest : public ServicesTest {
protected:
    // The service is shared with the engine and registered before any component exists, so the
    // test can read the calls that components make on it.
    SocialTest() {
        social = std::make_shared<LocalSocial>();
        engine.setService<SocialSdk>(social);
    }
    // All three nodes are hidden before the component becomes active, so what is visible
    // afterwards is its choice.
    SocialSubscription* make() {
        clearScene();
        frame = scene.createNode("Frame");
        share = frame->createChild("Share");
        invite = frame->createChild("Invite");
        for (SceneNode* n : {frame, share, invite}) n->setActive(false);
        SceneNode* n = scene.createNode("Social");
        n->setActive(false);
        auto* s = n->addComponent<SocialSubscription>();
        s->fbDialog = frame;
        s->fbShareDialog = share;
        s->fbInviteDialog = invite;
        n->setActive(true);
        return s;
    }
    // A frame without a page inside reads as "frame". No test expects that, so an empty dialog
    // fails.
    std::string shown() const {
        if (!frame->activeSelf()) return "-";
        return share->activeSelf() ? "share" : invite->activeSelf() ? "invite" : "frame";
    }
    std::shared_ptr<LocalSocial> social;
    SceneNode *frame = nullptr, *share = nullptr, *invite = nullptr;
};

TEST_F(SocialTest, PromptRules) {
    struct Row {
        int playCounter, shared, invited, shareClosed, inviteClosed;
        const char* shown;
    };
    // Sharing comes first and is passed over once it is done or closed; inviting follows the same
    // rule. With sharing closed and the invitation already sent, the last row has nothing left to
    // show.
    const Row rows[] = {
        {0, 0, 0, 0, 0, "-"},      {1, 0, 0, 0, 0, "share"},  {1, 1, 0, 0, 0, "invite"}, {1, 0, 0, 1, 0, "invite"},
        {1, 1, 0, 0, 1, "-"},      {1, 1, 1, 0, 0, "-"},      {1, 0, 1, 1, 0, "-"},
    };
    for (const Row& row : rows) {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        prefs().setInt("PlayCounter", row.playCounter);
        prefs().setInt("FacebookShared", row.shared);
        prefs().setInt("FacebookInvited", row.invited);
        prefs().setInt("ShareDialogClosed", row.shareClosed);
        prefs().setInt("InviteDialogClosed", row.inviteClosed);
        make();
        EXPECT_EQ(shown(), row.shown) << row.playCounter << row.shared << row.invited << row.shareClosed
                                      << row.inviteClosed;
    }
}

TEST_F(SocialTest, ShareThenInviteInOneRun) {
    prefs().setInt("PlayCounter", 1);
    // Marks the service as already started, since no activator is present here to do it.
    social->initialized = true;
    SocialSubscription* s = make();
    ASSERT_EQ(shown(), "share");
    s->shareToFacebookDialog();
    EXPECT_EQ(shown(), "-");
    EXPECT_EQ(prefs().getInt("FacebookShared"), 1);
    // Sharing also marks its dialog as closed, and the next make() moves on to the invitation.
    EXPECT_EQ(prefs().getInt("ShareDialogClosed"), 1);
    EXPECT_EQ(social->shareDialogMode, 1);
    EXPECT_EQ(social->calls.back(), "shareLink " + s->appStoreLink);
    s = make();
    ASSERT_EQ(shown(), "invite");
    // Empties the log, so the comparison below sees only the answer to the invitation.
    newLog();
    s->inviteToFacebookDialog();
    // The answer is logged once a frame has run, not inside the call.
    run();
    EXPECT_EQ(newLog(), Strings{"{\"request\":\"1000\",\"to\":[]}"});
    EXPECT_EQ(social->calls.back(), "appRequest Try this great game!");
    EXPECT_EQ(prefs().getInt("FacebookInvited"), 1);
    make();
    EXPECT_EQ(shown(), "-");
    // Events pile up over all three scenes, so this also proves the order and that neither was
    // reported twice.
    EXPECT_EQ(takeEvents(), (Strings{"FacebookShare", "FacebookInvite"}));
}

TEST_F(SocialTest, MakerLinks) {
    SocialSubscription* s = make();
    s->goToFacebookPage();
    s->goToYouTube();
    s->goToInstagram();
    s->goMoreGames();
    auto opened = static_cast<SimDevice&>(engine.device()).takeOpened();
    ASSERT_EQ(opened.size(), 4u);
    // Only the beginning is compared: searching backwards from position 0 can match nowhere but at
    // the start.
    EXPECT_EQ(opened[0].rfind("fb://page/", 0), 0u);
    EXPECT_EQ(opened[3], "market://search?q=pub:Pelmint");
    EXPECT_EQ(takeEvents(), (Strings{"FacebookButton", "YouTubeButton", "InstagramButton", "MoreGamesButton"}));
}

TEST_F(SocialTest, MakerLinksChangedToAnotherHostOrSchemeRelativeAreNotOpened) {
    SocialSubscription* s = make();
    const struct {
        const char* link;
        bool opened;
    } rows[] = {
        {"https://www.youtube.example/pelmint/videos", true},
        {"HTTPS://WWW.YouTube.example:443/pelmint", true},
        {"//www.youtube.example/pelmint", false},
        {"https://evil.example/pelmint", false},
        {"https://www.youtube.example.evil.example/", false},
        {"https://www.youtube.example@evil.example/", false},
    };
    for (const auto& row : rows) {
        // The link is read at the press, so changing it on the live component is enough for each
        // row.
        s->youTubeLink = row.link;
        s->goToYouTube();
        EXPECT_EQ(static_cast<SimDevice&>(engine.device()).takeOpened().size(), row.opened ? 1u : 0u) << row.link;
    }
}

TEST_F(SocialTest, ActivatorInitialisesOnceAndFollowsTheHideCallback) {
    SceneNode* n = scene.createNode("FB");
    n->addComponent<FBActivator>();
    // Adding the component to an active node starts it at once, so the call is recorded before any
    // frame runs; the activation follows in the next one.
    EXPECT_EQ(social->calls, Strings{"init"});
    run();
    EXPECT_EQ(social->activations, 1);
    social->coverGame(true);
    // While the service covers the game, time stands still; uncovering it brings back normal
    // speed.
    EXPECT_EQ(engine.time.timeScale, 0.0f);
    social->coverGame(false);
    EXPECT_EQ(engine.time.timeScale, 1.0f);
    scene.createNode("FB2")->addComponent<FBActivator>();
    EXPECT_EQ(social->activations, 2);  // already initialised: activated at once
    // A failed initialisation is only logged.
    engine.setService<SocialSdk>(social = std::make_shared<LocalSocial>());
    // Set on the new service before the component is added, because initialisation begins right
    // there.
    social->failInit = true;
    scene.createNode("FB3")->addComponent<FBActivator>();
    run();
    // The new service counts from 0, so this shows that a failed start isn't followed by an
    // activation.
    EXPECT_EQ(social->activations, 0);
    EXPECT_TRUE(logged("Failed to Initialize the Facebook SDK"));
}

// Collection is switched on and the event sent as the component is added, without a frame in
// between.
TEST_F(SocialTest, AnalyticsStartUpLogsTheAppOpen) {
    scene.createNode("GA")->addComponent<Analytics>();
    EXPECT_TRUE(events->collectionEnabled);
    EXPECT_EQ(takeEvents(), Strings{"app_open"});
}

} // namespace
} // namespace rv::game::test
