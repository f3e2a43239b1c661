/*
 * Turns a pad press near a placed object into a script call or a player behaviour. Each update
 * first looks at interacting: while it is set only the countdown runs, otherwise the pad, the
 * range and the player's state decide whether startInteraction hands the press to a behaviour or
 * fire acts at once. fire sets interacting and reset clears it, so the two bracket one use. The
 * puzzle variant swaps the conditions and the prompt for ones read from the HUD counter and ends
 * in the same fire. The hook functions at the end let a behaviour call back into the button it was
 * given.
 */
#include "world/triggers/GOBTriggerButton.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatState.h"
#include "combat/TriggerButtonHooks.h"
#include "core/Memory.h"
#include "core/RTTI.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/Props.h"
#include "gameobject/ZUvoLocation.h"
#include "input/InputManager.h"
#include "input/PadState.h"
#include "physics/PhysicsFrame.h"
#include "script/LevelScriptManager.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "world/WorldHud.h"
#include "world/triggers/PlacedTrigger.h"

#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Calling classRecord from a namespace-scope initializer builds the record at start-up instead of
// at the first use of the class.
[[maybe_unused]] const fw::RTTI* const registered = &GOBTriggerButton::classRecord();

constexpr s32 kFightingCharacterGroup = 12;

// The "button" texts, by selector; compared without case.
const char* const kButtonNames[] = {"triangle",      "circle",         "square", "cross",
                                    "shoulder_left", "shoulder_right", "any"};
// The pad-button index of each selector but "any".
constexpr s32 kPadIndices[] = {1, 4, 0, 3, 6, 7};

struct PromptName {
    const char* name;
    s32 icon;
};
// The "hudDisplay" texts but "activate", whose icon depends on the button.
constexpr PromptName kPromptNames[] = {{"continue", 3}, {"destroy", 4}, {"to_open", 5}, {"to_talk", 6},
                                       {"sleep", 10},   {"mana", 11},   {"open", 12},   {"push", 13}};
constexpr s32 kActivateOnTriangle = 2;
constexpr s32 kActivateOtherwise = 1;

struct InteractionName {
    const char* name;
    s32 behavior;
};
// Matched with case, unlike the button and prompt texts: "LeverPull" finds nothing and leaves a
// plain button.
constexpr InteractionName kInteractions[] = {{"leverpull", 59}, {"chestopen", 60}, {"pushtrigger", 61}};

// A move of the player's that holds it in place: hit types 4 and 16 with a property-4 record
// that names something.
constexpr int kHeldMoveFlagA = 4;
constexpr int kHeldMoveFlagB = 16;
constexpr s32 kHeldMoveProperty = 4;

