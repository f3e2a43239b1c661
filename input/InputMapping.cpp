/*
 * Turns a character's script tables into lookups from logical actions to pad slots and sticks, and
 * answers one player's input queries through the lookup in use. load() numbers the names the
 * subclass supplies, builds a mapping per script table and makes the first one current;
 * selectMapping() switches between them by id. The held, pressed and stick queries need the object
 * enabled, a current mapping and a pad from attachPad(), and otherwise answer false or a zero
 * vector.
 */
#include "input/InputMapping.h"

#include "core/String.h"
#include "input/InputManager.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <cmath>

namespace {

// For key "hero" and n = 1 the two formats give "hero.controlMapping1" and then
// "hero.controlMapping1.ps2".
constexpr const char* kMappingPathFormat = "%s.controlMapping%d";
constexpr const char* kPadTableFormat = "%s.ps2";
constexpr int kMappedButtons = 16; // slots 0..15; 16 is "unmapped"

// The physical names of the script tables: pad slots 0..15, then the three sticks.
const char* const kButtonNames[kMappedButtons] = {
    "buttonSquare", "buttonTriangle", "buttonStickLeft", "buttonX",       "buttonCircle", "buttonStickRight",
    "triggerLeft1", "triggerRight1",  "triggerLeft2",    "triggerRight2", "buttonStart",  "buttonSelect",
    "buttonUp",     "buttonDown",     "buttonRight",     "buttonLeft",
};
// The position here is the stick index that setStick() stores and getStick() hands to
// stickPointer().
const char* const kStickNames[3] = {"stickLeftAnalog", "stickRightAnalog", "stickDPad"};

// A name's position is its logical id: "movement" is 0, "jump" is 3. getMoveStick() relies on
// "movement" staying first.
const char* const kGameLogicalNames[GameInputMapping::kLogicalInputs] = {
    "movement", "camera", "menu navigate", "jump",          "dismount/mount", "gas_bp_attack", "break",
    "powerup",  "turbo",  "slide",         "pause/options", "ragdoll",        "stickLeft",
};

// getStick() returns the address of this vector, so it has to outlive the call.
const Vec2 kZeroVector = {0.0f, 0.0f};

// A table at the dotted path from the globals; false when some step is not a table.
bool globalTable(const char* path, LuaRef& out)
{
    out.setGlobals();
    return out.descend(path);
}

// The logical index the script names for a physical entry; -1 when absent, empty or unknown.
int logicalEntry(const LuaRef& table, const char* physical, const std::map<std::string, int>& index)
{
    const char* text = table.getString(physical, nullptr);
    if (!text || !*text)
        return -1;
    const auto found = index.find(text);
    return found == index.end() ? -1 : found->second;
}

} // namespace

void ControlMapping::setButton(int logical, int slot)
{
    // The first entry for an action stays. load() goes through the slots upwards, so if
    // buttonSquare (0) and buttonX (3) both name "jump", jump reads slot 0.
    buttons.emplace(logical, slot);
}

void ControlMapping::setStick(int logical, int stickIndex)
{
    sticks.emplace(logical, stickIndex);
}

int ControlMapping::buttonFor(int logical) const
{
    const auto found = buttons.find(logical);
    return found == buttons.end() ? PAD_UNMAPPED : found->second;
}

int ControlMapping::stickFor(int logical) const
{
    const auto found = sticks.find(logical);
    return found == sticks.end() ? STICK_NONE : found->second;
}

InputMapping::InputMapping() = default;
InputMapping::~InputMapping() = default;

void InputMapping::getMoveStick(Vec2& out) const
{
    out = kZeroVector;
}

void InputMapping::attachPad(const void*)
{
    // The argument is ignored; the player number alone picks the pad, so it must be set before
    // this call.
    pad = &InputManager::instance()->pad(player);
}

ControlMapping* InputMapping::createMapping()
{
    return new ControlMapping;
}

