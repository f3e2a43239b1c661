/*
 * Turns contact callbacks into sounds. Each two-body callback first puts the pair in a fixed
 * order, so that it leads to the same state whichever way round it arrives. A confirmed contact
 * may start a one-shot impact, which is then left to its voice; a processed contact starts a loop
 * in one of the body's two slots, and update fades, pitches, swaps and ends these loops. states
 * holds raw body pointers, so a body must pass through entityRemoved before it dies.
 */
#include "physics/PhysicsContactListener.h"

#include "core/DebugOption.h"
#include "core/Random.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr u32 kImpactFlags = 0x20;
constexpr u32 kLoopFlags = 0x30;
constexpr f32 kImpactCooldown = 0.5f;
// The limits ending in Sq are compared with squared lengths, which spares a square root: 2.0 is a
// speed of about 1.41, and 1000 for the partner a spin of about 31.6.
constexpr f32 kImpactSpeedSq = 2.0f;
constexpr f32 kSpinSq = 1.0f;
constexpr f32 kGlancing = 0.3f;
constexpr f32 kRollSpeedSq = 0.5f;
constexpr f32 kPartnerSpinSq = 1000.0f;
constexpr f32 kFadeIn = 0.25f;
constexpr f32 kFadeOut = 0.5f;
constexpr f32 kQuiet = -20.0f; // dB at either end of a fade
constexpr u16 kProcessDelay = 2;

// Null until setVoices is called. findSoundNamed then finds nothing, and playImpact and startLoop
// use this pointer only after it has returned a sound.
ContactSoundVoices* soundVoices = nullptr;
DebugOption* drawSoundsOption = nullptr;

struct RegisterSoundOption {
    RegisterSoundOption() { registerDebugOption(drawSoundsOption, "physics/draw rigid body sfx", 0, 0, 2); }
} registerSoundOption;

Vec3 toVec3(phys::Vec3 v)
{
    return {v.x, v.y, v.z};
}

// A higher rank is more mobile. A dynamic crate on a fixed floor is 2 against 0, so ordered makes
// the crate the sounding body and the floor its partner.
int rank(const phys::RigidBody& body)
{
    switch (body.motionType()) {
    case phys::MOTION_FIXED:
        return 0;
    case phys::MOTION_KEYFRAMED:
        return 1;
    default:
        return 2;
    }
}

// The more mobile body first; between equals, the one made first.
std::pair<const phys::RigidBody*, const phys::RigidBody*> ordered(const phys::RigidBody& a,
                                                                  const phys::RigidBody& b)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra > rb ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
    return a.serial() < b.serial() ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
}

s64 material(const phys::RigidBody& body)
{
    return body.hasProperty(PROPERTY_SOUND_MATERIAL) ? s64(body.getProperty(PROPERTY_SOUND_MATERIAL)) : 0;
}

// Linear velocities only: a body spinning on the spot has none, and so counts neither as hitting
// nor as rolling.
Vec3 relativeVelocity(const phys::RigidBody& body, const phys::RigidBody& partner)
{
    Vec3 v = toVec3(body.linearVelocity());
    if (partner.motionType() != phys::MOTION_FIXED)
        v = v - toVec3(partner.linearVelocity());
    return v;
}

f32 spinSq(const phys::RigidBody& body)
{
    return vec3LengthSq(toVec3(body.angularVelocity()));
}

// (value - low) / (high - low), 0 for an empty range (where the defaults leave every range).
f32 along(f32 value, f32 low, f32 high)
{
    return high != low ? (value - low) / (high - low) : 0.0f;
}

// materialSounds[m1][m2]; false unless every step is a table.
bool findEntry(s64 m1, s64 m2, LuaRef& entry)
{
    if (!g_luaState)
        return false;
    LuaRef globals;
    globals.setGlobals();
    if (globals.kindOf("materialSounds") != kLuaKindTable)
        return false;
    LuaRef sounds(globals, "materialSounds");
    LuaRef row;
    return sounds.getTableAt(int(m1), row) && row.getTableAt(int(m2), entry);
}

