// The button triggers (type 23, "trigger_button"): a placed object that the player uses with a
// pad button while standing in its box. Levers, chests and push objects are made of it: acting
// starts the player's lever-pull, chest-opening or push behaviour, which fires the button at the
// moment of the pull or the opening and resets it when it is broken off; a plain button fires at
// once. While the player may use it, the HUD shows its help prompt. The puzzle button (type 24,
// "trigger_button_puzzle") works only once the HUD's puzzle-pickup counter has reached its target.
#pragma once

#include "body/ZUvoCritterControl.h"
#include "gameobject/ParameterBlock.h"
#include "world/GOBEffect.h"

#include <cstddef>

class Combat;

class GOBTriggerButton : public GOBEffect {
public:
    static constexpr s32 kTypeId = 23;
    static constexpr s32 kGroup = 18; // the manager's group of button triggers
    static constexpr s32 kInterfaceTransform = 4;
    static constexpr f32 kNearbyFighterDistanceSq = 4.0f; // an AI fighter this close blocks the pad

    // The "button" selectors.
    enum PadButton : s32 {
        BUTTON_TRIANGLE = 0,
        BUTTON_CIRCLE = 1,
        BUTTON_SQUARE = 2,
        BUTTON_CROSS = 3,
        BUTTON_SHOULDER_LEFT = 4,
        BUTTON_SHOULDER_RIGHT = 5,
        BUTTON_ANY = 6,
    };

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // A record with a placing node or template places the button at the record's transform and
    // cell (scale 1), reads its properties, joins group 18 and starts "effectName" bound to the
    // parameter block; any other record leaves every field zero.
    explicit GOBTriggerButton(const ZUvoGameObjectInit& init);
    // Out of the manager's groups; the effect goes with the base.
    ~GOBTriggerButton() override;

    // The button of the object (either class); null for any other object and for null.
    static GOBTriggerButton* of(fw::GameObjectBase* object);

    const char* getTypeName() const override { return "GOBTriggerButton"; }
    // 4: the transform part; 0 the object (getInterface) or the placement part (queryInterface).
    bool getInterface(s32 interfaceId, void*& out) override;
    bool queryInterface(s32 interfaceId, void*& out) override;
    void* asKind(GameObjectKind kind) override; // Button: the object
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "GOBTriggerButton", child of "GOBEffect"
    // While interacting: the countdown to the reset only. Otherwise the pad, the range and the
    // prompt; then the base's update.
    void update(f32 dt) override;

    // The added operations, in slot order.
    // The HUD help prompt of hudDisplay (none for 0) for this frame, with the two flags.
    virtual void showPrompt(bool first, bool second);
    // A player, of the troll kind when reqTrollType asks for it, not attacking, on the ground for
    // an interaction behaviour, and not in a held move of property 4.
    virtual bool canInteract();
    // The player's behaviour of "triggerType" (59, 60 or 61) toward the button; false for none.
    virtual bool startInteraction();
    // "onTriggered", interacting, and the countdown from "timeToReset".
    virtual void fire();
    // "onReset", parameter 0 back to 0, interacting and the countdown cleared.
    void reset();
    // Whether the update's prompt may show: canInteract.
    virtual bool promptAllowed() { return canInteract(); }

    // The behaviour of a "triggerType" (compared exactly); 0 for any other value and for null.
    static s32 interactionBehavior(const char* triggerType);
    // The pad-button index of a selector (-1 for "any" and out of range).
    static s32 padIndexOf(s32 selector);
    // The selector held on the first pad; any of the six for BUTTON_ANY.
    bool selectedButtonHeld() const;
    // Inside the button box: centred on the button, turned with it, half extents dims / 2 + 0.5.
    bool insideBox(const Vec3& point) const;
    // The player in range for the pad (see update); always without useTriggerDims.
    bool playerInRange();

    // Interface 4: the position, then the rotation.
    class TransformPart final : public AimTarget {
    public:
        explicit TransformPart(GOBTriggerButton& owner) : owner(owner) {}
        void getAimTransform(f32 out[7]) override;

    private:
        GOBTriggerButton& owner;
    };

    ParameterBlock parameters;
    TransformPart transformPart{*this};
    bool interacting = false;
    bool useTriggerDims = false;
    bool ignorePlayerControlDisable = false;
    bool ignoreInput = false;
    s32 button = BUTTON_TRIANGLE;
    s32 hudDisplay = 0;   // prompt icon; 0: no prompt
    f32 countdown = 0.0f; // seconds to the automatic reset; 0: none
    Vec3 dims{};
    bool reqTrollType = false;
};

// The puzzle button: usable once the HUD's puzzle counter has reached its target, always fired
// at once, and switching the counter off when it fires. Its prompt is the "puzzle_items" text of
// the counter's item.
class GOBTriggerButtonPuzzle final : public GOBTriggerButton {
public:
    static constexpr s32 kTypeId = 24;
    static constexpr s32 kIconDone = 7;
    static constexpr s32 kIconNotDone = 8;

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    explicit GOBTriggerButtonPuzzle(const ZUvoGameObjectInit& init) : GOBTriggerButton(init) {}

    const char* getTypeName() const override { return "GOBTriggerButtonPuzzle"; }
    void* asKind(GameObjectKind kind) override; // ButtonPuzzle and Button: the object

    // Only while not interacting and while the counter names one of the four items: its
    // "msg_Done" (icon 7) or "msg_NotDone" (icon 8), the first flag passed on, the second clear.
    void showPrompt(bool first, bool second) override;
    bool canInteract() override; // the counter's count has reached its target
    // A player exists: the prompt tells how far the collection is, reached or not.
    bool promptAllowed() override;
    bool startInteraction() override { return false; }
    void fire() override; // the counter off, then the button's fire

    // The "puzzle_items" table of an item icon (6 to 9); null for any other icon.
    static const char* itemTable(s32 icon);
    // The item's text, or null when the table, the entry or the text is missing or of another type.
    static const char* itemText(s32 icon, const char* key);
};

// Hands the lever, chest and push behaviours the button's fire, reset, parameter and prompt; the
// game's start-up calls it.
void installTriggerButtonHooks();
