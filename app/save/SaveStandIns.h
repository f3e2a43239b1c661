// STAND-INS for what the saved profile and the options ask of subsystems not built yet: the input
// manager's key table and mouse scale, and the things a language switch refreshes (the front end's backdrops,
// the style meter's settings and two localised pictures). Each keeps its owner's interface and the
// simplest behaviour that owner gives; the owners' own work replaces this pair.
#pragma once

#include "core/Types.h"

// The input manager's key-mapping table: 13 game actions, each with a key and an alternate key
// (DirectInput key codes, 0 none), and the mouse scale the mouse-sensitivity option sets.
struct KeyBindingStub {
    const char* name; // "MOVE_UP" and the rest
    u32 key;
    u32 alternateKey;
};

class KeyMapperStub {
public:
    static constexpr int kActions = 13;

    static KeyMapperStub& instance();

    void resetBindings();                    // the default table
    s32 findAction(const char* name) const;  // exact name; -1 when none
    static const char* keyName(u32 keyCode); // "" for a code without a name

    KeyBindingStub bindings[kActions];
    f32 mouseScale = 85.0f;

private:
    KeyMapperStub() { resetBindings(); }
};

// What a language switch refreshes beyond the script texts.
namespace languageStub {
void refreshFrontEndBackdrops();
void reloadStyleMeterConfig();
// The two pictures the loading screen and the quest notice show, found again by name ('surf').
extern void* loadingScrollImage;
extern void* questCompleteImage;
} // namespace languageStub
