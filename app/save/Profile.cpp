/*
 * Turns the saved fields into answers about purchases, costumes, collectibles, difficulty and
 * commentary. String keys pass through a fixed table to bit numbers, which address two masks:
 * unlockables for what is bought and selUnlockables for what is switched on. Purchases, cash
 * gifts, costume and commentary toggles and the difficulty limits draw on those masks through the
 * same lookup. Costumes are small numbers in per-character fields that translate to body names,
 * and the bonus tables are searched by body name. Collectibles are packed bits, range-checked
 * before they are touched.
 */
#include "app/save/Profile.h"

#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/String.h"

#include <cstring>

namespace {

// The bit is a position in a 32-bit mask, so it has to stay within 0 to 31. Since the mask of
// bought items is saved, moving a key to another bit would make an existing save show a different
// item as bought.
struct UnlockableRow {
    s32 bit;
    const char* key;
};

// Bits 25 to 29 have no key.
const UnlockableRow kUnlockables[] = {
    {0, "costumeBrolk_0"},  {1, "costumeBrolk_1"},    {2, "costumeBrolk_2"},    {3, "costumeVesk_0"},
    {4, "costumeLirra_0"},  {5, "costumeMaiden_0"},   {6, "difficultyAldric"},  {7, "difficultyGrimm"},
    {8, "bonusDamage"},     {9, "bonusFairy"},        {10, "costumePavrik_0"},  {11, "multiMapFire"},
    {12, "multiCharDwr"},   {13, "multiCharCyl"},     {14, "multiCastleFire"},  {15, "commentary_0"},
    {16, "costumeBrolk_3"}, {17, "commentary_1"},     {18, "commentary_2"},     {19, "commentary_3"},
    {20, "commentary_4"},   {21, "commentary_5"},     {22, "commentary_6"},     {23, "commentary_7"},
    {24, "commentary_8"},   {30, "cheat_giveCash_0"}, {31, "cheat_giveCash_1"},
};

constexpr const char* kLowestDifficultyKey = "difficultyAldric";
constexpr const char* kHighestDifficultyKey = "difficultyGrimm";
constexpr const char* kFairyBonusKey = "bonusFairy";
constexpr const char* kDamageBonusKey = "bonusDamage";

// A gift handed out once is remembered as an owned unlockable named by takenKey. That key needs a
// row in kUnlockables; without a bit to set, the gift would be paid on each call.
struct CashGift {
    s32 which;
    const char* takenKey;
    u32 amount;
};
const CashGift kOnceOnlyGifts[] = {{1, "cheat_giveCash_0", 10000}, {2, "cheat_giveCash_1", 5000}};
constexpr u32 kRepeatedGift = 2500;

// Brolk's bodies by costume number 1 to 6.
const char* const kBrolkBodies[] = {"brolk_regal",  "brolk_swim",   "brolk_knight_2",
                                    "brolk_pirate", "brolk_safari", "brolk_snorkel"};
// Taken from the array, so adding a body also widens the range that costumeBodyName accepts.
constexpr u32 kBrolkCostumes = sizeof(kBrolkBodies) / sizeof(kBrolkBodies[0]);
constexpr const char* kBrolkPrefix = "brolk_";

// The other characters wear their one costume at number 1.
struct CostumePrefix {
    const char* prefix;
    // A pointer to member lets one loop read a different field for each row, as in
    // this->*row.costume.
    u32 Profile::*costume;
    const char* body;
};
const CostumePrefix kOtherCostumes[] = {
    {"vesk_", &Profile::costumeVesk, "vesk_2"},
    {"sleeping_", &Profile::costumeMaiden, "sleeping_maiden_funeral"},
    {"lirra_", &Profile::costumeLirra, "lirra_funeral"},
    {"pavrik_", &Profile::costumePavrik, "pavrik_2"},
};

// The costume keys of the menus: which field the key dresses and with which number.
struct CostumeKey {
    const char* key;
    u32 Profile::*costume;
    u32 number;
};
// Numbers run one above the key's suffix because 0 is the standard body: costumeBrolk_2 stores 3,
// which costumeBodyName turns into kBrolkBodies[2], "brolk_knight_2". Numbers 5 and 6 have no key
// here, so costumeSelected cannot put them on.
const CostumeKey kCostumeKeys[] = {
    {"costumeBrolk_0", &Profile::costumeBrolk, 1},   {"costumeBrolk_1", &Profile::costumeBrolk, 2},
    {"costumeBrolk_2", &Profile::costumeBrolk, 3},   {"costumeBrolk_3", &Profile::costumeBrolk, 4},
    {"costumeVesk_0", &Profile::costumeVesk, 1},     {"costumeLirra_0", &Profile::costumeLirra, 1},
    {"costumeMaiden_0", &Profile::costumeMaiden, 1}, {"costumePavrik_0", &Profile::costumePavrik, 1},
};

struct NamedCostume {
    const char* name;
    u32 number;
};
const NamedCostume kNamedCostumes[] = {{"cheat_a", kBrolkSafariCostume}, {"cheat_b", kBrolkSnorkelCostume}};

// By effective difficulty 0 to 4.
constexpr f32 kStatsScales[] = {0.5f, 0.8f, 1.0f, 1.5f, 2.0f};
constexpr f32 kAttackScales[] = {1.0f, 0.5f, 1.0f, 2.0f, 3.0f};
constexpr f32 kCombatScales[] = {0.1f, 0.7f, 1.0f, 1.5f, 2.0f};

struct BodyFactor {
    const char* body;
    f32 factor;
};
const BodyFactor kCostumeScales[] = {{"brolk_knight", 1.1f}, {"vesk_2", 1.2f}, {"brolk_swim", 0.8f}};
const BodyFactor kFairyFactors[] = {{"brolk_regal", 1.25f},
                                    {"brolk_pirate", 1.1f},
                                    {"brolk_swim", 1.4f},
                                    {"lirra_funeral", 1.2f},
                                    {"sleeping_maiden_funeral", 1.2f}};
const BodyFactor kDamageFactors[] = {{"brolk_pirate", 1.1f}, {"pavrik_2", 1.2f}};
constexpr f32 kFairyBonus = 1.4f;
constexpr f32 kDamageBonus = 1.2f;

struct CommentaryRow {
    s32 menuIndex;
    const char* key;
    const char* track;
};
const CommentaryRow kCommentaries[] = {
    {2, "commentary_0", "com_docks"},     {7, "commentary_1", "com_academy"},
    {9, "commentary_2", "com_prison"},    {13, "commentary_3", "com_lake"},
    {19, "commentary_4", "com_hills"},    {21, "commentary_5", "com_queen"},
    {22, "commentary_6", "com_workshop"}, {25, "commentary_7", "com_catacombs"},
    {26, "commentary_8", "com_rundown"},
};
constexpr s32 kUnlocalisedLanguages[] = {0, 5}; // English and Dutch keep the plain track

// The shift is unsigned so that bit 31 is well defined. Callers must rule out kNoUnlockable and
// other values outside 0 to 31 first.
u32 bitOf(s32 bit)
{
    return u32(1) << bit;
}

// Works for any table whose rows have a key member. A null key matches nothing and gives null,
// like an unknown one.
template <typename Row, int N> const Row* findRow(const Row (&rows)[N], const char* key)
{
    for (const Row& row : rows)
        if (key && std::strcmp(row.key, key) == 0)
            return &row;
    return nullptr;
}

// Compares whole names, so the "brolk_knight" row does not apply to "brolk_knight_2". The name
// must not be null, which the callers check; a body without a row gets the neutral 1.0.
template <int N> f32 bodyFactor(const BodyFactor (&rows)[N], const char* body)
{
    for (const BodyFactor& row : rows)
        if (std::strcmp(row.body, body) == 0)
            return row.factor;
    return 1.0f;
}

// The array parameter's size ties each table to exactly kMaxDifficulty + 1 entries. Difficulty 3
// picks the fourth entry: 1.5 for stats, 2.0 for attack and 1.5 for combat.
f32 scaleByDifficulty(const f32 (&scales)[kMaxDifficulty + 1], u32 difficulty)
{
    return difficulty <= kMaxDifficulty ? scales[difficulty] : 1.0f;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool inRange(s32 value, s32 limit)
{
    return value >= 0 && value < limit;
}

bool keyBitSet(u32 mask, const char* key)
{
    const s32 bit = Profile::unlockableBit(key);
    return bit != kNoUnlockable && (mask & bitOf(bit)) != 0;
}

// Used on the u8 achievement bytes as well as on u32 words. The arithmetic is done in 32 bits, and
// the cast brings the result back to the word's own width.
template <typename Word> void assignBit(Word& word, s32 bit, bool on)
{
    word = Word(on ? word | bitOf(bit) : word & ~bitOf(bit));
}

} // namespace

void Profile::reset()
{
    // A fresh Profile supplies the defaults from the field initialisers. Fields are copied one by
    // one so that options such as difficulty and volume survive; a new field that should be reset
    // has to be added to this list.
    const Profile defaults;
    demoMode = defaults.demoMode;
    fixedNormalDifficulty = defaults.fixedNormalDifficulty;
    version = defaults.version;
    chapMax = defaults.chapMax;
    lvlMax = defaults.lvlMax;
    chapNext = defaults.chapNext;
    lvlNext = defaults.lvlNext;
    dinars = defaults.dinars;
    std::memcpy(achieveData, defaults.achieveData, sizeof(achieveData));
    std::memcpy(chalices, defaults.chalices, sizeof(chalices));
    parchment = defaults.parchment;
    costumeBrolk = defaults.costumeBrolk;
    costumeVesk = defaults.costumeVesk;
    costumeLirra = defaults.costumeLirra;
    costumeMaiden = defaults.costumeMaiden;
    costumePavrik = defaults.costumePavrik;
    unlockables = defaults.unlockables;
    selUnlockables = defaults.selUnlockables;
    language = defaults.language;
}

bool Profile::isLevelUnlocked(s32 chapter, s32 level) const
{
    if (!inRange(chapter, kAchievementChapters) || !inRange(level, kAchievementLevels))
        return false;
    // Chapters before chapMax are open in full, and in chapMax itself the levels up to lvlMax.
    // With chapMax 3 and lvlMax 2, chapter 2 level 7 is open, chapter 3 level 2 is open and
    // chapter 3 level 3 is not.
    return u32(chapter) < chapMax || (u32(chapter) == chapMax && u32(level) <= lvlMax);
}

s32 Profile::unlockableBit(const char* key)
{
    const UnlockableRow* row = findRow(kUnlockables, key);
    return row ? row->bit : kNoUnlockable;
}

bool Profile::hasUnlockable(const char* key) const
{
    return keyBitSet(unlockables, key);
}
bool Profile::isSelected(const char* key) const
{
    return keyBitSet(selUnlockables, key);
}

void Profile::setSelected(const char* key, bool on)
{
    const s32 bit = unlockableBit(key);
    if (bit != kNoUnlockable)
        assignBit(selUnlockables, bit, on);
}

void Profile::purchase(const char* key, u32 price)
{
    const s32 bit = unlockableBit(key);
    if (bit == kNoUnlockable || price > dinars)
        return;
    // The price was compared with the balance above, so this subtraction cannot wrap below zero.
    dinars -= price;
    unlockables |= bitOf(bit);
}

void Profile::addDinars(u32 amount)
{
    // Compares the amount with the room left instead of adding first, because the sum itself could
    // wrap. With a balance of 0xFFFFFFF0 the room is 15, so adding 32 stores 0xFFFFFFFF.
    dinars = amount > 0xFFFFFFFFu - dinars ? 0xFFFFFFFFu : dinars + amount;
}

void Profile::giftCash(s32 which)
{
    for (const CashGift& gift : kOnceOnlyGifts) {
        if (gift.which != which)
            continue;
        if (!hasUnlockable(gift.takenKey)) {
            addDinars(gift.amount);
            // Buying at price 0 passes the money check whatever the balance is and sets the bit
            // that blocks a second payment.
            purchase(gift.takenKey, 0);
        }
        // Leaves even when the gift was already taken; otherwise a repeated request for gift 1 or
        // 2 would fall through to the 2500 below.
        return;
    }
    addDinars(kRepeatedGift);
}

void Profile::unlockAllLevels()
{
    constexpr u32 kLastIndex = 8;
    if (chapMax < kLastIndex) {
        chapMax = kLastIndex;
        // A level count belongs to its chapter, so raising the chapter drops the old one. From
        // chapter 3 level 10 the result is 8 and 8, while chapter 8 level 10 keeps its 10.
        lvlMax = 1;
    }
    if (lvlMax < kLastIndex)
        lvlMax = kLastIndex;
}

const char* Profile::costumeBodyName(const char* baseName) const
{
    if (!baseName)
        return nullptr;
    // Costume 0 and numbers above 6 give null, so the subtraction never indexes outside the array.
    // Number 5 gives index 4, "brolk_safari".
    if (startsWith(baseName, kBrolkPrefix))
        return costumeBrolk >= 1 && costumeBrolk <= kBrolkCostumes ? kBrolkBodies[costumeBrolk - 1] : nullptr;
    for (const CostumePrefix& row : kOtherCostumes)
        if (startsWith(baseName, row.prefix))
            return this->*row.costume == 1 ? row.body : nullptr;
    return nullptr;
}

// Falls back to the caller's own pointer when no costume is worn, the path cannot be formatted or
// the body resource is not found. A null base name therefore comes back as null.
const char* Profile::resolveCostumeBody(const char* baseName) const
{
    const char* costume = costumeBodyName(baseName);
    if (!costume)
        return baseName;
    FixedString<260> resourceName;
    if (resourceName.format("characters/%s", costume) < 0)
        return baseName;
    return ResourceManager::find(resourceName.c_str(), makeResourceTag("body")) ? costume : baseName;
}

bool Profile::costumeSelected(const char* key, bool toggle)
{
    const CostumeKey* row = findRow(kCostumeKeys, key);
    if (!row)
        return true;
    u32& costume = this->*row->costume;
    if (!toggle)
        return costume == row->number;
    // Each character has a single costume number, so putting one on replaces the other. With
    // costumeBrolk at 2, toggling costumeBrolk_0 gives 1, and toggling it again gives 0, the
    // standard body.
    if (hasUnlockable(row->key))
        costume = costume == row->number ? 0 : row->number;
    return true;
}

bool Profile::commentarySelected(const char* key, bool toggle)
{
    if (!toggle)
        return isSelected(key);
    if (hasUnlockable(key))
        setSelected(key, !isSelected(key));
    return true;
}

// Sets the number directly, with no ownership test. Toggling a bought Brolk costume afterwards
// replaces it.
void Profile::costumeCheat(const char* name)
{
    for (const NamedCostume& costume : kNamedCostumes)
        if (name && std::strcmp(costume.name, name) == 0)
            costumeBrolk = costume.number;
}

bool Profile::hasChalice(s32 level, s32 chalice) const
{
    if (!inRange(level, kChaliceLevels) || !inRange(chalice, kChalicesPerLevel))
        return true;
    // Level 5, chalice 3 is bit 43, which is bit 11 of word 1. The largest pair, 31 and 7, is bit
    // 255, the top bit of word 7.
    const s32 bit = level * kChalicesPerLevel + chalice;
    return (chalices[bit / 32] & bitOf(bit % 32)) != 0;
}

void Profile::setChalice(s32 level, s32 chalice, bool on)
{
    if (!inRange(level, kChaliceLevels) || !inRange(chalice, kChalicesPerLevel))
        return;
    const s32 bit = level * kChalicesPerLevel + chalice;
    assignBit(chalices[bit / 32], bit % 32, on);
}

bool Profile::hasParchment(s32 index) const
{
    // The range test comes first because shifting by a negative index or by 32 and more is
    // undefined.
    return !inRange(index, kParchments) || (parchment & bitOf(index)) != 0;
}

void Profile::setParchment(s32 index, bool on)
{
    if (inRange(index, kParchments))
        assignBit(parchment, index, on);
}

bool Profile::hasAchievement(s32 chapter, s32 level, s32 type) const
{
    if (!inRange(chapter, kAchievementChapters) || !inRange(level, kAchievementLevels) || !inRange(type, 8))
        return true;
    // Chapter 2, level 3 is byte 2 x 8 + 3 = 19, and the type picks one of its 8 bits.
    return (achieveData[chapter * kAchievementLevels + level] & bitOf(type)) != 0;
}

void Profile::setAchievement(s32 chapter, s32 level, s32 type, bool on)
{
    if (!inRange(chapter, kAchievementChapters) || !inRange(level, kAchievementLevels) || !inRange(type, 8))
        return;
    assignBit(achieveData[chapter * kAchievementLevels + level], type, on);
}

bool Profile::canLowerDifficulty() const
{
    if (difficulty == 0)
        return false;
    // Only the step from 1 to 0 needs a purchase.
    return difficulty != 1 || hasUnlockable(kLowestDifficultyKey);
}

bool Profile::canRaiseDifficulty() const
{
    if (difficulty >= kMaxDifficulty)
        return false;
    // Only the step from 3 to 4 needs a purchase; written as an addition, the test has no
    // underflow at 0.
    return difficulty + 1 < kMaxDifficulty || hasUnlockable(kHighestDifficultyKey);
}

// Works on the stored difficulty, not the effective one, so a step taken while the level is fixed
// at normal shows in the scales once the fixing ends.
u32 Profile::steppedDifficulty(bool up) const
{
    if (up)
        return canRaiseDifficulty() ? difficulty + 1 : difficulty;
    // The only level that can be locked below is 0, and nothing lies below it to skip to.
    return canLowerDifficulty() ? difficulty - 1 : difficulty;
}

f32 Profile::statsDifficultyScale() const
{
    return scaleByDifficulty(kStatsScales, effectiveDifficulty());
}
f32 Profile::attackDifficultyScale() const
{
    return scaleByDifficulty(kAttackScales, effectiveDifficulty());
}
f32 Profile::combatDifficultyScale() const
{
    return scaleByDifficulty(kCombatScales, effectiveDifficulty());
}

f32 Profile::costumeScale(const char* bodyName) const
{
    return bodyName && *bodyName ? bodyFactor(kCostumeScales, bodyName) : 1.0f;
}

f32 Profile::fairyBonusScale(const char* bodyName) const
{
    if (!bodyName || !*bodyName)
        return 1.0f;
    const f32 scale = bodyFactor(kFairyFactors, bodyName);
    // Owning the bonus is enough; its selected bit is not consulted. The factors multiply, so
    // "brolk_swim" with the bonus gets 1.4 x 1.4 = 1.96, and a body without a row gets 1.4.
    return hasUnlockable(kFairyBonusKey) ? scale * kFairyBonus : scale;
}

f32 Profile::damageBonusScale(const char* bodyName) const
{
    if (!bodyName || !*bodyName)
        return 1.0f;
    const f32 scale = bodyFactor(kDamageFactors, bodyName);
    return hasUnlockable(kDamageBonusKey) ? scale * kDamageBonus : scale;
}

const char* Profile::commentaryTrack(const char* defaultTrack, s32 menuIndex, s32 language,
                                     const char* languageCode) const
{
    // Static so that the returned pointer outlives the call; a caller that needs the name past the
    // next call has to copy it.
    static FixedString<64> track;
    for (const CommentaryRow& row : kCommentaries) {
        if (row.menuIndex != menuIndex || !isSelected(row.key))
            continue;
        // An absent language code also selects the plain name, which avoids a trailing underscore.
        // For menu index 7 with commentary_1 on, a code "fr" and language 1 give "com_academy_fr",
        // while language 5 gives "com_academy".
        bool plain = !languageCode || !*languageCode;
        for (s32 unlocalised : kUnlocalisedLanguages)
            plain = plain || language == unlocalised;
        if (plain)
            track.assign(row.track);
        else
            track.format("%s_%s", row.track, languageCode);
        return track.c_str();
    }
    return defaultTrack;
}
