/*
 * Hands the player one code from a table of 25 and unlocks the fifth vehicle when three other
 * table codes are typed in. Generiraj draws the code and stores it in the preferences, where awake
 * finds it at the next load and Unos reads it to refuse the player's own code. The unlock is
 * written to the preferences and, when a garage exists, to the live VehicleSelection as well.
 */
#include "game/settings/KeyGeneratorManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"
#include "game/menus/VehicleSelection.h"
#include "game/platform/PrefKeys.h"
#include "game/settings/KeyTable.h"
#include "game/settings/SettingsTexts.h"

namespace rv::game {

namespace {
using Keys = std::string KeyGeneratorManager::*;
// The order matters: entry i is key i + 1, and the constructor fills it from kBonusKeys[i]. A new
// key needs an entry here, the new array size, the limit in keyNumber and a reflected field.
constexpr std::array<Keys, 25> kKeyFields{
    &KeyGeneratorManager::key1,  &KeyGeneratorManager::key2,  &KeyGeneratorManager::key3,  &KeyGeneratorManager::key4,
    &KeyGeneratorManager::key5,  &KeyGeneratorManager::key6,  &KeyGeneratorManager::key7,  &KeyGeneratorManager::key8,
    &KeyGeneratorManager::key9,  &KeyGeneratorManager::key10, &KeyGeneratorManager::key11, &KeyGeneratorManager::key12,
    &KeyGeneratorManager::key13, &KeyGeneratorManager::key14, &KeyGeneratorManager::key15, &KeyGeneratorManager::key16,
    &KeyGeneratorManager::key17, &KeyGeneratorManager::key18, &KeyGeneratorManager::key19, &KeyGeneratorManager::key20,
    &KeyGeneratorManager::key21, &KeyGeneratorManager::key22, &KeyGeneratorManager::key23, &KeyGeneratorManager::key24,
    &KeyGeneratorManager::key25};

// An unset input reads as empty text, which Unos treats as a key not filled in.
std::string fieldText(const Ref<UiInputField>& field) {
    UiInputField* f = field.get();
    return f ? f->text : std::string();
}

void setLabel(const Ref<UiText>& label, const std::string& text) {
    if (UiText* t = label.get()) t->text = text;
}
} // namespace

KeyGeneratorManager::KeyGeneratorManager() {
    for (std::size_t i = 0; i < kKeyFields.size(); ++i) this->*kKeyFields[i] = settings::kBonusKeys[i];
}

const std::string& KeyGeneratorManager::keyNumber(int n) const {
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::string none;
    if (n < 1 || n > 25) return none;
    return this->*kKeyFields[static_cast<std::size_t>(n - 1)];
}

// Compares with the current fields, not with kBonusKeys, so a key field changed after construction
// counts with its new value.
bool KeyGeneratorManager::isTableKey(const std::string& text) const {
    for (Keys k : kKeyFields)
        if (this->*k == text) return true;
    return false;
}

void KeyGeneratorManager::awake() {
    vecGeneriraniKey = engine().prefs().getString(keys::generiraniKey, "");
    if (vecGeneriraniKey.empty()) return;  // the button and the panel keep their scene state
    // Marks the code as already drawn, so a press of the button in a later session keeps the
    // stored one.
    generirajJednom = 1;
    setLabel(textGumba, vecGeneriraniKey);
    if (UiImage* panel = generiraniKey.get()) panel->node().setActive(true);
    setLabel(generiraniKeyText, vecGeneriraniKey);
}

void KeyGeneratorManager::Generiraj() {
    // Only a count of 0 gets past; the first press raises it to 1, and awake does the same for a
    // stored code.
    if (generirajJednom++ != 0) return;  // one code per installation
    randomBroj = engine().device().randomRange(1, 26);
    // Keys are numbered from 1, so a draw of 5 reads entry 4 of the table.
    const std::string& code = keyNumber(randomBroj);
    setLabel(textGumba, code);
    engine().prefs().setString(keys::generiraniKey, code);
}

void KeyGeneratorManager::Unos() {
    // Read afresh because Generiraj stores the code only in the preferences and leaves
    // vecGeneriraniKey as it was.
    vecGeneriraniKey = engine().prefs().getString(keys::generiraniKey, "");
    unos1 = fieldText(input1);
    unos2 = fieldText(input2);
    unos3 = fieldText(input3);
    // Clears the results of an earlier try; the refusals below never set the flags, so they cannot
    // reach the unlock.
    zaUnos1 = zaUnos2 = zaUnos3 = false;

    // Empty inputs are sorted out first. After that, an empty vecGeneriraniKey, meaning no code
    // drawn yet, can match none of them in the next test.
    if (unos1.empty() || unos2.empty() || unos3.empty()) {
        setLabel(textTest, settings::NeedAllKeys);
    } else if (unos1 == vecGeneriraniKey || unos2 == vecGeneriraniKey || unos3 == vecGeneriraniKey) {
        setLabel(textTest, settings::OwnKeyUsed);
    } else if (unos1 == unos2 || unos1 == unos3 || unos2 == unos3) {
        setLabel(textTest, settings::SameKeyTwice);
    } else {
        // Each text is paired with its own flag. With two table keys and one unknown, two flags
        // become true, the label says the keys are invalid, and nothing is unlocked.
        for (auto [text, flag] : {std::pair{&unos1, &zaUnos1}, {&unos2, &zaUnos2}, {&unos3, &zaUnos3}}) {
            if (isTableKey(*text))
                *flag = true;
            else
                setLabel(textTest, settings::InvalidKeys);
        }
    }

    // Reached with all three true only for three different table keys, none of them the player's
    // own.
    if (zaUnos1 && zaUnos2 && zaUnos3) {
        setLabel(textTest, settings::BonusUnlocked);
        engine().prefs().setInt(keys::Vehicle5Unlocked, 1);
        // The garage may be absent; the preference above holds the unlock in any case. With a
        // garage, its copy is updated before showVehicle runs.
        if (VehicleSelection* garage = VehicleSelection::instance.get()) garage->vehicle5Unlocked = 1;
        if (SceneNode* dialog = bonusUnlockedDialog.get()) dialog->setActive(true);
        if (VehicleSelection* garage = VehicleSelection::instance.get()) garage->showVehicle();
    }
}

// The names are plain strings, so renaming a member leaves its registered name unchanged.
RV_REFLECT(KeyGeneratorManager) {
    c.field("textGumba", &KeyGeneratorManager::textGumba);
    c.field("bonusUnlockedDialog", &KeyGeneratorManager::bonusUnlockedDialog);
    c.field("textTest", &KeyGeneratorManager::textTest);
    c.field("generiraniKey", &KeyGeneratorManager::generiraniKey);
    c.field("generiraniKeyText", &KeyGeneratorManager::generiraniKeyText);
    c.field("key1", &KeyGeneratorManager::key1);
    c.field("key2", &KeyGeneratorManager::key2);
    c.field("key3", &KeyGeneratorManager::key3);
    c.field("key4", &KeyGeneratorManager::key4);
    c.field("key5", &KeyGeneratorManager::key5);
    c.field("key6", &KeyGeneratorManager::key6);
    c.field("key7", &KeyGeneratorManager::key7);
    c.field("key8", &KeyGeneratorManager::key8);
    c.field("key9", &KeyGeneratorManager::key9);
    c.field("key10", &KeyGeneratorManager::key10);
    c.field("key11", &KeyGeneratorManager::key11);
    c.field("key12", &KeyGeneratorManager::key12);
    c.field("key13", &KeyGeneratorManager::key13);
    c.field("key14", &KeyGeneratorManager::key14);
    c.field("key15", &KeyGeneratorManager::key15);
    c.field("key16", &KeyGeneratorManager::key16);
    c.field("key17", &KeyGeneratorManager::key17);
    c.field("key18", &KeyGeneratorManager::key18);
    c.field("key19", &KeyGeneratorManager::key19);
    c.field("key20", &KeyGeneratorManager::key20);
    c.field("key21", &KeyGeneratorManager::key21);
    c.field("key22", &KeyGeneratorManager::key22);
    c.field("key23", &KeyGeneratorManager::key23);
    c.field("key24", &KeyGeneratorManager::key24);
    c.field("key25", &KeyGeneratorManager::key25);
    c.field("randomBroj", &KeyGeneratorManager::randomBroj);
    c.field("generirajJednom", &KeyGeneratorManager::generirajJednom);
    c.field("vecGeneriraniKey", &KeyGeneratorManager::vecGeneriraniKey);
    c.field("input1", &KeyGeneratorManager::input1);
    c.field("input2", &KeyGeneratorManager::input2);
    c.field("input3", &KeyGeneratorManager::input3);
    c.field("unos1", &KeyGeneratorManager::unos1);
    c.field("unos2", &KeyGeneratorManager::unos2);
    c.field("unos3", &KeyGeneratorManager::unos3);
    c.field("zaUnos1", &KeyGeneratorManager::zaUnos1);
    c.field("zaUnos2", &KeyGeneratorManager::zaUnos2);
    c.field("zaUnos3", &KeyGeneratorManager::zaUnos3);
    c.op("Generiraj", &KeyGeneratorManager::Generiraj);
    c.op("Unos", &KeyGeneratorManager::Unos);
}

} // namespace rv::game