// Null on either side is no match, so an absent property falls through to the caller's default.
bool sameText(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

// The position in kButtonNames is the PadButton value, so the two must keep the same order:
// "Shoulder_Left" matches at 4, BUTTON_SHOULDER_LEFT. A missing or unknown text means triangle.
s32 selectorOf(const char* text)
{
    for (s32 i = 0; i < s32(std::size(kButtonNames)); ++i)
        if (sameText(text, kButtonNames[i]))
            return i;
    return GOBTriggerButton::BUTTON_TRIANGLE;
}

// Needs the selector already resolved, because "activate" gives 2 for triangle and 1 for any other
// selector. An unknown text gives 0, which the base showPrompt takes as no prompt.
s32 promptIconOf(const char* text, s32 selector)
{
    if (sameText(text, "activate"))
        return selector == GOBTriggerButton::BUTTON_TRIANGLE ? kActivateOnTriangle : kActivateOtherwise;
    for (const PromptName& entry : kPromptNames)
        if (sameText(text, entry.name))
            return entry.icon;
    return 0;
}

bool isShoulder(s32 selector)
{
    return selector == GOBTriggerButton::BUTTON_SHOULDER_LEFT ||
           selector == GOBTriggerButton::BUTTON_SHOULDER_RIGHT;
}

// Both hit types, the property record and a non-empty first text are required; if one is missing
// the move does not block the button.
bool inHeldMove(Combat& player)
{
    const CombatAttackData* attack = player.AttackerObject::attack;
    if (!attack || !attack->hasHitType(kHeldMoveFlagA) || !attack->hasHitType(kHeldMoveFlagB))
        return false;
    const CombatAttackProperties* properties = findAttackProperties(*attack, kHeldMoveProperty);
    const TextPairPayload* payload = properties ? properties->as<TextPairPayload>() : nullptr;
    return payload && !payload->first.empty();
}

bool isTrollCharacter(Combat& player)
{
    const char* key = player.characterKey();
    // A std::string cannot be built from null, so a missing key becomes an empty name.
    const std::string name = key ? key : "";
    // The answer may be the name itself.
    const std::string base = resolveLinkedCharacter(name);
    return base == "brolk" || base == "lirra";
}

// A living AI fighter within 2 units of the player.
bool fighterNearby(Combat& player)
{
    // Walks its own copy of the group's list; a failed copy counts as nobody near.
    GameObjectManager::ObjectList group;
    if (!GameObjectManager::instance().copyGroup(kFightingCharacterGroup, group))
        return false;
    const Vec3 at = player.position();
    for (fw::GameObjectBase* object : group) {
        Combat* other = Combat::of(object);
        if (!other || other == &player || other->controlMode() != kControlModeAI ||
            other->CombatTarget::isDead())
            continue;
        // Compares squares to avoid a root: an offset of (1, 1, 1) gives 3 and blocks, (0, 0, 2)
        // gives exactly 4 and still blocks.
        if (vec3LengthSq(other->position() - at) <= GOBTriggerButton::kNearbyFighterDistanceSq)
            return true;
    }
    return false;
}

// A player without a body or a physics frame counts as off the ground.
bool standsOnGround(Combat& player)
{
    const Critter* body = player.body();
    const PhysicsFrame* frame = body ? body->getPhysicsFrame() : nullptr;
    return frame && frame->onGround != 0;
}

bool playerControlAllows(bool ignoreDisable)
{
    return combatHost::combatInputEnabled() || ignoreDisable;
}

} // namespace

void* GOBTriggerButton::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

// The block came from memAllocZeroed, so it has to go back through memFree and not the global
// delete.
void GOBTriggerButton::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* GOBTriggerButton::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBTriggerButton(ZUvoGameObjectInit(*record, nullptr));
}

GOBTriggerButton::GOBTriggerButton(const ZUvoGameObjectInit& init) : GOBEffect(init)
{
    const fw::GameObjectInitData& record = init.data;
    if (!record.definition && !record.objectTemplate)
        return;
    place(record.cell, record.position, record.orientation, 1.0f);
    setLocation(new ZUvoLocation(record.position, record.orientation, record.cell));
    // Full extents of the box; insideBox halves them.
    dims = placementScale(record);
    interacting = false;
    useTriggerDims = getPropBool("useTriggerDims", true);
    ignorePlayerControlDisable = getPropBool("ignorePlayerControlDisable", false);
    ignoreInput = getPropBool("ignoreInput", false);
    button = selectorOf(getPropString("button", nullptr));
    // Must follow the button line, since the icon of "activate" depends on the selector.
    hudDisplay = promptIconOf(getPropString("hudDisplay", nullptr), button);
    reqTrollType = getPropBool("reqTrollType", false);
    // An object already marked for deletion stays out of the group, so group searches do not find
    // it.
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kGroup, this);
    // The effect gets the address of the block that reset and setButtonFirstParam write to, so the
    // block has to live as long as the effect uses it.
    startEffect(getPropString("effectName", nullptr), &parameters);
}

GOBTriggerButton::~GOBTriggerButton()
{
    // Also reached by a button that never joined, because its constructor returned early or it was
    // pending deletion.
    GameObjectManager::instance().removeFromGroup(kGroup, this);
}

