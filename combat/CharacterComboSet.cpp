/*
 * Reads the script's combo and special-move tables into definitions cached by base character, and
 * gathers them into sets. A set holds raw pointers into the two definition caches, so it is usable
 * only while those caches are filled. buildCharacterComboSet runs first and pulls definitions
 * through readComboDefs and loadSpecialMoves; bindComboAnimations then writes animation indices
 * into the definitions themselves, so sets built for the same base share them. The remaining
 * functions search a built set, apart from the three that empty the caches.
 */
#include "combat/CharacterComboSet.h"

#include "body/Critter.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatTables.h"
#include "script/LuaRef.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// The caches are keyed by base character; ordered maps, walked by key only.
template <typename T> using Cache = std::map<std::string, std::vector<std::unique_ptr<T>>>;

Cache<ComboDef>& comboDefCache()
{
    static Cache<ComboDef> cache;
    return cache;
}
Cache<SpecialMove>& specialMoveCache()
{
    static Cache<SpecialMove> cache;
    return cache;
}
// Holds whole sets by value, but their entries point into the two caches above.
std::map<std::string, CharacterComboSet>& comboSetCache()
{
    static std::map<std::string, CharacterComboSet> cache;
    return cache;
}

// The returned pointers do not own anything. Each definition sits in its own allocation, so its
// address survives growth of the cached vector and lasts until that cache is cleared.
template <typename T> std::vector<T*> pointersOf(const std::vector<std::unique_ptr<T>>& owned)
{
    std::vector<T*> list;
    list.reserve(owned.size());
    for (const auto& item : owned)
        list.push_back(item.get());
    return list;
}

std::vector<std::string> readTextList(const LuaRef& list)
{
    std::vector<std::string> texts;
    const int n = list.length();
    for (int i = 0; i < n; ++i) {
        // A null text becomes an empty string, since building a std::string from null is
        // undefined. The blank is kept rather than skipped so that later entries keep their
        // positions.
        const char* text = list.getStringAt(i, "");
        texts.emplace_back(text ? text : "");
    }
    return texts;
}

// Script button numbers 0..6 to button codes; 7 and anything else add nothing.
constexpr s32 kButtonCodes[7] = {0, 1, 4, 3, 7, 6, 11};

void readMoveKeys(SpecialMove& move, const LuaRef& t)
{
    move.priority = combat::readInteger(t, "priority", 0);
    move.prereqtime = t.getFloat("prereqtime", 0.0f);
    move.cost = combat::readInteger(t, "cost", 0);
    LuaRef list;
    if (combat::subTable(t, "inputs", list)) {
        const int n = list.length();
        for (int i = 0; i < n; ++i) {
            // The default 7 falls outside the table, so an unreadable entry is dropped instead of
            // becoming button 0. A list of 2, 7, 5 gives the codes 4 and 6.
            const s32 value = combat::readIntegerAt(list, i, 7);
            if (value >= 0 && value < 7)
                move.inputs.push_back(kButtonCodes[value]);
        }
    }
    if (combat::subTable(t, "targets", list))
        move.targets = readTextList(list);
    move.prereqs = combat::readBitList(t, "prereqs");
}

// Adds to both lists at once, which keeps attacks and hits the same length; bindComboAnimations
// indexes hits with the attack's index and relies on it. The -1 marks an animation not yet bound.
void appendPart(SpecialMove& move, const LuaRef& part)
{
    move.attacks.push_back({combat::readText(part, "attack"), -1});
    move.hits.push_back({combat::readText(part, "hit"), -1});
}

s32 animIndexOf(Critter* body, const std::string& name)
{
    return body ? body->findAnimIndex(name.c_str()) : -1;
}

} // namespace

void ComboDef::read(const LuaRef& entry)
{
    name = combat::readText(entry, "name");
    linked = combat::readText(entry, "linked");
    range = entry.getFloat("range", 0.0f);
    mode = combat::readInteger(entry, "mode", 0);
    LuaRef list;
    if (combat::subTable(entry, "strings", list))
        for (std::string& step : readTextList(list))
            strings.push_back({std::move(step), -1});
}

// Accepts two layouts: a flat entry that is itself the only part, or an entry with subtables
// part0, part1 and so on. In the second, priority, cost, inputs and the other move keys come from
// part0 alone; later parts add just an attack and a hit.
void SpecialMove::read(const LuaRef& entry)
{
    LuaRef part;
    if (!combat::subTable(entry, "part0", part)) {
        readMoveKeys(*this, entry);
        appendPart(*this, entry);
        return;
    }
    readMoveKeys(*this, part);
    appendPart(*this, part);
    for (int n = 1;; ++n) {
        char key[24];
        std::snprintf(key, sizeof key, "part%d", n);
        // The first gap ends the move: with part0, part1 and part3 present, two parts are read.
        if (!combat::subTable(entry, key, part))
            break;
        appendPart(*this, part);
    }
}