MaterialSound readEntry(const LuaRef& entry)
{
    MaterialSound s;
    s.velocityMin = entry.getFloat("velocityMin", s.velocityMin);
    s.velocityMax = entry.getFloat("velocityMax", s.velocityMax);
    s.pitchMin = entry.getFloat("pitchMin", s.pitchMin);
    s.pitchMax = entry.getFloat("pitchMax", s.pitchMax);
    s.volumeMin = entry.getFloat("volumeMin", s.volumeMin);
    s.volumeMax = entry.getFloat("volumeMax", s.volumeMax);
    s.massMin = entry.getFloat("massMin", s.massMin);
    s.massMax = entry.getFloat("massMax", s.massMax);
    s.minDistance = entry.getFloat("minDistance", s.minDistance);
    s.maxDistance = entry.getFloat("maxDistance", s.maxDistance);
    return s;
}

// The sound named under key: a string, or one entry drawn at random from an array of strings.
const void* findSoundNamed(const LuaRef& entry, const char* key)
{
    if (!soundVoices)
        return nullptr;
    const char* name = nullptr;
    if (entry.kindOf(key) == kLuaKindTable) {
        LuaRef names(entry, key);
        const int count = names.length();
        if (count > 0)
            name = names.getStringAt(int(randomInt(u32(count))), nullptr);
    } else {
        name = entry.getString(key, nullptr);
    }
    return name ? soundVoices->findSound(name) : nullptr;
}

struct PitchVolume {
    f32 pitch;  // semitones
    f32 volume; // dB
};

// Neither product is offset by its minimum before the clamp.
PitchVolume pitchAndVolume(const MaterialSound& s, const phys::RigidBody& body,
                           const phys::RigidBody& partner)
{
    const f32 speed = vec3Length(relativeVelocity(body, partner));
    const f32 pitch = std::clamp(along(speed, s.velocityMin, s.velocityMax) * (s.pitchMax - s.pitchMin),
                                 s.pitchMin, s.pitchMax);
    // An inverse mass of 0 counts as mass 0 instead of dividing by it. A mass of 20 in a range of
    // 0 to 40, with volumes 0 to 6, gives 0.5 * 6 = 3 dB.
    const f32 inverse = partner.inverseMass();
    const f32 mass = inverse != 0 ? 1.0f / inverse : 0.0f;
    const f32 volume =
        std::clamp(along(mass, s.massMin, s.massMax) * (s.volumeMax - s.volumeMin), s.volumeMin, s.volumeMax);
    return {pitch, volume};
}

void tune(ContactSoundVoice& voice, const MaterialSound& s, const PitchVolume& pv)
{
    voice.setVolume(pv.volume);
    // The script gives semitones and the voice takes octaves: a sum of 6 becomes 0.5.
    voice.setPitch((pv.pitch + s.pitchMin) / 12.0f);
    voice.setMinDistance(s.minDistance);
    voice.setMaxDistance(s.maxDistance);
}

} // namespace

PhysicsContactListener& PhysicsContactListener::instance()
{
    static PhysicsContactListener listener;
    return listener;
}

PhysicsContactListener::~PhysicsContactListener()
{
    clear();
}

void PhysicsContactListener::setVoices(ContactSoundVoices* voices)
{
    // Loops already playing keep the voices they started on until their slots are stopped.
    soundVoices = voices;
}

void PhysicsContactListener::attach(phys::RigidBody& body)
{
    if (body.hasCollisionListener(this))
        return;
    body.addEntityListener(this);
    body.addCollisionListener(this);
    body.setProcessContactCallbackDelay(kProcessDelay);
}

// The reset frees the slot for another partner and zeroes both fades. The voice is gone after
// stopAndRelease, so its pointer must not stay behind.
void PhysicsContactListener::stopSlot(SoundSlot& slot)
{
    if (slot.voice)
        slot.voice->stopAndRelease();
    slot = SoundSlot();
}

bool PhysicsContactListener::hasVoice(const BodySoundState& state)
{
    return state.slots[0].voice || state.slots[1].voice;
}

void PhysicsContactListener::removeState(const phys::RigidBody& body)
{
    auto it = states.find(&body);
    if (it == states.end())
        return;
    // Slots do not stop their voices when destroyed, so this comes before the erase; otherwise a
    // loop would play on with nobody holding it.
    for (SoundSlot& slot : it->second.slots)
        stopSlot(slot);
    states.erase(it);
}

void PhysicsContactListener::clear()
{
    for (auto& [body, state] : states)
        for (SoundSlot& slot : state.slots)
            stopSlot(slot);
    states.clear();
}