GOBTriggerButton* GOBTriggerButton::of(fw::GameObjectBase* object)
{
    return static_cast<GOBTriggerButton*>(GameObject::kindOf(object, GameObjectKind::Button));
}

bool GOBTriggerButton::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfaceTransform)
        return GOBEffect::getInterface(interfaceId, out);
    // Cast to AimTarget before it becomes void*, so whoever receives it must cast it back to
    // exactly that type.
    out = static_cast<AimTarget*>(&transformPart);
    return true;
}

bool GOBTriggerButton::queryInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfaceTransform)
        return GOBEffect::queryInterface(interfaceId, out);
    out = static_cast<AimTarget*>(&transformPart);
    return true;
}

// The pointer leaves as a GOBTriggerButton, the type that of() casts back to. The puzzle class
// passes this kind up to here, so of() finds both classes.
void* GOBTriggerButton::asKind(GameObjectKind kind)
{
    return kind == GameObjectKind::Button ? this : GOBEffect::asKind(kind);
}

const fw::RTTI& GOBTriggerButton::classRecord()
{
    static const fw::RTTI record("GOBTriggerButton", "GOBEffect");
    return record;
}

// Reads the owner at each call, so there is no second copy of the transform to keep up to date.
void GOBTriggerButton::TransformPart::getAimTransform(f32 out[7])
{
    out[0] = owner.position.x;
    out[1] = owner.position.y;
    out[2] = owner.position.z;
    for (int i = 0; i < 4; ++i)
        out[3 + i] = owner.rotation[i];
}

s32 GOBTriggerButton::interactionBehavior(const char* triggerType)
{
    for (const InteractionName& entry : kInteractions)
        if (triggerType && std::strcmp(triggerType, entry.name) == 0)
            return entry.behavior;
    return 0;
}

// Selector 4 gives pad button 6; BUTTON_ANY is 6, one past the last entry, and gives -1.
s32 GOBTriggerButton::padIndexOf(s32 selector)
{
    return selector >= 0 && selector < s32(std::size(kPadIndices)) ? kPadIndices[selector] : -1;
}

// Asks whether the button is held, not newly pressed, so holding it while walking into the box
// also works. The index is checked before padHeld so that -1 is not looked up.
bool GOBTriggerButton::selectedButtonHeld() const
{
    const PadState& pad = InputManager::instance()->pad(0);
    if (button != BUTTON_ANY)
        return padIndexOf(button) >= 0 && padHeld(pad, padIndexOf(button));
    for (s32 index : kPadIndices)
        if (padHeld(pad, index))
            return true;
    return false;
}

bool GOBTriggerButton::insideBox(const Vec3& point) const
{
    const Vec3 offset = point - position;
    // The conjugate undoes the button's rotation, which holds for a unit quaternion, and brings
    // the offset into the box's own axes.
    Quat inverse = {-rotation.x, -rotation.y, -rotation.z, rotation.w};
    Vec3 local{};
    quatRotateVector(local, inverse, offset);
    // With dims.x at 2 the limit is 2 * 0.5 + 0.5 = 1.5: a local x of 1.5 is inside, 1.6 is
    // outside.
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(local[axis]) > dims[axis] * 0.5f + 0.5f)
            return false;
    return true;
}

bool GOBTriggerButton::playerInRange()
{
    // Without trigger dimensions every test below is skipped, canInteract included, which is why
    // update asks for that one again.
    if (!useTriggerDims)
        return true;
    Combat* player = findPlayerCharacter();
    if (!player || !canInteract() || !standsOnGround(*player))
        return false;
    // The shoulder buttons work even with a fighter close by.
    if (!isShoulder(button) && fighterNearby(*player))
        return false;
    return insideBox(player->position());
}

