#include "gameobject/behavior/PlayDialog.h"

#include "audio/AudioBus.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "core/Matrix.h"
#include "core/ResourceManager.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/nodes/SoundFxNodes.h"
#include "script/ScriptCall.h"

#include <cmath>
#include <cstring>

namespace {

constexpr f32 kSlowMotionDialogPitch = -0.35f; // times the slow-motion pitch drop
constexpr f32 kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr Vec3 kBasis[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

// Characters whose jaw bones were rigged the other way round.
struct JawOverride {
    const char* species;
    s32 axis; // -1: the computed one
    bool reverse;
};
constexpr JawOverride kJawOverrides[] = {
    {"lirra_troll", 2, true},
    {"vesk_1", 2, true},
    {"captain_barb", 2, true},
    {"bakle", -1, true},
};

// The first of rows 0..2 of the rest matrix whose first component outweighs its other two; 0 when
// none does.
s32 restAxis(const BoneDef& bone)
{
    Matrix44 rest;
    BonePose::composeLocal(bone, {1.0f, 1.0f, 1.0f}, bone.bind, rest);
    for (s32 row = 0; row < 3; ++row) {
        const f32 x = std::fabs(rest(row, 0));
        if (x > std::fabs(rest(row, 1)) && x > std::fabs(rest(row, 2)))
            return row;
    }
    return 0;
}

} // namespace

PooledBehaviorFactory<PlayDialog> PlayDialog::pool("PlayDialog", 4);

bool JawMotion::advance(const SoundDefinition& line, f32 dt, f32 muteFactor)
{
    if (!line.hasLipData())
        return false;
    elapsed += dt;
    if (elapsed > line.lipDuration)
        return false;
    const f32 target = f32(line.lipValueAt(elapsed)) / f32(line.lipPeak) * muteFactor;
    const f32 difference = target - value;
    if (std::fabs(difference) < kSnap)
        value = target;
    else if (std::isfinite(difference))
        value += difference * 0.5f;
    else
        value = target; // from a value that is no number, or to an infinite target: no halfway
    return true;
}

PlayDialog::PlayDialog(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    std::string soundName;
    if (!command.readString(soundName)) {
        finish();
        return;
    }
    startVoice(soundName.c_str());
    LuaRef function;
    if (command.readFunction(function) && !function.empty()) {
        const ScriptArgument argument = scriptTextArgument(soundName.c_str());
        callScriptFunction(function, &argument, 1);
    }
    if (!SoundVoices::fromHandle(voice)) {
        voice = nullptr;
        finish();
        return;
    }
    bool jawWanted = false;
    if (!command.readBool(jawWanted) || !jawWanted)
        return;
    command.readString(jawBoneName);
    character = owner ? owner->getCritter() : nullptr;
    if (!character) {
        finish();
        return;
    }
    findJaw();
}

PlayDialog::~PlayDialog()
{
    if (BonePose* pose = heldJaw()) {
        pose->flags &= u8(~BONE_LOCAL_EXTERNAL);
        const Vec3 translation = pose->local.row(3);
        mat44FromTranslation(pose->local, translation);
    }
    if (SoundVoice* playing = SoundVoices::fromHandle(voice)) {
        playing->stop();
        playing->release();
    }
}

void PlayDialog::startVoice(const char* soundName)
{
    sound = soundDefinition(ResourceManager::find(soundName, kSoundDefinitionTag));
    if (!sound)
        return;
    AudioBus::createTree();
    SoundVoice* started = SoundVoices::start(AudioBus::get(BUS_DIALOG), sound, BUS_DIALOG);
    if (!started)
        return;
    if (slowMotionSoundFlag)
        started->setPitch(kSlowMotionDialogPitch * slowMotionPitch);
    started->play(0.0f);
    voice = SoundVoices::handleOf(started);
}

void PlayDialog::findJaw()
{
    BodyInstance* body = character->primaryInstance();
    if (!body || !body->poses)
        return;
    BonePose* pose = jawBoneName.empty() ? nullptr : body->findBone(jawBoneName.c_str());
    if (!pose)
        pose = body->findBone(kDefaultJawBone);
    if (!pose)
        return;
    jawBone = s32(pose - body->poses);
    animateJaw = true;
    jawAxis = restAxis(*pose->definition);
    const char* species = character->getSpeciesName();
    for (const JawOverride& entry : kJawOverrides) {
        if (std::strcmp(species, entry.species) != 0)
            continue;
        if (entry.axis >= 0)
            jawAxis = entry.axis;
        reverseAxis = entry.reverse;
    }
}

BonePose* PlayDialog::heldJaw() const
{
    if (jawBone < 0)
        return nullptr;
    fw::GameObjectBase* owner = object.target();
    if (!owner || owner->getCritter() != character)
        return nullptr;
    BodyInstance* body = character->primaryInstance();
    if (!body || !body->poses || jawBone >= body->boneCount())
        return nullptr;
    return &body->poses[jawBone];
}

void PlayDialog::update(f32 elapsed)
{
    SoundVoice* playing = SoundVoices::fromHandle(voice);
    if (!playing || !playing->isPlaying()) {
        if (playing)
            playing->release();
        voice = nullptr;
        finish();
        return;
    }
    if (!animateJaw)
        return;
    BonePose* pose = heldJaw();
    if (!pose) {
        animateJaw = false;
        return;
    }
    pose->flags |= BONE_LOCAL_EXTERNAL;
    const f32 muteFactor = character->species ? character->species->lipsyncMuteFactor : 1.0f;
    if (!jaw.advance(*sound, elapsed, muteFactor)) {
        animateJaw = false; // the jaw stays where the lip data left it
        return;
    }
    turnJaw(*pose);
}

void PlayDialog::turnJaw(BonePose& pose)
{
    // The axis is read from the local matrix the first time only: a later read would take the row
    // of this behaviour's own rotation, which leaves the axis where it was only for a jaw whose
    // row is a basis vector, and would make any other jaw wander.
    if (!turnAxisKnown) {
        turnAxis = pose.local.row(jawAxis);
        if (reverseAxis)
            turnAxis = -turnAxis;
        // A degenerate row gives no axis: the basis vector of the row stands in, never a division by 0.
        if (!(vec3LengthSq(turnAxis) > 0.0f) || !vec3IsFinite(turnAxis))
            turnAxis = kBasis[jawAxis] * (reverseAxis ? -1.0f : 1.0f);
        turnAxisKnown = true;
    }
    const Vec3 translation = pose.local.row(3);
    mat44FromAxisAngle(pose.local, turnAxis, jaw.value * -JawMotion::kOpenDegrees * kDegreesToRadians);
    pose.local.setRow(3, translation);
}
