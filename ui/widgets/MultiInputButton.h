// The multi-input button (type "buttonmultipleinputs"): an effect button that also answers
// Circle, Square, Triangle and Cross, by their current ids, with the select sound and its click.
#pragma once

#include "ui/widgets/ZUvoEffect.h"

class MultiInputButton : public EffectButton {
public:
    explicit MultiInputButton(UIManager* owner) : EffectButton(owner) {}
    ~MultiInputButton() override = default;

    // Without a click the four buttons sound and go on to the effect button (which answers Accept).
    bool handleButton(int player, int button) override;
};