std::vector<ComboDef*> readComboDefs(const char* characterName, s32 texgroup)
{
    const std::string requested(characterName ? characterName : "");
    const std::string base = resolveLinkedCharacter(requested);
    auto& cached = comboDefCache()[base];
    // An empty list counts as not read yet, so a character without combos has the script table
    // walked again on every call.
    if (!cached.empty())
        return pointersOf(cached);
    const LuaRef list = combat::globalTable("combodefs");
    for (const combat::TableEntry& entry : combat::entriesOf(list)) {
        LuaRef characters;
        if (!combat::isTable(entry.value) || !combat::subTable(entry.value, "characters", characters))
            continue;
        const s32 group = combat::readInteger(entry.value, "texgroup", 0);
        // Adds one combo per matching name, so a character listed twice in the same entry gets two
        // separate copies.
        for (const std::string& listed : readTextList(characters)) {
            if (listed != base || group != texgroup)
                continue;
            auto combo = std::make_unique<ComboDef>();
            combo->read(entry.value);
            cached.push_back(std::move(combo));
        }
    }
    return pointersOf(cached);
}

std::vector<SpecialMove*> loadSpecialMoves(const char* characterName)
{
    const std::string requested(characterName ? characterName : "");
    const std::string base = resolveLinkedCharacter(requested);
    auto& cached = specialMoveCache()[base];
    if (!cached.empty())
        return pointersOf(cached);
    const LuaRef all = combat::globalTable("combat_special_moves");
    LuaRef moves;
    if (combat::isTable(all) && combat::subTable(all, base.c_str(), moves)) {
        for (const combat::TableEntry& entry : combat::entriesOf(moves)) {
            if (!combat::isTable(entry.value))
                continue;
            auto move = std::make_unique<SpecialMove>();
            move->read(entry.value);
            if (move->attacks.empty())
                continue;
            // The kind comes from the first part's attack data, looked up with texture group 0. A
            // move whose first attack has no data is left out entirely.
            const CombatAttackData* data = findAttackData(base.c_str(), move->attacks[0].name.c_str(), nullptr, 0);
            if (!data)
                continue;
            // The order decides when several bits are set: an attack with both the strong and the
            // special bit becomes strong. With none of the three the kind stays 0, and the move is
            // cached but enters no list of a set.
            if (data->hasHitType(kMoveKindStrong))
                move->kind = kMoveKindStrong;
            else if (data->hasHitType(kMoveKindSpecial))
                move->kind = kMoveKindSpecial;
            else if (data->hasHitType(kMoveKindMana))
                move->kind = kMoveKindMana;
            cached.push_back(std::move(move));
        }
    }
    return pointersOf(cached);
}

void buildCharacterComboSet(CharacterComboSet& set, const char* characterName, s32 texgroup)
{
    const std::string requested(characterName ? characterName : "");
    const std::string base = resolveLinkedCharacter(requested);
    const std::string cacheKey = base + std::to_string(texgroup);
    if (const auto found = comboSetCache().find(cacheKey); found != comboSetCache().end()) {
        // Replaces the whole set, including its current indices, entry steps and linked combo, not
        // just the lists.
        set = found->second;
        return;
    }
    set.combos.clear();
    set.specialMoves.clear();
    set.strongMoves.clear();
    set.manaMoves.clear();
    set.charKey = base;
    set.texgroup = texgroup;
    for (ComboDef* combo : readComboDefs(base.c_str(), texgroup))
        set.combos.push_back({combo, 0});
    // Stable, so combos of one range keep the script's order from run to run.
    std::stable_sort(set.combos.begin(), set.combos.end(),
                     [](const auto& a, const auto& b) { return a.combo->range < b.combo->range; });
    for (SpecialMove* move : loadSpecialMoves(base.c_str())) {
        if (move->kind == kMoveKindSpecial)
            set.specialMoves.push_back({move, 0});
        else if (move->kind == kMoveKindStrong)
            set.strongMoves.push_back({move, 0});
        else if (move->kind == kMoveKindMana)
            set.manaMoves.push_back({move, 0});
    }
    comboSetCache()[cacheKey] = set;
}

