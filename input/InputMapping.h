// Reading a player's controls by logical input rather than by button: an InputMapping names a
// vocabulary of logical inputs ("movement", "jump", ...) and translates each, through its current
// ControlMapping, into a slot or a stick of the player's PadState. A character's script data may
// define several mappings ("%s.controlMapping%d"), each with an id; the first one loaded is current.
// The application owns one InputMapping per player slot.
#pragma once

#include "core/Types.h"
#include "input/PadState.h"

#include <map>
#include <memory>
#include <string>

// One table of logical input index -> pad slot (0..15) and logical input index -> stick (0 left,
// 1 right, 2 direction pad).
class ControlMapping {
public:
    virtual ~ControlMapping() = default;
    virtual void afterLoad() {} // called once the script table has been read

    // Insert a pair; a logical input already present keeps its value.
    void setButton(int logical, int slot);
    void setStick(int logical, int stickIndex);

    // PAD_UNMAPPED when the logical input has no button; STICK_NONE when it has no stick.
    int buttonFor(int logical) const;
    int stickFor(int logical) const;

    std::map<int, int> buttons;
    std::map<int, int> sticks;
};

class InputMapping {
public:
    InputMapping();
    virtual ~InputMapping();
    InputMapping(const InputMapping&) = delete;
    InputMapping& operator=(const InputMapping&) = delete;

    // The vocabulary: logicalCount() names, index order. The base has none.
    virtual const char* const* logicalNames() const { return nullptr; }
    virtual int logicalCount() const { return 0; }
    // Reads the mappings of the global script table characterKey. 1 when the table exists (even
    // with no mapping in it), 0 when it does not.
    virtual int load(const char* characterKey);
    virtual ControlMapping* getCurrent() const { return current; }
    virtual void getMoveStick(Vec2& out) const; // (0, 0) in the base
    // pad := the input manager's record of player; the argument is not used.
    virtual void attachPad(const void* unused);
    virtual ControlMapping* createMapping(); // a new empty mapping, owned by the caller

    // Makes the mapping of that id current; an unknown id changes nothing.
    void selectMapping(const char* id);

    // The queries below answer false (or the zero vector) while disabled, without a current
    // mapping, without a pad, or for an action the current mapping does not map. An action is a
    // logical input index.
    bool isHeld(int action) const;
    bool wasPressed(int action) const;      // down now, exactly 0 at the start of the tick
    bool wasReleased(int action) const;     // exactly 0 now, down at the start of the tick
    bool consumePress(int action);          // down and not yet consumed: consumes it
    bool anyButtonHeld() const;             // some slot 0..15 down and not consumed
    bool consumeAnyButton();                // consumes the first such slot
    const Vec2* getStick(int action) const; // the pad's own vector, or the shared zero vector
    bool isMapped(int action) const;        // the current mapping has a button (enabled or not)
    // A stick of the first two off centre, else a slot 0..15 pressed this tick.
    bool anyInput() const;
    const char* getMappingName() const; // the id of the current mapping; null when none
    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) { enabled = on; }
    PadState* getPadState() const { return pad; }

    std::map<std::string, std::unique_ptr<ControlMapping>> mappings;
    ControlMapping* current = nullptr; // one of mappings, or null
    std::map<std::string, int> logicalIndex;
    PadState* pad = nullptr; // not owned
    int player = 0;          // 0..4, set by the application
    bool enabled = true;

private:
    // The action's pad slot when every condition of the queries holds; -1 otherwise.
    int readableSlot(int action) const;
    bool readable() const;
};

// The game's vocabulary of 13 logical inputs, and the move stick of "movement".
class GameInputMapping : public InputMapping {
public:
    static constexpr int kLogicalInputs = 13;

    const char* const* logicalNames() const override;
    int logicalCount() const override { return kLogicalInputs; }
    // The stick mapped to logical input 0; (0, 0) when unmapped, disabled, without a mapping or
    // without a pad.
    void getMoveStick(Vec2& out) const override;
};