void GOBTriggerButton::update(f32 dt)
{
    if (interacting) {
        // A zero countdown waits for an outside call to reset. With 0.05 left and steps of 0.03 it
        // goes to 0.02, then below zero, and resets in the second update.
        if (countdown != 0.0f) {
            countdown -= dt;
            if (countdown <= 0.0f)
                reset();
        }
        GOBEffect::update(dt);
        return;
    }
    if (selectedButtonHeld() && !ignoreInput && playerInRange() && canInteract() &&
        playerControlAllows(ignorePlayerControlDisable)) {
        const char* effectName = getPropString("effectName", "");
        const char* triggerType = nullptr;
        const bool typed = props && props->getString("triggerType", triggerType, nullptr);
        // When a behaviour starts, fire is left to that behaviour. With only an effect name, or an
        // unknown type, startInteraction refuses and fire runs in this same update.
        if ((effectName && *effectName) || typed) {
            if (!startInteraction())
                fire();
        } else {
            fire();
        }
    }
    // Looser than the pad test: the box counts, but neither the ground nor nearby fighters do. It
    // is still reached in the update that has just fired.
    if (promptAllowed() && playerControlAllows(ignorePlayerControlDisable)) {
        bool applies = !useTriggerDims;
        if (!applies) {
            Combat* player = findPlayerCharacter();
            applies = player && insideBox(player->position());
        }
        if (applies)
            showPrompt(false, ignoreInput || isShoulder(button));
    }
    GOBEffect::update(dt);
}

void GOBTriggerButton::showPrompt(bool first, bool second)
{
    if (hudDisplay != 0)
        worldHud::setHelpPrompt(hudDisplay, nullptr, first, second);
}

bool GOBTriggerButton::canInteract()
{
    Combat* player = findPlayerCharacter();
    if (!player)
        return false;
    if (reqTrollType && !isTrollCharacter(*player))
        return false;
    // A nonzero attack level refuses the button, so a press during an attack does not trigger it.
    if (combat::getAttackLevel(player) != 0)
        return false;
    // Only the lever, chest and push types need the ground combat state; a plain button skips this
    // test.
    if (interactionBehavior(getPropString("triggerType", nullptr)) != 0 &&
        player->CombatTarget::getCombatState() != CS_GROUND)
        return false;
    return !inHeldMove(*player);
}

// Leaves countdown at zero, so the button stays interacting until the behaviour calls fire or
// reset on it.
bool GOBTriggerButton::startInteraction()
{
    Combat* player = findPlayerCharacter();
    if (!player)
        return false;
    const s32 behavior = interactionBehavior(getPropString("triggerType", nullptr));
    if (behavior == 0)
        return false;
    player->startLeverPull(behavior, position, rotation, this);
    interacting = true;
    return true;
}

// The script runs before the state is set, so a reset made from inside it would be overridden by
// the lines after it. A missing or zero "timeToReset" means no automatic reset; a negative one
// resets at the next update.
void GOBTriggerButton::fire()
{
    if (props) {
        const char* script = getPropString("onTriggered", "");
        if (script && *script)
            runLevelScript(g_luaState, script);
    }
    interacting = true;
    countdown = props ? getPropFloat("timeToReset", 0.0f) : 0.0f;
}

// Clearing the countdown as well lets an early call from a behaviour cancel a pending automatic
// reset.
void GOBTriggerButton::reset()
{
    const char* script = getPropString("onReset", "");
    if (script && *script)
        runLevelScript(g_luaState, script);
    parameters.setParam(0, 0.0f);
    interacting = false;
    countdown = 0.0f;
}

// ---- the puzzle button ----

fw::GameObjectBase* GOBTriggerButtonPuzzle::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBTriggerButtonPuzzle(ZUvoGameObjectInit(*record, nullptr));
}

void* GOBTriggerButtonPuzzle::asKind(GameObjectKind kind)
{
    return kind == GameObjectKind::ButtonPuzzle ? this : GOBTriggerButton::asKind(kind);
}