void PhysicsContactListener::debugDraw()
{
    // The states are walked, and nothing is drawn.
    for ([[maybe_unused]] const auto& state : states) {
    }
}

// Decides both when a loop may start and, in update, when it begins to fade out. A partner that is
// not fixed and spins too fast gives no loop.
bool PhysicsContactListener::isRollingOrSliding(const phys::RigidBody& body,
                                                const phys::RigidBody& partner) const
{
    return vec3LengthSq(relativeVelocity(body, partner)) >= kRollSpeedSq &&
           (partner.motionType() == phys::MOTION_FIXED || spinSq(partner) <= kPartnerSpinSq);
}

bool PhysicsContactListener::shouldPlayImpact(const phys::RigidBody& body, const phys::RigidBody& partner,
                                              const Vec3& normal) const
{
    if (impactCooldown > 0 || vec3LengthSq(relativeVelocity(body, partner)) < kImpactSpeedSq)
        return false;
    // A body that barely spins sounds at once. One that rolls must also move into the surface:
    // velocity (3, 0, 0) on a floor with normal (0, 0, 1) gives 0 and stays silent, while (3, 0,
    // -1) gives 1 / sqrt(10), about 0.32, and plays. The absolute value makes the normal's sign
    // irrelevant.
    if (spinSq(body) <= kSpinSq)
        return true;
    const Vec3 own = vec3Normalized(toVec3(body.linearVelocity()));
    return std::fabs(vec3Dot(own, normal)) >= kGlancing;
}

void PhysicsContactListener::playImpact(const phys::RigidBody& body, const phys::RigidBody& partner)
{
    // An entry made here without a loop has no voice and lasts only until the next update, which
    // erases it.
    states[&body];
    const s64 m1 = material(body), m2 = material(partner);
    LuaRef entry;
    // Two bodies without a material make no sound; if only the first has none, row 0 is tried.
    const bool found = m1 != 0 ? findEntry(m1, m2, entry) : m2 != 0 && findEntry(0, m2, entry);
    if (found) {
        const MaterialSound s = readEntry(entry);
        const void* sound = findSoundNamed(entry, "soundHit");
        if (ContactSoundVoice* voice = sound ? soundVoices->start(sound, kImpactFlags) : nullptr) {
            if (voice->isPositional())
                voice->setPosition(toVec3(body.position()));
            voice->setStartDelay(0);
            voice->returnToPoolWhenDone();
            tune(*voice, s, pitchAndVolume(s, body, partner));
        }
    }
    // Set even if no sound was found or no voice started. It is shared by all bodies, so one hit
    // holds back every impact for half a second.
    impactCooldown = kImpactCooldown;
}

void PhysicsContactListener::updateRollDrag(const phys::RigidBody& body, const phys::RigidBody& partner)
{
    startLoop(states[&body], body, partner);
}

void PhysicsContactListener::startLoop(BodySoundState& state, const phys::RigidBody& body,
                                       const phys::RigidBody& partner)
{
    SoundSlot* slot = nullptr;
    // A slot that already belongs to this partner comes first, then the first free one. With both
    // taken by others there is no loop, and a slot with a voice is left alone, so repeated
    // callbacks do not restart it.
    for (SoundSlot& s : state.slots)
        if (s.partner == &partner)
            slot = &s;
    for (SoundSlot& s : state.slots)
        if (!slot && !s.partner)
            slot = &s;
    if (!slot || slot->voice)
        return;
    LuaRef entry;
    if (!findEntry(material(body), material(partner), entry))
        return;
    const MaterialSound s = readEntry(entry);
    slot->velocityMin = s.velocityMin;
    slot->velocityMax = s.velocityMax;
    slot->pitchMin = s.pitchMin;
    slot->pitchMax = s.pitchMax;
    const bool rolling = spinSq(body) > kSpinSq;
    slot->kind = rolling ? 0 : 1;
    const void* sound = findSoundNamed(entry, rolling ? "soundRoll" : "soundDrag");
    if (!sound)
        return;
    const PitchVolume pv = pitchAndVolume(s, body, partner);
    slot->volume = pv.volume;
    slot->voice = soundVoices->startAt(kLoopFlags, sound, toVec3(body.position()), 0);
    if (slot->voice)
        tune(*slot->voice, s, pv);
    // Set even when startAt gave no voice, so that the next callback for this pair can come back
    // to this slot and try again.
    slot->partner = &partner;
}

