/*
 * Widens the set of buttons that fire an effect button's click; other buttons go straight to the
 * base class.
 */
#include "ui/widgets/MultiInputButton.h"

#include "ui/widgets/UIManager.h"

namespace {

constexpr UIButtonName kExtraButtons[] = {UIB_CIRCLE, UIB_SQUARE, UIB_TRIANGLE, UIB_CROSS};

bool isExtraButton(int button)
{
    for (UIButtonName name : kExtraButtons) {
        // The id is looked up at each press, so a remapped button is recognised at once.
        if (button == uiButtonId(name))
            return true;
    }
    return false;
}

} // namespace

bool MultiInputButton::handleButton(int player, int button)
{
    if (!isExtraButton(button))
        return EffectButton::handleButton(player, button);
    playInterfaceSound("interface/sounds/ui_select");
    if (click.empty())
        return EffectButton::handleButton(player, button);
    fireCallback(click, params, LuaRef::readingStack());
    return true;
}