// The dotted names are paths that itemText follows from the Lua globals.
const char* GOBTriggerButtonPuzzle::itemTable(s32 icon)
{
    switch (icon) {
    case worldHud::kPuzzleIconCoin:
        return "puzzle_items.item_coin";
    case worldHud::kPuzzleIconShoe:
        return "puzzle_items.item_shoe";
    case worldHud::kPuzzleIconHorseshoe:
        return "puzzle_items.item_horseshoe";
    case worldHud::kPuzzleIconKey:
        return "puzzle_items.item_key";
    default:
        return nullptr;
    }
}

const char* GOBTriggerButtonPuzzle::itemText(s32 icon, const char* key)
{
    const char* path = itemTable(icon);
    if (!path || !g_luaState)
        return nullptr;
    LuaRef table;
    table.setGlobals();
    if (!table.descend(path))
        return nullptr;
    // Only a string or a number is read as text; any other kind gives null, and the prompt is then
    // set without a text.
    const int kind = table.kindOf(key);
    return kind == kLuaKindString || kind == kLuaKindNumber ? table.getString(key, nullptr) : nullptr;
}

void GOBTriggerButtonPuzzle::showPrompt(bool first, bool)
{
    if (interacting)
        return;
    const worldHud::PuzzleCounterReading counter = worldHud::puzzleCounter();
    if (!itemTable(counter.icon))
        return;
    // A count of 3 out of 5 shows icon 8 with "msg_NotDone"; 5 out of 5 shows icon 7 with
    // "msg_Done".
    const bool done = counter.count >= counter.target;
    const char* text = itemText(counter.icon, done ? "msg_Done" : "msg_NotDone");
    worldHud::setHelpPrompt(done ? kIconDone : kIconNotDone, text, first, false);
}

// Replaces the base's tests entirely: troll type, attack level, combat state and held moves do not
// matter here. The ground and fighter tests still come from playerInRange when trigger dimensions
// are used.
bool GOBTriggerButtonPuzzle::canInteract()
{
    const worldHud::PuzzleCounterReading counter = worldHud::puzzleCounter();
    return counter.count >= counter.target;
}

// Cannot rely on canInteract as the base does, or "msg_NotDone" would not be shown.
bool GOBTriggerButtonPuzzle::promptAllowed()
{
    return findPlayerCharacter() != nullptr;
}

// The counter goes off before "onTriggered" runs, so a new one started by that script is not
// wiped.
void GOBTriggerButtonPuzzle::fire()
{
    worldHud::clearPuzzleCounter();
    GOBTriggerButton::fire();
}

// ---- the lever, chest and push behaviours' calls ----

namespace {

// Goes through the virtual fire, so a puzzle button also clears its counter. An object that is no
// button is ignored, as in the three functions below.
void fireButton(fw::GameObjectBase* trigger)
{
    if (GOBTriggerButton* button = GOBTriggerButton::of(trigger))
        button->fire();
}

void resetButton(fw::GameObjectBase* trigger)
{
    if (GOBTriggerButton* button = GOBTriggerButton::of(trigger))
        button->reset();
}

void setButtonFirstParam(fw::GameObjectBase* trigger, f32 value)
{
    if (GOBTriggerButton* button = GOBTriggerButton::of(trigger))
        button->parameters.setParam(0, value);
}

void showButtonPrompt(fw::GameObjectBase* trigger, bool first, bool second)
{
    if (GOBTriggerButton* button = GOBTriggerButton::of(trigger))
        button->showPrompt(first, second);
}

} // namespace

// The hooks hold plain functions and no button; the trigger passed in each call selects the
// object.
void installTriggerButtonHooks()
{
    triggerButtonHooks::Hooks& hooks = triggerButtonHooks::hooks();
    hooks.fireTrigger = fireButton;
    hooks.resetTrigger = resetButton;
    hooks.setTriggerFirstParam = setButtonFirstParam;
    hooks.showTriggerPrompt = showButtonPrompt;
}
