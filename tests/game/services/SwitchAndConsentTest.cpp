/*
 * Tests two downloads that steer the game at launch: the ad switch numbers and the consent
 * question. Parser tests cover the raw text alone, then component tests send canned answers
 * through the fake transport and check what is stored and switched on. In both cases a failed
 * request has its own outcome, so the tables keep "no answer" apart from "an answer that cannot be
 * read". Addresses and preferences are set before the node is activated.
 */
#include "ServicesFixture.h"

#include "engine/device/Device.h"
#include "game/services/AdSelector.h"
#include "game/services/AdSwitch.h"
#include "game/services/ConsentAnswer.h"
#include "game/services/ConsentGate.h"
#include "game/services/SwitchBody.h"

#include <optional>

namespace rv::game::test {
namespace {

TEST(SwitchBody, WholeDecimalIntegersOnly) {
    struct Row {
        const char* body;
        std::optional<int> value;
    };
    // Blanks and line breaks around the number are dropped and one sign is allowed; anything else
    // gives no value, and so do numbers just outside int. The smallest int is written as a
    // subtraction because 2147483648 does not fit in int. The last literal is split so that the
    // digit 1 is not read as part of the hex escape.
    const Row rows[] = {
        {"1", 1}, {"2\n", 2}, {"5", 5}, {" \t-7\r\n", -7}, {"+3", 3}, {"0", 0},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"1 2", std::nullopt},
        {"1.0", std::nullopt}, {"-", std::nullopt}, {"+-1", std::nullopt}, {"0x10", std::nullopt},
        {"\xef\xbb\xbf" "1", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(parseSwitchBody(row.body), row.value) << '"' << row.body << '"';
}

class SwitchTest : public ServicesTest {};

TEST_F(SwitchTest, StoresTheDownloadedNumberOrTheFallback) {
    struct Row {
        const char* name;
        std::optional<std::string> body;  // none: the request fails
        std::optional<int> adSwitch, adSelector;  // stored values; none: left as they were (-5)
    };
    // An unreadable body leaves both stored values alone, while a failed request stores fixed
    // ones: 0 for the switch, 2 for the selector. 4294967296 is 2 to the power of 32, which would
    // turn into 0 if it were cut to 32 bits.
    const Row rows[] = {
        {"one", "1", 1, 1},
        {"two with line break", "2\n", 2, 2},
        {"five", "5", 5, 5},
        {"letters", "yes", std::nullopt, std::nullopt},
        {"out of range", "4294967296", std::nullopt, std::nullopt},
        {"request error", std::nullopt, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        // No row stores -5, so finding it afterwards proves that the key was not touched.
        prefs().setInt("AdSwitch", -5);
        prefs().setInt("AdSelector", -5);
        if (row.body) {
            fake->setAnswer("https://s/switch", *row.body, 200, 1);
            fake->setAnswer("https://s/selector", *row.body, 200, 1);
        } else {
            fake->setFailure("https://s/switch", "Could not resolve host: s", 1);
            fake->setFailure("https://s/selector", "Could not resolve host: s", 1);
        }
        SceneNode* n = scene.createNode("Switches");
        // Inactive until both components have their address, so that neither starts its request
        // without one.
        n->setActive(false);
        n->addComponent<AdSwitch>()->webURL = "https://s/switch";
        n->addComponent<AdSelector>()->webURL = "https://s/selector";
        n->setActive(true);
        // Skips earlier lines, so that a message from a previous row cannot answer for this one.
        newLog();
        run(4);
        EXPECT_EQ(prefs().getInt("AdSwitch"), row.adSwitch.value_or(-5));
        EXPECT_EQ(prefs().getInt("AdSelector"), row.adSelector.value_or(-5));
        auto lines = newLog();
        // The message belongs to failed requests alone; a body that arrives but cannot be read
        // must not cause it.
        const bool noConnection = std::find(lines.begin(), lines.end(), "NEMA KONEKCIJE") != lines.end();
        EXPECT_EQ(noConnection, !row.body.has_value());
        // Removes this row's components before the next row replaces the preferences and answers.
        engine.destroyImmediate(n);
    }
}

TEST(ConsentAnswer, ReadsOnlyTheRegionMemberAsText) {
    struct Row {
        const char* text;
        std::optional<std::string> value;  // none: unparsable
    };
    // There are three outcomes. Text that is not a complete JSON object gives no value; an object
    // whose member is missing, null or itself an object gives an empty string; a string or boolean
    // gives its text with the letter case kept.
    const Row rows[] = {
        {R"({"is_request_in_eea_or_unknown":"true"})", "true"},
        {R"({"is_request_in_eea_or_unknown":true,"other":[1,2]})", "true"},
        {R"({"is_request_in_eea_or_unknown":false})", "false"},
        {R"({"is_request_in_eea_or_unknown":"TRUE"})", "TRUE"},
        {R"({"company":"x"})", ""},
        {R"({"is_request_in_eea_or_unknown":null})", ""},
        {R"({"is_request_in_eea_or_unknown":{"a":1}})", ""},
        {"[true]", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
        {R"({"is_request_in_eea_or_unknown":"true")", std::nullopt},
    };
    for (const Row& row : rows) {
        auto r = parseConsentAnswer(row.text);
        // Has to stop on a mismatch, because *row.value below may be read only when the row has a
        // value.
        ASSERT_EQ(r.has_value(), row.value.has_value()) << row.text;
        if (r) {
            EXPECT_EQ(r->is_request_in_eea_or_unknown, *row.value) << row.text;
        }
    }
    EXPECT_FALSE(parseConsentAnswer(std::string(kMaxConsentAnswerBytes + 1, ' ')));
}

class ConsentTest : public ServicesTest {
protected:
    // The gate and the five nodes it switches, kept together so that a test can ask which are on.
    struct Rig {
        ConsentGate* gate;
        SceneNode *dialog, *analytics, *social, *ads, *loader;
    };
    Rig make() {
        Rig r{};
        r.dialog = scene.createNode("Dialog");
        r.analytics = scene.createNode("Analytics");
        r.social = scene.createNode("Social");
        r.ads = scene.createNode("Ads");
        r.loader = scene.createNode("Loader");
        // They start switched off, so any node found on later was switched on by the gate.
        for (SceneNode* n : {r.dialog, r.analytics, r.social, r.ads, r.loader}) n->setActive(false);
        SceneNode* g = scene.createNode("Gate");
        g->setActive(false);
        r.gate = g->addComponent<ConsentGate>();
        // Replaces the built-in address with the one the canned answers are registered under.
        r.gate->jsonLink = "https://consent/getconfig/pubvendors";
        r.gate->dialogPanel = r.dialog;
        r.gate->gav4 = r.analytics;
        r.gate->facebookactivator = r.social;
        r.gate->admanager = r.ads;
        r.gate->mainmenuloader = r.loader;
        g->setActive(true);
        return r;
    }
    // True when the four services are all on; the dialog is left out, as it can be on at the same
    // time.
    static bool servicesOn(const Rig& r) {
        return r.analytics->activeSelf() && r.social->activeSelf() && r.ads->activeSelf() && r.loader->activeSelf();
    }
};

TEST_F(ConsentTest, PathsToSettledConsent) {
    struct Row {
        const char* name;
        int stored;                       // "Consent" at launch
        std::optional<std::string> body;  // none: request error
        bool dialog;                      // dialog on after the answer
        bool services;                    // services switched on without agreeing
        int consentAfter;
        bool requested;
    };
    // A stored consent skips the request and starts the services. "true" shows the dialog and
    // waits. Any other readable answer, even one without the member, stores 2 and starts the
    // services with the dialog still up. An unreadable or failed answer waits like "true", with
    // Consent left at 0.
    const Row rows[] = {
        {"stored 1", 1, "", false, true, 1, false},
        {"stored 2", 2, "", false, true, 2, false},
        {"answer true", 0, R"({"is_request_in_eea_or_unknown":"true"})", true, false, 0, true},
        {"answer false", 0, R"({"is_request_in_eea_or_unknown":"false"})", true, true, 2, true},
        {"missing member", 0, R"({"x":1})", true, true, 2, true},
        {"unparsable", 0, "<html>", true, false, 0, true},
        {"request error", 0, std::nullopt, true, false, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        // A 0 is not written, so those rows run as a first launch with no key.
        if (row.stored) prefs().setInt("Consent", row.stored);
        if (row.body) fake->setAnswer("https://consent/getconfig/pubvendors", *row.body, 200, 2);
        else fake->setFailure("https://consent/getconfig/pubvendors", "Couldn't connect to server", 2);
        // Forgets the requests of earlier rows, so that the check below counts this launch only.
        fake->takeRequested();
        Rig r = make();
        run(5);
        EXPECT_EQ(!fake->takeRequested().empty(), row.requested);
        EXPECT_EQ(r.dialog->activeSelf(), row.dialog);
        EXPECT_EQ(servicesOn(r), row.services);
        EXPECT_EQ(prefs().getInt("Consent"), row.consentAfter);
        // The date belongs to the agree button: it stays unwritten even where the gate has stored
        // 2 by itself.
        EXPECT_FALSE(prefs().findString("DateAndTime").has_value());
        if (!row.services) {
            // Fixes the clock before the press so that the stored text is known; single digits are
            // padded, 3 becoming "03".
            static_cast<SimDevice&>(engine.device()).setNow({2026, 3, 4, 5, 6, 7});
            r.gate->agreeButton();
            EXPECT_EQ(prefs().getInt("Consent"), 1);
            EXPECT_EQ(prefs().getString("DateAndTime"), "2026-03-04 05:06:07");
            EXPECT_FALSE(r.dialog->activeSelf());
            EXPECT_TRUE(servicesOn(r));
        }
        clearScene();
    }
}

TEST_F(ConsentTest, ResetsThePerLaunchKeys) {
    struct Row {
        int watched, watchedAfter;
    };
    // A stored 2 drops to 1 at launch while 0 and 1 stay. The next run thus starts at the second
    // reward tier again, but the first, once paid, does not come back.
    for (Row row : {Row{0, 0}, Row{1, 1}, Row{2, 1}}) {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        // With consent already stored no request is made, so the reset has to happen on this path
        // too.
        prefs().setInt("Consent", 1);
        prefs().setInt("RewardAdWatched", row.watched);
        for (const char* k : {"ShareDialogClosed", "InviteDialogClosed", "RateDialog"}) prefs().setInt(k, 1);
        make();
        EXPECT_EQ(prefs().getInt("RewardAdWatched"), row.watchedAfter);
        // findInt tells a stored 0 from a missing key, so this checks that the keys are written as
        // 0 and not removed.
        for (const char* k : {"ShareDialogClosed", "InviteDialogClosed", "RateDialog"})
            EXPECT_EQ(prefs().findInt(k), 0) << k;
    }
}

TEST_F(ConsentTest, PolicyAndTermsOpenOverHttps) {
    prefs().setInt("Consent", 1);
    Rig r = make();
    r.gate->openPolicy();
    r.gate->openTOS();
    auto opened = static_cast<SimDevice&>(engine.device()).takeOpened();
    ASSERT_EQ(opened.size(), 2u);
    // Only the scheme and the ending of the path are checked, which leaves the host free to
    // change.
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
    EXPECT_TRUE(opened[0].ends_with("/legal/privacypolicy.html"));
    EXPECT_TRUE(opened[1].ends_with("/legal/tos.html"));
    // A gate built outside any scene still has its default address, the one that make() replaces.
    EXPECT_TRUE(ConsentGate().jsonLink.ends_with("/getconfig/pubvendors"));
}

} // namespace
} // namespace rv::game::test
