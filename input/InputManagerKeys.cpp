// The input manager's key table: binding access for the options file, the default keys, and the
// capture of a new key from the options menu.
#include "input/InputManager.h"

#include "platform/input/KeyCodes.h"

#include <algorithm>

namespace {

// The bit of a key state byte that is set while that key is down; the other bits are ignored.
constexpr u8 kDown = 0x80;

} // namespace

// Searches only the first kMoveActions entries. The result points into keyBindings, so the setters
// write through it; on nullptr the getters answer 0 and the setters do nothing.
KeyBinding* InputManager::findBinding(int action)
{
    for (int i = 0; i < kMoveActions; ++i)
        if (keyBindings[i].action == action)
            return &keyBindings[i];
    return nullptr;
}

const KeyBinding* InputManager::findBinding(int action) const
{
    return const_cast<InputManager*>(this)->findBinding(action);
}

int InputManager::bindingKey(int action) const
{
    const KeyBinding* binding = findBinding(action);
    return binding ? binding->key : 0;
}

int InputManager::bindingAlternateKey(int action) const
{
    const KeyBinding* binding = findBinding(action);
    return binding ? binding->alternateKey : 0;
}

void InputManager::setBindingKey(int action, int key)
{
    if (KeyBinding* binding = findBinding(action))
        binding->key = key;
}

void InputManager::setBindingAlternateKey(int action, int key)
{
    if (KeyBinding* binding = findBinding(action))
        binding->alternateKey = key;
}

void InputManager::resetKeyMapping()
{
    std::copy(std::begin(kDefaultKeyBindings), std::end(kDefaultKeyBindings), keyBindings);
}

void InputManager::waitForKeyPress(const char* action, bool primary, const LuaRef& keyCaptured,
                                   const LuaRef& keyUnbound)
{
    onKeyCaptured = keyCaptured;
    onKeyUnbound = keyUnbound;
    const int id = findMoveAction(action);
    if (id < 0)
        return;
    for (int i = 0; i < kMoveActions; ++i) {
        if (keyBindings[i].action != id)
            continue;
        captureTarget = i;
        capturePrimary = primary;
        captureWaiting = true;
        // A key may still be down from before the capture. Unarmed, the capture swallows it:
        // captureKey() arms on its release, or on a tick with no key down.
        captureArmed = false;
        return;
    }
}

const char* InputManager::boundKeyName(bool primary) const
{
    const KeyBinding& target = keyBindings[std::clamp(captureTarget, 0, kMoveActions - 1)];
    return keyName(primary ? target.key : target.alternateKey);
}

// Follows one key from press to release over several ticks. With Enter held at the start,
// capturedKey becomes Enter but nothing is bound, and its release arms the capture. Pressing J
// then binds J, and only J's release clears captureWaiting.
void InputManager::captureKey(const u8* keyState)
{
    if (capturedKey >= 0) {
        if (keyState[capturedKey] & kDown)
            return;
        // Released: the key held when the capture began arms it; the captured key ends it.
        if (!captureArmed)
            captureArmed = true;
        else
            captureWaiting = false;
        capturedKey = -1;
        return;
    }
    // With several keys down, the lowest key code wins.
    const u8* pressed =
        std::find_if(keyState, keyState + inputkit::kKeyCodeCount, [](u8 b) { return (b & kDown) != 0; });
    if (pressed == keyState + inputkit::kKeyCodeCount) {
        captureArmed = true;
        return;
    }
    const int key = int(pressed - keyState);
    capturedKey = key;
    if (!captureArmed)
        return;
    // Escape and keys without a name leave the binding alone; the script is told the key it
    // already has, and the release still ends the capture.
    if (key == inputkit::KEY_ESCAPE || !*keyName(key)) {
        reportKeyName(onKeyCaptured, boundKeyName(capturePrimary));
    } else {
        // A key lives in one place only: every other use of it is cleared and reported.
        for (int i = 0; i < kMoveActions; ++i) {
            KeyBinding& binding = keyBindings[i];
            if (binding.key == key) {
                reportKeyName(onKeyUnbound, keyName(key));
                binding.key = 0;
            }
            if (binding.alternateKey == key) {
                reportKeyName(onKeyUnbound, keyName(key));
                binding.alternateKey = 0;
            }
        }
        // Assigned after the loop, which also clears the target if it already held this key; the
        // other order would wipe the new binding.
        KeyBinding& target = keyBindings[std::clamp(captureTarget, 0, kMoveActions - 1)];
        (capturePrimary ? target.key : target.alternateKey) = key;
        reportKeyName(onKeyCaptured, keyName(key));
    }
    captureArmed = true;
}
