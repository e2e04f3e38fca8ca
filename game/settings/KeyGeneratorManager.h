#pragma once
// The code exchange: draws the player's own code once per installation, and unlocks the bonus
// car when three different codes of the table are entered, none of them the player's own.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiText.h"

#include <string>

namespace rv::game {

// The Croatian names (Generiraj, Unos, generirajJednom, unos1..3, ...) are the ones scene files,
// bindings and the stored key use: keep them.
class KeyGeneratorManager : public rv::Behaviour {
public:
    rv::Ref<rv::UiText> textGumba;
    rv::Ref<rv::SceneNode> bonusUnlockedDialog;
    rv::Ref<rv::UiText> textTest;
    rv::Ref<rv::UiImage> generiraniKey;
    rv::Ref<rv::UiText> generiraniKeyText;
    // The code table, the same in every copy of the game (values in KeyTable.h).
    std::string key1, key2, key3, key4, key5, key6, key7, key8, key9, key10, key11, key12, key13, key14, key15,
        key16, key17, key18, key19, key20, key21, key22, key23, key24, key25;
    int randomBroj = 0;
    int generirajJednom = 0;
    std::string vecGeneriraniKey;
    rv::Ref<rv::UiInputField> input1;
    rv::Ref<rv::UiInputField> input2;
    rv::Ref<rv::UiInputField> input3;
    std::string unos1, unos2, unos3;
    bool zaUnos1 = false, zaUnos2 = false, zaUnos3 = false;

    KeyGeneratorManager();
    void awake() override;

    void Generiraj();
    void Unos();

    /// Code number `n` (1 to 25) of the table; "" outside it.
    const std::string& keyNumber(int n) const;
    bool isTableKey(const std::string& text) const;
};

} // namespace rv::game