void PhysicsContactListener::update(f32 dt)
{
    for (auto it = states.begin(); it != states.end();) {
        const phys::RigidBody& body = *it->first;
        for (SoundSlot& slot : it->second.slots) {
            if (!slot.voice || !slot.partner)
                continue;
            const phys::RigidBody& partner = *slot.partner;
            if (isRollingOrSliding(body, partner) && slot.voice->isPlaying()) {
                slot.voice->setPosition(toVec3(body.position()));
                if (slot.fadeIn < kFadeIn) {
                    // Rises in dB from -20 to the target: for a target of 0, 0.125 s gives 0.5 *
                    // 20 - 20 = -10 dB.
                    slot.fadeIn += dt;
                    slot.voice->setVolume(std::min(slot.fadeIn / kFadeIn, 1.0f) * (slot.volume - kQuiet) +
                                          kQuiet);
                }
                // With both limits 0 there is no range, and the pitch set by tune stays. Otherwise
                // a speed of 4 in a range of 2 to 6, with pitches 0 to 12, gives 6 semitones or
                // 0.5 octaves.
                if (slot.velocityMin != 0 || slot.velocityMax != 0) {
                    const f32 speed = vec3Length(relativeVelocity(body, partner));
                    const f32 p = std::clamp(along(speed, slot.velocityMin, slot.velocityMax) *
                                                     (slot.pitchMax - slot.pitchMin) +
                                                 slot.pitchMin,
                                             slot.pitchMin, slot.pitchMax);
                    slot.voice->setPitch(p / 12.0f);
                }
                const f32 spin = spinSq(body);
                if ((slot.kind == 1 && spin > kSpinSq) || (slot.kind == 0 && spin < kSpinSq)) {
                    // partner refers to the body, not to the slot's pointer, so it stays valid
                    // once the slot is cleared. startLoop then picks the sound for the new spin;
                    // it changes this state but not the map, so the iterator holds.
                    stopSlot(slot);
                    startLoop(it->second, body, partner);
                }
            } else if (slot.fadeOut < kFadeOut) {
                slot.fadeOut += dt;
                slot.voice->setVolume(slot.volume +
                                      std::min(slot.fadeOut / kFadeOut, 1.0f) * (kQuiet - slot.volume));
            } else {
                stopSlot(slot);
            }
        }
        // A state with no voice left goes here, including one whose loop startLoop could not
        // replace.
        it = hasVoice(it->second) ? std::next(it) : states.erase(it);
    }
    if (drawSoundsOption && drawSoundsOption->value)
        debugDraw();
    // Runs on below 0, which shouldPlayImpact treats like 0.
    impactCooldown -= dt;
}

void PhysicsContactListener::contactPointConfirmed(const phys::ContactPointEvent& event)
{
    const auto [body, partner] = ordered(*event.bodyA, *event.bodyB);
    const Vec3 normal = vec3Normalized(
        {event.point.separatingNormal.x, event.point.separatingNormal.y, event.point.separatingNormal.z});
    if (shouldPlayImpact(*body, *partner, normal))
        playImpact(*body, *partner);
}

void PhysicsContactListener::contactPointRemoved(phys::RigidBody& a, phys::RigidBody& b)
{
    const auto [body, partner] = ordered(a, b);
    auto it = states.find(body);
    if (it == states.end())
        return;
    // No fade here: the loop for this partner is cut at once, unlike one that merely slows down.
    for (SoundSlot& slot : it->second.slots)
        if (slot.partner == partner)
            stopSlot(slot);
    if (!hasVoice(it->second))
        states.erase(it);
}

void PhysicsContactListener::contactProcess(phys::RigidBody& a, phys::RigidBody& b)
{
    const auto [body, partner] = ordered(a, b);
    if (isRollingOrSliding(*body, *partner))
        updateRollDrag(*body, *partner);
}

void PhysicsContactListener::entityRemoved(phys::RigidBody& body)
{
    body.removeEntityListener(this);
    body.removeCollisionListener(this);
    removeState(body);
    // Other bodies may hold this one as their partner, and update would read its velocity through
    // that pointer. States emptied here are left for the next update to erase.
    for (auto& [owner, state] : states)
        for (SoundSlot& slot : state.slots)
            if (slot.partner == &body)
                stopSlot(slot);
}