void bindComboAnimations(CharacterComboSet& set, Critter* body, const char* characterKey, s32 texgroup)
{
    // Comes before the lookups so that they search the refreshed animations.
    if (body)
        body->refreshDynamicAnims();
    for (auto& entry : set.combos)
        for (AttackRef& step : entry.combo->strings)
            if (const CombatAttackData* data = findAttackData(characterKey, step.name.c_str(), nullptr, texgroup))
                step.animIndex = animIndexOf(body, data->name);
    for (auto* list : {&set.specialMoves, &set.strongMoves, &set.manaMoves}) {
        for (auto& entry : *list) {
            SpecialMove& move = *entry.move;
            for (size_t k = 0; k < move.attacks.size(); ++k) {
                const CombatAttackData* data =
                    findAttackData(characterKey, move.attacks[k].name.c_str(), nullptr, texgroup);
                if (data)
                    move.attacks[k].animIndex = animIndexOf(body, data->name);
                AttackRef& hit = move.hits[k];
                if (hit.name.empty())
                    continue;
                // With hit type 24 the hit text names attack data, whose name then gives the
                // animation. Otherwise, also when the attack has no data, the text is taken as the
                // animation name directly.
                if (data && data->hasHitType(24)) {
                    if (const CombatAttackData* hitData = findAttackData(characterKey, hit.name.c_str(), nullptr, texgroup))
                        hit.animIndex = animIndexOf(body, hitData->name);
                } else {
                    hit.animIndex = animIndexOf(body, hit.name);
                }
            }
        }
    }
}

// Returns the first match in the set's range order, with its position in set.combos. Having the
// right name is not enough: the candidate must also be in link-target mode. No match gives a null
// combo and index -1.
FoundCombo findLinkedCombo(const CharacterComboSet& set, const ComboDef& combo)
{
    for (size_t i = 0; i < set.combos.size(); ++i) {
        ComboDef* candidate = set.combos[i].combo;
        if (candidate->name == combo.linked && candidate->mode == ComboDef::kLinkTargetMode)
            return {candidate, s32(i)};
    }
    return {};
}

// Without a link target the set's linked combo is left as it was. With a target, a step that is
// out of range or blank clears it: for three strings, steps 0 to 2 can be stored and step 3
// clears.
void startLinkedCombo(CharacterComboSet& set, const ComboDef& combo, s32 step)
{
    const FoundCombo found = findLinkedCombo(set, combo);
    if (!found.combo)
        return;
    if (step >= 0 && size_t(step) < found.combo->strings.size() && !found.combo->strings[size_t(step)].name.empty())
        set.linkedCombo = {found.combo, found.index, step};
    else
        set.linkedCombo = {};
}

// The result points into the set, so it must not be kept past a rebuild or the set's lifetime. Any
// other kind, 0 included, gives null, which callers have to check.
const std::vector<CharacterComboSet::MoveEntry>* movesOfKind(const CharacterComboSet& set, s32 kind)
{
    switch (kind) {
    case kMoveKindSpecial:
        return &set.specialMoves;
    case kMoveKindStrong:
        return &set.strongMoves;
    case kMoveKindMana:
        return &set.manaMoves;
    default:
        return nullptr;
    }
}

std::vector<SpecialMove*> movesOfKindList(const CharacterComboSet& set, s32 kind)
{
    std::vector<SpecialMove*> moves;
    if (const auto* list = movesOfKind(set, kind))
        for (const auto& entry : *list)
            moves.push_back(entry.move);
    return moves;
}

std::vector<SpecialMove*> movesWithHitType(const CharacterComboSet& set, s32 kind, int bit)
{
    std::vector<SpecialMove*> moves;
    for (SpecialMove* move : movesOfKindList(set, kind)) {
        // Reading attacks[0] needs no check because loadSpecialMoves keeps only moves with at
        // least one attack.
        const CombatAttackData* data = findAttackData(set.charKey.c_str(), move->attacks[0].name.c_str(), nullptr, 0);
        if (data && data->hasHitType(bit))
            moves.push_back(move);
    }
    return moves;
}

FoundMove findMoveByAttackName(const CharacterComboSet& set, s32 kind, const char* attackName, bool allParts)
{
    const auto* list = movesOfKind(set, kind);
    if (!list || !attackName)
        return {};
    // Special moves match on their opening part unless allParts is set; strong and mana moves are
    // searched through every part. For a special move with attacks a and b, looking for b finds
    // part 1 with allParts and nothing without it.
    const bool searchAll = allParts || kind != kMoveKindSpecial;
    for (size_t m = 0; m < list->size(); ++m) {
        const SpecialMove& move = *(*list)[m].move;
        const size_t parts = searchAll ? move.attacks.size() : std::min<size_t>(1, move.attacks.size());
        for (size_t k = 0; k < parts; ++k)
            if (move.attacks[k].name == attackName)
                return {&(*list)[m], s32(k), s32(m)};
    }
    return {};
}

// Destroys the combos themselves, so pointers held by sets, cached or already copied to a fighter,
// dangle afterwards. Clear the set cache along with it, or the next build copies those pointers
// out again.
void freeComboDefs()
{
    comboDefCache().clear();
}

// The same lifetime rule holds here for the move pointers in sets and in lists returned earlier.
void freeSpecialMoves()
{
    specialMoveCache().clear();
}

// Drops only the cached copies; sets already handed out keep working, as the definitions stay in
// their own caches.
void freeComboSets()
{
    comboSetCache().clear();
}
