// Attack property records: the extra parameters of one mechanic of an attack (charge levels, throw
// and launch keys, projectile effects, dive speeds, range limits, input patterns...), read from
// the script table "combatattackproperties_list" into one table keyed by char + name + the type
// number. The type number is the attack's hit-type number and picks the payload's layout; a
// record under "default" + the type number stands in for an attack without its own.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <memory>
#include <string>
#include <vector>

class LuaRef;
struct CombatAttackData;

// Every payload derives from this; the type number tells its layout (below).
struct AttackPropertyPayload {
    virtual ~AttackPropertyPayload() = default;
};

// Type 3, and the head of type 6: the throw and launch keys.
struct ThrowKeysPayload : AttackPropertyPayload {
    f32 minDist = 0.0f;
    Vec3 minDir{};
    s32 minLvl = 1;
    f32 maxDist = 0.0f;
    Vec3 maxDir{};
    s32 maxLvl = 1;
    f32 catchMintime = 1.0f;
};
// Type 6.
struct ThrowCarriedPayload : ThrowKeysPayload {
    f32 timePerLvl = 0.0f;
    f32 distPerLvl = 0.0f;
    f32 gravity = 9.8f;
};
// Types 4 ("animname_run", "secondaryattack"), 22 ("shotfx", "attackdata"): two texts.
struct TextPairPayload : AttackPropertyPayload {
    std::string first;
    std::string second;
};
// Type 12: the spin and tap input pattern.
struct InputPatternPayload : AttackPropertyPayload {
    std::vector<s32> tap;
    std::vector<s32> release;
    bool stick = false;
    f32 tapRate = 0.0f;
    f32 spinRate = 0.0f; // radians per second (the script gives degrees)
};
// Types 28 ("dir", "mag") and 58 ("dir" normalised unless zero, "force").
struct DirectionPayload : AttackPropertyPayload {
    Vec3 dir{};
    f32 magnitude = 0.0f;
};
// Type 40 (and 31, always empty): effect entries in list order.
struct EffectListPayload : AttackPropertyPayload {
    struct Entry {
        s32 loc = 0;
        std::string name;
        s32 flag = 0;
    };
    std::vector<Entry> entries;
};
// Every other type with a payload: its numbers in key order, an integer and a text.
//   9 maxdist, distpersecond | 18 minrange, maxrange | 19, 24 chargelevel | 20 maxchargelevel
//   34, 52, 53 time | 35 maxtime, maxradius, text secondaryattack | 38 divestart, diveend,
//   maxdivespeed | 42 maxdist | 43 time, scaler | 45 time, helpPlayerTime
//   51 integer maxattackers | 57 distSmashableCutoff
struct ValuesPayload : AttackPropertyPayload {
    f32 values[3] = {};
    s32 integer = 0;
    std::string text;
};

struct CombatAttackProperties {
    s32 type = 0;
    std::string charKey; // the linked base of the character loaded for
    std::unique_ptr<AttackPropertyPayload> data; // none for a type without payload

    // The payload of the type read from the entry; none for a type without one.
    static std::unique_ptr<AttackPropertyPayload> allocateNewType(const LuaRef& table, s32 type);
    // The records of one character ("" loads the default records); a second load does nothing.
    static void loadList(const char* characterName);

    // The payload as its layout, or null when there is none.
    template <typename Payload> const Payload* as() const { return static_cast<const Payload*>(data.get()); }
};

// The record of the attack's char + name + type + type number, else "default" + the type number.
const CombatAttackProperties* findAttackProperties(const CombatAttackData& record, s32 type);
bool isAttackPropertiesLoaded(const char* characterName);
void freeAttackProperties();
int attackPropertiesCount();

struct ThrowReading {
    f32 distance = 0.0f;
    Vec3 direction{};
    s32 level = 0;
};
ThrowReading interpolateByLevel(const ThrowKeysPayload& p, s32 level);
ThrowReading interpolateByDistance(const ThrowKeysPayload& p, f32 distance);
