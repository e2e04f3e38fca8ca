// The code exchange: the table, drawing one code, and the order of the confirm checks.
#include "SettingsFixture.h"

#include "engine/ui/UiInputField.h"
#include "game/menus/VehicleSelection.h"
#include "game/platform/PrefKeys.h"
#include "game/settings/KeyGeneratorManager.h"
#include "game/settings/KeyTable.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace rv;
using namespace rv::game;

// Exercises drawing a bonus code and confirming three typed ones. The create method builds the
// widgets, input fields and garage, wires the manager and wakes it; a test then calls Generiraj,
// or type followed by Unos, and compares the widgets with the preferences. The widget pointers
// refer to the scene built last, so after a second create they no longer show what the first
// manager did. A drawn code passes between managers only through the store.
class KeyGeneratorTest : public test::SettingsFixture {
public:
    KeyGeneratorManager& create() {
        Scene& s = newScene("Codes" + std::to_string(++creations));
        button = s.createNode("Generate")->addComponent<UiText>();
        button->text = "GENERATE";
        panel = s.createNode("Panel")->addComponent<UiImage>();
        // Hidden at the start, so a visible panel later proves that the manager turned it on.
        panel->node().setActive(false);
        panelText = panel->node().createChild("Code")->addComponent<UiText>();
        message = s.createNode("Message")->addComponent<UiText>();
        dialog = s.createNode("Unlocked");
        dialog->setActive(false);
        // The loop variable is a reference to the pointer, so the assignment fills the member
        // array; with a copy the fields would stay null.
        for (auto*& f : fields) f = s.createNode("Input")->addComponent<UiInputField>();
        // The garage is not handed to the manager, yet the confirm tests expect its unlock flag to
        // change, so it has to be in the scene before Unos runs.
        garage = s.createNode("Garage")->addComponent<VehicleSelection>();
        SceneNode* holder = s.createNode("Manager");
        // Kept inactive while the references are filled in, so that the manager wakes with them in
        // place.
        holder->setActive(false);
        auto* k = holder->addComponent<KeyGeneratorManager>();
        k->textGumba = button;
        k->generiraniKey = panel;
        k->generiraniKeyText = panelText;
        k->textTest = message;
        k->bonusUnlockedDialog = dialog;
        k->input1 = fields[0], k->input2 = fields[1], k->input3 = fields[2];
        holder->setActive(true);
        return *k;
    }
    // Needs a create first, as the field pointers are null until then.
    void type(const std::string& a, const std::string& b, const std::string& c) {
        fields[0]->typeText(a), fields[1]->typeText(b), fields[2]->typeText(c);
    }
    int creations = 0;
    UiText *button = nullptr, *panelText = nullptr, *message = nullptr;
    UiImage* panel = nullptr;
    SceneNode* dialog = nullptr;
    UiInputField* fields[3] = {};
    VehicleSelection* garage = nullptr;
};

TEST_F(KeyGeneratorTest, TableHas25DistinctSixLetterCodes) {
    KeyGeneratorManager& k = create();
    std::set<std::string> seen;
    for (int n = 1; n <= 25; ++n) {
        const std::string& code = k.keyNumber(n);
        // Code numbers start at 1 and table indices at 0: number 1 is entry 0 and number 25 is
        // entry 24.
        EXPECT_EQ(code, settings::kBonusKeys[static_cast<std::size_t>(n - 1)]);
        ASSERT_EQ(code.size(), 6u) << n;
        for (char ch : code) EXPECT_TRUE(ch >= 'A' && ch <= 'Z') << code;
        // A set drops repeats, so six different letters leave six entries, while a code like
        // ABCDEA would leave five.
        EXPECT_EQ(std::set<char>(code.begin(), code.end()).size(), 6u) << code << " repeats a letter";
        seen.insert(code);
    }
    EXPECT_EQ(seen.size(), 25u);
    // Numbers just outside 1 to 25 give an empty string instead of reading beyond the table.
    EXPECT_EQ(k.keyNumber(0), "");
    EXPECT_EQ(k.keyNumber(26), "");
}

// A device that records the ranges asked for and answers with a set number.
class RangeRecordingDevice : public SimDevice {
public:
    using SimDevice::randomRange;
    // The answer is returned without being held to the range, so a test has to set one that fits.
    int randomRange(int minInclusive, int maxExclusive) override {
        asked.emplace_back(minInclusive, maxExclusive);
        return answer;
    }
    std::vector<std::pair<int, int>> asked;
    int answer = 1;
};

TEST_F(KeyGeneratorTest, TheCodeIsDrawnFromAll25) {
    auto owned = std::make_unique<RangeRecordingDevice>();
    // The plain pointer is taken before the move, because owned is null afterwards and the engine
    // holds the device.
    RangeRecordingDevice* device = owned.get();
    engine.setDevice(std::move(owned));
    const struct {
        int answer;
        int code;  // index into the table
    } rows[] = {{1, 0}, {13, 12}, {25, 24}};
    for (const auto& row : rows) {
        SCOPED_TRACE("drawn " + std::to_string(row.answer));
        // A stored code is kept for good, so without a new store the second row would still find
        // the code of the first.
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        // Cleared before create, so a draw made while waking would be counted as well.
        device->asked.clear();
        device->answer = row.answer;
        KeyGeneratorManager& k = create();
        k.Generiraj();
        // Comparing the whole list also proves that there was exactly one draw.
        EXPECT_EQ(device->asked, (std::vector<std::pair<int, int>>{{1, 26}})) << "1 to 25, the upper end exclusive";
        // A drawn 13 is code number 13, which is table entry 12.
        EXPECT_EQ(prefs().getString(keys::generiraniKey), settings::kBonusKeys[static_cast<std::size_t>(row.code)]);
    }
}