// Returns 0 without a script state, a key or the character's table, and 1 otherwise, even if no
// mapping was read. Tables are numbered from 1 without gaps: with 1, 2 and 4 present, 4 is never
// reached.
int InputMapping::load(const char* characterKey)
{
    const char* const* names = logicalNames();
    for (int i = 0; i < logicalCount(); ++i)
        logicalIndex.emplace(names[i], i);
    LuaRef table;
    if (!g_luaState || !characterKey || !globalTable(characterKey, table))
        return 0;
    for (int n = 1;; ++n) {
        FixedString<256> path;
        path.format(kMappingPathFormat, characterKey, n);
        LuaRef entry;
        if (!globalTable(path.c_str(), entry))
            return 1;
        const char* id = entry.getString("id", nullptr);
        // A table without an id ends the whole load, not just its own pass.
        if (!id)
            return 1;
        std::unique_ptr<ControlMapping> mapping(createMapping());
        // Taken before the move below, which empties `mapping` when the id is new.
        ControlMapping* filled = mapping.get();
        // A repeated id keeps its first mapping; the new one stays with `mapping`, is still filled,
        // and goes at the end of the pass.
        const auto inserted = mappings.try_emplace(id, std::move(mapping));
        // Only an inserted mapping may become current; a rejected one is destroyed at the end of
        // this pass and would leave a dangling pointer. A mapping already in use is kept.
        if (!current && inserted.second)
            current = filled;
        FixedString<256> padPath;
        padPath.format(kPadTableFormat, path.c_str());
        LuaRef padTable;
        // The load stops here too, but the mapping just inserted stays, without buttons or sticks.
        if (!globalTable(padPath.c_str(), padTable))
            return 1;
        for (int slot = 0; slot < kMappedButtons; ++slot)
            if (const int logical = logicalEntry(padTable, kButtonNames[slot], logicalIndex); logical >= 0)
                filled->setButton(logical, slot);
        for (int stickIndex = 0; stickIndex < 3; ++stickIndex)
            if (const int logical = logicalEntry(padTable, kStickNames[stickIndex], logicalIndex);
                logical >= 0)
                filled->setStick(logical, stickIndex);
        // Runs last, so it sees every button and stick of the table.
        filled->afterLoad();
    }
}

void InputMapping::selectMapping(const char* id)
{
    if (!id)
        return;
    // An unknown id leaves the current mapping in use.
    const auto found = mappings.find(id);
    if (found != mappings.end())
        current = found->second.get();
}

bool InputMapping::readable() const
{
    return enabled && current && pad;
}

// Folds "not readable" and "unmapped" (16) into -1, so callers test one value and never index the
// pad past slot 15.
int InputMapping::readableSlot(int action) const
{
    if (!readable())
        return -1;
    const int slot = current->buttonFor(action);
    return slot >= 0 && slot < kMappedButtons ? slot : -1;
}

bool InputMapping::isHeld(int action) const
{
    const int slot = readableSlot(action);
    return slot >= 0 && padHeld(*pad, slot);
}

bool InputMapping::wasPressed(int action) const
{
    const int slot = readableSlot(action);
    return slot >= 0 && padPressed(*pad, slot);
}

bool InputMapping::wasReleased(int action) const
{
    const int slot = readableSlot(action);
    return slot >= 0 && padReleased(*pad, slot);
}

bool InputMapping::consumePress(int action)
{
    const int slot = readableSlot(action);
    return slot >= 0 && inputPressedOnce(*pad, slot);
}

bool InputMapping::anyButtonHeld() const
{
    if (!readable())
        return false;
    // A slot whose latch is set does not count, even while it is held.
    for (int slot = 0; slot < kMappedButtons; ++slot)
        if (padHeld(*pad, slot) && !pad->latch[slot])
            return true;
    return false;
}

bool InputMapping::consumeAnyButton()
{
    if (!readable())
        return false;
    // Stops at the lowest slot that answers, so the slots after it are not consumed by this call.
    for (int slot = 0; slot < kMappedButtons; ++slot)
        if (inputPressedOnce(*pad, slot))
            return true;
    return false;
}

const Vec2* InputMapping::getStick(int action) const
{
    if (!readable())
        return &kZeroVector;
    return stickPointer(*pad, current->stickFor(action));
}

bool InputMapping::isMapped(int action) const
{
    // Looks at buttons only, whether or not the pad is readable; an action bound just to a stick
    // answers false.
    return current && current->buttons.count(action) != 0;
}

bool InputMapping::anyInput() const
{
    if (!readable())
        return false;
    // The d-pad is not tested as a stick, but its directions count below as button slots 12 to 15.
    for (int index : {STICK_LEFT, STICK_RIGHT}) {
        const Vec2 v = stick(*pad, index);
        // There is no dead zone at this point: the slightest deflection in the pad record counts.
        if (std::sqrt(v.x * v.x + v.y * v.y) > 0.0f)
            return true;
    }
    for (int slot = 0; slot < kMappedButtons; ++slot)
        if (padPressed(*pad, slot))
            return true;
    return false;
}

const char* InputMapping::getMappingName() const
{
    // The id is not stored in the mapping, so it is found by comparing pointers. The text belongs
    // to the map's key and lasts only as long as that entry.
    for (const auto& [id, mapping] : mappings)
        if (mapping.get() == current)
            return id.c_str();
    return nullptr;
}

const char* const* GameInputMapping::logicalNames() const
{
    return kGameLogicalNames;
}

void GameInputMapping::getMoveStick(Vec2& out) const
{
    // Logical id 0 is "movement". getStick() gives the zero vector when input is not readable, so
    // out is then zero, as in the base class.
    out = *getStick(0);
}