TEST_F(KeyGeneratorTest, OneCodePerInstallationShownFromTheNextCreation) {
    KeyGeneratorManager& k = create();
    k.Generiraj();
    std::string drawn = prefs().getString(keys::generiraniKey);
    // randomBroj keeps the number drawn, so looking it up again has to give the stored code.
    EXPECT_EQ(k.keyNumber(k.randomBroj), drawn);
    EXPECT_EQ(button->text, drawn);
    EXPECT_FALSE(panel->node().activeSelf()) << "the panel waits for the next creation";
    k.Generiraj();
    // The second press still counts, but it leaves the stored code alone.
    EXPECT_EQ(k.generirajJednom, 2);
    EXPECT_EQ(prefs().getString(keys::generiraniKey), drawn);

    KeyGeneratorManager& later = create();
    // With a code in the store the counter is already 1 before a press, and the press below keeps
    // the old code.
    EXPECT_EQ(later.generirajJednom, 1);
    EXPECT_EQ(button->text, drawn);
    EXPECT_TRUE(panel->node().activeSelf());
    EXPECT_EQ(panelText->text, drawn);
    later.Generiraj();
    EXPECT_EQ(prefs().getString(keys::generiraniKey), drawn);
}

TEST_F(KeyGeneratorTest, ConfirmChecksInOrder) {
    using settings::kBonusKeys;
    // The own code is a fourth table entry, so it never equals a, b or c by accident and a row
    // fails only the checks it is meant to.
    const std::string a = kBonusKeys[0], b = kBonusKeys[1], c = kBonusKeys[2], own = kBonusKeys[3];
    // A row that breaks two rules shows which check comes first: own, b, b holds both the own code
    // and a duplicate, and the message about the own code wins.
    struct Row {
        const char* what;
        std::string own, in1, in2, in3, message;
        bool unlocks;
    } rows[] = {
        {"one empty field beats valid codes", own, a, "", c, "YOU NEED TO ENTER ALL THREE KEYS!", false},
        {"own code before duplicates", own, own, b, b, "YOU CAN'T USE YOUR GENERATED KEY!", false},
        {"own code among three valid ones", own, a, b, own, "YOU CAN'T USE YOUR GENERATED KEY!", false},
        {"same code in fields 1 and 2", own, a, a, c, "YOU CAN'T USE SAME KEY FOR TWO OR MORE INPUT FIELDS!", false},
        {"same code in fields 1 and 3", own, a, b, a, "YOU CAN'T USE SAME KEY FOR TWO OR MORE INPUT FIELDS!", false},
        {"same code in fields 2 and 3", own, a, b, b, "YOU CAN'T USE SAME KEY FOR TWO OR MORE INPUT FIELDS!", false},
        {"the same code in all three", own, c, c, c, "YOU CAN'T USE SAME KEY FOR TWO OR MORE INPUT FIELDS!", false},
        {"lower case is not a code", own, a, b, "qzrtvm", "ONE OR MORE KEYS ARE INVALID!", false},
        {"blank around a code counts", own, a, " " + b, c, "ONE OR MORE KEYS ARE INVALID!", false},
        {"three distinct codes", own, a, b, c, "BONUS TRUCK IS UNLOCKED!", true},
        {"no own code drawn", "", a, b, c, "BONUS TRUCK IS UNLOCKED!", true},
    };
    for (auto& r : rows) {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        // The last row leaves the key unset, as on an installation that has drawn nothing, and the
        // check against the own code must then not block the unlock.
        if (!r.own.empty()) prefs().setString(keys::generiraniKey, r.own);
        KeyGeneratorManager& k = create();
        type(r.in1, r.in2, r.in3);
        k.Unos();
        EXPECT_EQ(message->text, r.message) << r.what;
        EXPECT_EQ(prefs().getInt(keys::Vehicle5Unlocked), r.unlocks ? 1 : 0) << r.what;
        // The garage holds its own copy of the flag, so storing the unlock is not enough; both
        // have to change in the same call.
        EXPECT_EQ(garage->vehicle5Unlocked, r.unlocks ? 1 : 0) << r.what;
        EXPECT_EQ(dialog->activeSelf(), r.unlocks) << r.what;
    }
}

TEST_F(KeyGeneratorTest, UnlockShowsTheBonusCarAsOwnedAtOnce) {
    KeyGeneratorManager& k = create();
    garage->counter = 5;
    // Checked first, so that ownership further down can only come from the confirm.
    EXPECT_FALSE(garage->ownedAt(5));
    type(settings::kBonusKeys[5], settings::kBonusKeys[6], settings::kBonusKeys[7]);
    k.Unos();
    EXPECT_TRUE(garage->ownedAt(5));
    // Closed by hand, so only the second Unos can bring it back. The fields still hold their
    // codes, so nothing is typed again.
    dialog->setActive(false);
    k.Unos();
    EXPECT_TRUE(dialog->activeSelf()) << "a later valid confirm shows the dialog again";
    EXPECT_EQ(prefs().getInt(keys::Vehicle5Unlocked), 1);
}

} // namespace
