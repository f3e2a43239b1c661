// The node type catalogue: the 61 types of the scene's node graphs, each with its parent and its
// own attributes (name, type code, default), built into descriptors by a static registrar before
// the entry point runs. Content is written against exactly these names and indices; an
// attribute's index is its type's first index plus its position, so the tables list no indices.
// Types with the same attributes share a table ("pEmitter" and "pBodyEmitter", "pSystem" and
// "pSystemB").
#include "core/ResourceType.h"
#include "scene/NodeGraphResource.h"
#include "scene/NodeType.h"

#include <memory>
#include <span>
#include <vector>

namespace {

// One row of a type's table. It holds no index, because NodeCatalogue derives that from the row's
// position: inserting, removing or moving a row renumbers the rows after it and the attributes of
// every type derived from this one.
struct AttributeDesc {
    const char* name;
    // Node::isSavedAttribute tests the output flag in this code, so changing a code can change
    // which values a saved state holds and shift the ones behind them in the stream.
    u32 typeCode;
    f32 defaultValue;
};

// The recipe for one descriptor. The span takes its length from the table array, so no count has
// to be kept in step; an empty pair of braces stands for a type that adds nothing to its parent.
struct TypeDesc {
    const char* name;
    const char* parent;
    std::span<const AttributeDesc> attributes;
    s32 repeatCount; // the last repeatCount attributes form the repeating group
};

// The root has no attributes, so a type directly under "node" starts at 0: inputs[i] is attribute
// i, "index" is 16 and "output" is 17.
const AttributeDesc kCombinerAttributes[] = {
    {"inputs[0]", 35, 0.0f},  {"inputs[1]", 35, 0.0f},  {"inputs[2]", 35, 0.0f},  {"inputs[3]", 35, 0.0f},
    {"inputs[4]", 35, 0.0f},  {"inputs[5]", 35, 0.0f},  {"inputs[6]", 35, 0.0f},  {"inputs[7]", 35, 0.0f},
    {"inputs[8]", 35, 0.0f},  {"inputs[9]", 35, 0.0f},  {"inputs[10]", 35, 0.0f}, {"inputs[11]", 35, 0.0f},
    {"inputs[12]", 35, 0.0f}, {"inputs[13]", 35, 0.0f}, {"inputs[14]", 35, 0.0f}, {"inputs[15]", 35, 0.0f},
    {"index", 259, 0.0f},     {"output", 259, 0.0f},
};

// Operands and results lie in runs of three after "function": in0 at 1 to 3, in1 at 4 to 6, out0
// at 7 to 9.
const AttributeDesc kMathNodeAttributes[] = {
    {"function", 3, 0.0f}, {"in0X", 3, 0.0f},    {"in0Y", 3, 0.0f}, {"in0Z", 3, 0.0f},
    {"in1X", 3, 0.0f},     {"in1Y", 3, 0.0f},    {"in1Z", 3, 0.0f}, {"out0X", 259, 0.0f},
    {"out0Y", 259, 0.0f},  {"out0Z", 259, 0.0f},
};

// "stable" and "unstable" start as opposites, 0 and 1. They come last, at 10 and 11, behind
// "output", "goal" and "state" at 7 to 9.
const AttributeDesc kToggleAttributes[] = {
    {"pause", 5, 0.0f},  {"turnOn", 5, 0.0f},  {"turnOff", 5, 0.0f}, {"toggle", 5, 0.0f},
    {"lock", 5, 0.0f},   {"onTime", 0, 0.0f},  {"offTime", 0, 0.0f}, {"output", 260, 0.0f},
    {"goal", 261, 0.0f}, {"state", 261, 0.0f}, {"stable", 5, 0.0f},  {"unstable", 5, 1.0f},
};

// This single row makes lodVisibility attribute 0 of each type under "dag", which
// DagNode::getEffectiveVisibility relies on when it reads values[0]. A second row here would push
// up the indices of all those types and break Locator::kLocalPositionX.
const AttributeDesc kDagAttributes[] = {
    {"lodVisibility", 5, 1.0f},
};

// Takes indices 1 to 9, after lodVisibility. The scales default to 1, since 0 would collapse the
// node. "joint" adds no rows, so it has the same ten attributes.
const AttributeDesc kTransformAttributes[] = {
    {"translateX", 1, 0.0f}, {"translateY", 1, 0.0f}, {"translateZ", 1, 0.0f},
    {"rotateX", 2, 0.0f},    {"rotateY", 2, 0.0f},    {"rotateZ", 2, 0.0f},
    {"scaleX", 3, 1.0f},     {"scaleY", 3, 1.0f},     {"scaleZ", 3, 1.0f},
};

// Follows the ten attributes of "transform": cameraDistance is 10 and output[i] is 11 + i, up to
// 20.
const AttributeDesc kLodAttributes[] = {
    {"cameraDistance", 1, 0.0f}, {"output[0]", 4, 0.0f}, {"output[1]", 4, 0.0f}, {"output[2]", 4, 0.0f},
    {"output[3]", 4, 0.0f},      {"output[4]", 4, 0.0f}, {"output[5]", 4, 0.0f}, {"output[6]", 4, 0.0f},
    {"output[7]", 4, 0.0f},      {"output[8]", 4, 0.0f}, {"output[9]", 4, 0.0f},
};

// Must stay the first rows of "locator": they land on 1, 2 and 3, the slots
// Locator::getWorldPosition reads. Types derived from "locator" begin their own attributes at 4.
const AttributeDesc kLocatorAttributes[] = {
    {"localPositionX", 1, 0.0f},
    {"localPositionY", 1, 0.0f},
    {"localPositionZ", 1, 0.0f},
};

// The colour takes 4 to 6, intensity 7 and the two angles 8 and 9.
const AttributeDesc kLightAttributes[] = {
    {"colorR", 4, 0.0f},    {"colorG", 4, 0.0f},    {"colorB", 4, 0.0f},
    {"intensity", 3, 0.0f}, {"coneAngle", 2, 0.0f}, {"penumbraAngle", 2, 0.0f},
};

// The parent is "dag" and not "locator", so there is no local position and "touch" is attribute 1.
// The 26 rows end at 26, below 30, which leaves each attribute a dirty bit of its own.
const AttributeDesc kPlatformAttributes[] = {
    {"touch", 21, 0.0f},
    {"whack", 21, 0.0f},
    {"lightAsCritter", 13, 0.0f},
    {"actionButton", 21, 0.0f},
    {"actionButtonPressure", 20, 0.0f},
    {"joystickEnable", 13, 0.0f},
    {"joystickOn", 21, 0.0f},
    {"joystickX", 20, 0.0f},
    {"joystickY", 20, 0.0f},
    {"gameVisible", 12, 1.0f},
    {"gameSolid", 13, 1.0f},
    {"gameInW", 11, 0.0f},
    {"gameInX", 11, 0.0f},
    {"gameInY", 11, 0.0f},
    {"gameInZ", 11, 0.0f},
    {"gameOutW", 19, 0.0f},
    {"gameOutX", 19, 0.0f},
    {"gameOutY", 19, 0.0f},
    {"gameOutZ", 19, 0.0f},
    {"slippery", 13, 0.0f},
    {"pushEnable", 13, 0.0f},
    {"pushX", 11, 0.0f},
    {"pushY", 11, 0.0f},
    {"pushZ", 11, 0.0f},
    {"pushRadial", 11, 0.0f},
    {"MeshOffset", 11, 0.0f},
};

// Occupies 4 to 14. The two distances default to 1000 and 1, with the maximum listed before the
// minimum.
const AttributeDesc kSndfxAttributes[] = {
    {"enable", 5, 0.0f},         {"volume", 4, 0.0f},      {"pan", 3, 0.0f},       {"pitchAdjust", 3, 0.0f},
    {"maxDistance", 1, 1000.0f}, {"minDistance", 1, 1.0f}, {"attack", 0, 0.0f},    {"decay", 0, 0.0f},
    {"sustain", 3, 0.0f},        {"release", 0, 0.0f},     {"isPlaying", 5, 0.0f},
};

// The last 18 of the 22 rows repeat, so the group starts at "EntryEnable", attribute 8, and the
// four rows before it stand once. A row appended at the end without raising the repeat count would
// move the start of the group to "startOffset". "volume" and "Volume" are different attributes,
// told apart only by case, at 5 and 10.
const AttributeDesc kAuScriptAttributes[] = {
    {"enable", 5, 0.0f},      {"volume", 4, 0.0f},      {"isPlaying", 5, 0.0f},  {"probability", 3, 0.0f},
    {"EntryEnable", 3, 0.0f}, {"startOffset", 3, 0.0f}, {"Volume", 3, 0.0f},     {"VolumeShift", 3, 0.0f},
    {"Attack", 3, 0.0f},      {"Decay", 3, 0.0f},       {"Sustain", 3, 0.0f},    {"Release", 3, 0.0f},
    {"PitchOffset", 3, 0.0f}, {"PitchShift", 3, 0.0f},  {"FadeInTime", 3, 0.0f}, {"FadeOutTime", 3, 0.0f},
    {"MinDist", 3, 0.0f},     {"MaxDist", 3, 0.0f},     {"Pan", 3, 0.0f},        {"stopTrigger", 5, 0.0f},
    {"Loop", 5, 0.0f},        {"is3D", 5, 0.0f},
};

// Sits under "dag", so "enable" is attribute 1 here, where "sndfx" and "auScript" have it at 4.
const AttributeDesc kAuControlAttributes[] = {
    {"enable", 5, 0.0f},
    {"stop", 5, 0.0f},
    {"looped", 5, 0.0f},
    {"isPlaying", 5, 0.0f},
};

// Each bus has its volume at an even index and its pitch right after it: master at 0 and 1, sfx at
// 2 and 3, up to specialFx at 10 and 11.
const AttributeDesc kAudioBusManipulatorAttributes[] = {
    {"masterVolume", 3, 0.0f},    {"masterPitch", 3, 0.0f},     {"sfxVolume", 3, 0.0f},
    {"sfxPitch", 3, 0.0f},        {"dialogVolume", 3, 0.0f},    {"dialogPitch", 3, 0.0f},
    {"musicVolume", 3, 0.0f},     {"musicPitch", 3, 0.0f},      {"backgroundVolume", 3, 0.0f},
    {"backgroundPitch", 3, 0.0f}, {"specialFxVolume", 3, 0.0f}, {"specialFxPitch", 3, 0.0f},
};

// "teleported" is attribute 5, between the two attributes "teleport" at 4 and "clearTeleported" at
// 6.
const AttributeDesc kPlayerLocationAttributes[] = {
    {"teleport", 5, 0.0f},
    {"teleported", 261, 0.0f},
    {"clearTeleported", 5, 0.0f},
};

const AttributeDesc kLevelSwitchAttributes[] = {
    {"activate", 5, 0.0f},
};

// The field of view is attribute 6 and the only one of the three with a default other than 0.
const AttributeDesc kCameraAttributes[] = {
    {"enable", 5, 0.0f},
    {"followPlayer", 5, 0.0f},
    {"fov", 2, 90.0f},
};

// Sits directly under the root: startTime is 0 and currentTime, the last, is 6.
const AttributeDesc kTimerAttributes[] = {
    {"startTime", 0, 0.0f}, {"stopTime", 0, 0.0f}, {"rate", 3, 0.0f},          {"enable", 5, 0.0f},
    {"repeat", 5, 0.0f},    {"reset", 5, 0.0f},    {"currentTime", 256, 0.0f},
};

// The last four rows repeat, from "Active" at 4 to "End" at 7. "enable" at 0 belongs to the whole
// node and "Enable" at 5 to the group, so a search by name must respect case.
const AttributeDesc kSequencerAttributes[] = {
    {"enable", 5, 0.0f},   {"rate", 3, 0.0f},   {"currentSeg", 259, 0.0f}, {"currentTime", 256, 0.0f},
    {"Active", 261, 0.0f}, {"Enable", 5, 0.0f}, {"Start", 0, 0.0f},        {"End", 0, 0.0f},
};

const AttributeDesc kGameObjectAttributes[] = {
    {"spawn", 5, 0.0f},
};

// "output" is attribute 4 and not the last one; "distance" follows it at 5.
const AttributeDesc kDamperAttributes[] = {
    {"enable", 5, 0.0f},       {"goal", 3, 0.0f},     {"rate", 3, 0.0f},
    {"acceleration", 3, 0.0f}, {"output", 259, 0.0f}, {"distance", 3, 0.0f},
};

// Shared by two types with different parents, so the indices differ: "enable" is 4 in "pSystem",
// which derives from "locator", but 1 in "pSystemB", which derives from "dag". Code for both
// cannot use one set of index constants.
const AttributeDesc kPSystemAttributes[] = {
    {"enable", 5, 0.0f},
    {"emitRate", 3, 0.0f},
    {"updateRate", 3, 0.0f},
    {"sortOffset", 3, 0.0f},
};

// Agrees with kPRendererBAttributes only in its first four rows. Attribute 4 is perParticleAge1
// here and blendMode there, and color1R is 6 here and 5 there.
const AttributeDesc kPRendererAttributes[] = {
    {"enable", 5, 0.0f},       {"useZWrites", 5, 0.0f},      {"useLighting", 5, 0.0f},
    {"useDepthSort", 5, 0.0f}, {"perParticleAge1", 3, 0.0f}, {"perParticleAge2", 3, 0.0f},
    {"color1R", 3, 0.0f},      {"color1G", 3, 0.0f},         {"color1B", 3, 0.0f},
    {"color2R", 3, 0.0f},      {"color2G", 3, 0.0f},         {"color2B", 3, 0.0f},
    {"alpha1", 3, 0.0f},       {"alpha2", 3, 0.0f},          {"size1", 3, 0.0f},
    {"size2", 3, 0.0f},        {"maxSizeMode", 3, 0.0f},
};

// Colour, alpha and size each have their own pair of ages, where kPRendererAttributes has one pair
// in all. The 24 rows take 0 to 23.
const AttributeDesc kPRendererBAttributes[] = {
    {"enable", 5, 0.0f},    {"useZWrites", 5, 0.0f},  {"useLighting", 5, 0.0f}, {"useDepthSort", 5, 0.0f},
    {"blendMode", 3, 0.0f}, {"color1R", 3, 0.0f},     {"color1G", 3, 0.0f},     {"color1B", 3, 0.0f},
    {"color2R", 3, 0.0f},   {"color2G", 3, 0.0f},     {"color2B", 3, 0.0f},     {"colorAge1", 3, 0.0f},
    {"colorAge2", 3, 0.0f}, {"alpha1", 3, 0.0f},      {"alpha2", 3, 0.0f},      {"alphaAge1", 3, 0.0f},
    {"alphaAge2", 3, 0.0f}, {"size1", 3, 0.0f},       {"size2", 3, 0.0f},       {"sizeAge1", 3, 0.0f},
    {"sizeAge2", 3, 0.0f},  {"maxSizeMode", 3, 0.0f}, {"rps", 3, 0.0f},         {"rot", 2, 0.0f},
};

// Lands on 4, behind the locator's attributes, and is inherited by each type built on
// "pComponent", whose own rows therefore start at 5. The default of 1 leaves such a node enabled
// unless its content says otherwise.
const AttributeDesc kPComponentAttributes[] = {
    {"enable", 5, 1.0f},
};

// Both types that use this table derive from "pComponent", so the indices agree in both, from
// emitRate at 5 to localVelocityFactor at 17. The scale range defaults to 1 to 1, which is no
// variation.
const AttributeDesc kPEmitterAttributes[] = {
    {"emitRate", 3, 0.0f},
    {"positionVarianceX", 3, 0.0f},
    {"positionVarianceY", 3, 0.0f},
    {"positionVarianceZ", 3, 0.0f},
    {"velocityBaseX", 3, 0.0f},
    {"velocityBaseY", 3, 0.0f},
    {"velocityBaseZ", 3, 0.0f},
    {"velocityVarianceX", 3, 0.0f},
    {"velocityVarianceY", 3, 0.0f},
    {"velocityVarianceZ", 3, 0.0f},
    {"scaleRangeMin", 3, 1.0f},
    {"scaleRangeMax", 3, 1.0f},
    {"localVelocityFactor", 3, 0.0f},
};

// Shares names with kPEmitterAttributes but not positions: velocityBaseX is attribute 8 here and 9
// there. From kinkCountMin at 14 on, the rows come in pairs with the minimum first, ending at
// splitCountMax, 25.
const AttributeDesc kPBurstEmitterAttributes[] = {
    {"emitRate", 3, 0.0f},
    {"spacing", 3, 0.0f},
    {"maxCount", 3, 0.0f},
    {"velocityBaseX", 3, 0.0f},
    {"velocityBaseY", 3, 0.0f},
    {"velocityBaseZ", 3, 0.0f},
    {"velocityVarianceX", 3, 0.0f},
    {"velocityVarianceY", 3, 0.0f},
    {"velocityVarianceZ", 3, 0.0f},
    {"kinkCountMin", 3, 0.0f},
    {"kinkCountMax", 3, 0.0f},
    {"kinkRadialOffsetMin", 3, 0.0f},
    {"kinkRadialOffsetMax", 3, 0.0f},
    {"kinkAxialOffsetMin", 3, 0.0f},
    {"kinkAxialOffsetMax", 3, 0.0f},
    {"kinkSmoothnessMin", 3, 0.0f},
    {"kinkSmoothnessMax", 3, 0.0f},
    {"branchLevelMin", 3, 0.0f},
    {"branchLevelMax", 3, 0.0f},
    {"splitCountMin", 3, 0.0f},
    {"splitCountMax", 3, 0.0f},
};

// maxDistance is attribute 7 here, but 6 in "pGravity" and "pSink".
const AttributeDesc kPAcceleratorAttributes[] = {
    {"nearMagnitude", 3, 0.0f},
    {"farMagnitude", 3, 0.0f},
    {"maxDistance", 3, 0.0f},
};

const AttributeDesc kPGravityAttributes[] = {
    {"magnitude", 3, 0.0f},
    {"maxDistance", 3, 0.0f},
};

const AttributeDesc kPVortexAttributes[] = {
    {"radius", 3, 0.0f},
};

// The first two rows match those of kPSphereDeflectorAttributes, so both deflectors have
// normalFactor at 5 and tangentalFactor at 6; the sphere adds its radius at 7. The spelling of the
// names is what content is matched against.
const AttributeDesc kPPlaneDeflectorAttributes[] = {
    {"normalFactor", 3, 0.0f},
    {"tangentalFactor", 3, 0.0f},
};

const AttributeDesc kPSphereDeflectorAttributes[] = {
    {"normalFactor", 3, 0.0f},
    {"tangentalFactor", 3, 0.0f},
    {"radius", 3, 0.0f},
};

// justSunk and totalSunk are 7 and 8 here. In "pBoxSink" the three sizes stand before them and
// move them to 8 and 9.
const AttributeDesc kPSinkAttributes[] = {
    {"maxAge", 3, 0.0f},
    {"maxDistance", 3, 0.0f},
    {"justSunk", 3, 0.0f},
    {"totalSunk", 259, 0.0f},
};

const AttributeDesc kPBoxSinkAttributes[] = {
    {"sizeX", 3, 0.0f},    {"sizeY", 3, 0.0f},       {"sizeZ", 3, 0.0f},
    {"justSunk", 3, 0.0f}, {"totalSunk", 259, 0.0f},
};

// maxGenerated defaults to 1 while maxAlive defaults to 0. "enable" comes last, at 10, and not
// first as in many other tables.
const AttributeDesc kGameObjectGeneratorAttributes[] = {
    {"numGenerated", 259, 0.0f}, {"numAlive", 259, 0.0f}, {"numDead", 259, 0.0f}, {"maxGenerated", 3, 1.0f},
    {"maxAlive", 3, 0.0f},       {"emitDelay", 3, 0.0f},  {"enable", 5, 1.0f},
};

const AttributeDesc kRandomNumberAttributes[] = {
    {"enable", 5, 0.0f},     {"minNumber", 3, 0.0f},        {"maxNumber", 3, 0.0f},
    {"updateTime", 0, 0.0f}, {"smoothTransition", 5, 0.0f}, {"output", 259, 0.0f},
};

// input[i] is attribute i and weight[i] is attribute i + 10, so input[3] goes with the weight at
// 13; "output" is 20. The weights default to 1, so an input counts in full unless its weight is
// set.
const AttributeDesc kBlendWeightedAttributes[] = {
    {"input[0]", 3, 0.0f},  {"input[1]", 3, 0.0f},  {"input[2]", 3, 0.0f},  {"input[3]", 3, 0.0f},
    {"input[4]", 3, 0.0f},  {"input[5]", 3, 0.0f},  {"input[6]", 3, 0.0f},  {"input[7]", 3, 0.0f},
    {"input[8]", 3, 0.0f},  {"input[9]", 3, 0.0f},  {"weight[0]", 3, 1.0f}, {"weight[1]", 3, 1.0f},
    {"weight[2]", 3, 1.0f}, {"weight[3]", 3, 1.0f}, {"weight[4]", 3, 1.0f}, {"weight[5]", 3, 1.0f},
    {"weight[6]", 3, 1.0f}, {"weight[7]", 3, 1.0f}, {"weight[8]", 3, 1.0f}, {"weight[9]", 3, 1.0f},
    {"output", 3, 0.0f},
};

// The last two rows, fxIn[0] and fxOut[0] at 4 and 5, form the repeating group. New single
// attributes belong before them.
const AttributeDesc kEffectControlAttributes[] = {
    {"autoUnload", 5, 0.0f},   {"requestUnload", 261, 0.0f}, {"forceUnload", 5, 0.0f},
    {"detachEffect", 5, 0.0f}, {"fxIn[0]", 259, 0.0f},       {"fxOut[0]", 259, 0.0f},
};

// Has the same repeating pair of names as "effectControl", but at 11 and 12, because four locator
// attributes and seven rows of its own come first. autoStop is the only row that defaults to 1.
const AttributeDesc kEffectAttributes[] = {
    {"loadEffect", 5, 0.0f}, {"stopEffect", 5, 0.0f}, {"detachEffect", 5, 0.0f},
    {"fxTotal", 259, 0.0f},  {"fxActive", 3, 0.0f},   {"autoStop", 5, 1.0f},
    {"autoDetach", 5, 0.0f}, {"fxIn[0]", 3, 0.0f},    {"fxOut[0]", 259, 0.0f},
};

// The whole table is the repeating group: its count is 1, and attr0 is attribute 4.
const AttributeDesc kAnimAttributeFxAttributes[] = {
    {"attr0", 259, 0.0f},
};

// Each texture has eight rows, so texture n starts at 8 * (n - 1): texture3CurrentFrame is 16.
// enableLighting is 32 and glowAmount, the last, 48. Attributes from 30 on have no dirty bit of
// their own: dirtyBitOf gives them all bit 31, so the mask alone cannot tell which of them
// changed.
const AttributeDesc kShaderAttributes[] = {
    {"texture1CurrentFrame", 3, 0.0f}, {"texture1FrameRate", 3, 0.0f},
    {"texture1Scale", 3, 0.0f},        {"texture1Rotation", 3, 0.0f},
    {"texture1TranslateU", 3, 0.0f},   {"texture1TranslateV", 3, 0.0f},
    {"texture1URate", 3, 0.0f},        {"texture1URate", 3, 0.0f},
    {"texture2CurrentFrame", 3, 0.0f}, {"texture2FrameRate", 3, 0.0f},
    {"texture2Scale", 3, 0.0f},        {"texture2Rotation", 3, 0.0f},
    {"texture2TranslateU", 3, 0.0f},   {"texture2TranslateV", 3, 0.0f},
    {"texture2URate", 3, 0.0f},        {"texture2URate", 3, 0.0f},
    {"texture3CurrentFrame", 3, 0.0f}, {"texture3FrameRate", 3, 0.0f},
    {"texture3Scale", 3, 0.0f},        {"texture3Rotation", 3, 0.0f},
    {"texture3TranslateU", 3, 0.0f},   {"texture3TranslateV", 3, 0.0f},
    {"texture3URate", 3, 0.0f},        {"texture3URate", 3, 0.0f},
    {"texture4CurrentFrame", 3, 0.0f}, {"texture4FrameRate", 3, 0.0f},
    {"texture4Scale", 3, 0.0f},        {"texture4Rotation", 3, 0.0f},
    {"texture4TranslateU", 3, 0.0f},   {"texture4TranslateV", 3, 0.0f},
    {"texture4URate", 3, 0.0f},        {"texture4URate", 3, 0.0f},
    {"enableLighting", 5, 0.0f},       {"diffuseRed", 4, 0.0f},
    {"diffuseGreen", 4, 0.0f},         {"diffuseBlue", 4, 0.0f},
    {"ambientRed", 4, 0.0f},           {"ambientGreen", 4, 0.0f},
    {"ambientBlue", 4, 0.0f},          {"specularRed", 4, 0.0f},
    {"specularGreen", 4, 0.0f},        {"specularBlue", 4, 0.0f},
    {"emissiveRed", 4, 0.0f},          {"emissiveGreen", 4, 0.0f},
    {"emissiveBlue", 4, 0.0f},         {"power", 3, 0.0f},
    {"ShaderAlpha", 4, 0.0f},          {"alphaRef", 4, 0.0f},
    {"glowAmount", 4, 0.0f},
};

const AttributeDesc kGameSaveControlAttributes[] = {
    {"doSave", 5, 0.0f},
    {"active", 261, 0.0f},
    {"restored", 261, 0.0f},
    {"clearRestored", 5, 0.0f},
};

// The root has no attributes, so the digit in the name equals the index.
const AttributeDesc kGameStateAttributes[] = {
    {"value0", 259, 0.0f}, {"value1", 259, 0.0f}, {"value2", 259, 0.0f}, {"value3", 259, 0.0f},
    {"value4", 259, 0.0f}, {"value5", 259, 0.0f}, {"value6", 259, 0.0f}, {"value7", 259, 0.0f},
    {"value8", 259, 0.0f}, {"value9", 259, 0.0f},
};

// Derives from "dag", which puts "enable" at 1 and paramMode at 13. paramMode is the only row with
// a default other than 0.
const AttributeDesc kPolyTrailAttributes[] = {
    {"enable", 5, 0.0f},      {"lineLength", 1, 0.0f},  {"maxDistance", 1, 0.0f},  {"maxAge", 0, 0.0f},
    {"startColorR", 3, 0.0f}, {"startColorG", 3, 0.0f}, {"startColorB", 3, 0.0f},  {"endColorR", 3, 0.0f},
    {"endColorG", 3, 0.0f},   {"endColorB", 3, 0.0f},   {"subdivisions", 3, 0.0f}, {"billboard", 5, 0.0f},
    {"paramMode", 3, 6.0f},
};

// These are 4 to 6 and lie beside the inherited local position at 1 to 3.
// Locator::getWorldPosition computes its result from the local position and does not read them.
const AttributeDesc kWorldLocatorAttributes[] = {
    {"worldPosX", 1, 0.0f},
    {"worldPosY", 1, 0.0f},
    {"worldPosZ", 1, 0.0f},
};

// Two parallel blocks of three, glow at 4 to 6 and dof at 7 to 9. Both modes default to 0 although
// the amounts default to 1.
const AttributeDesc kElemOptionsAttributes[] = {
    {"glowMode", 3, 0.0f}, {"glowAmount", 3, 1.0f}, {"glowIris", 3, 1.0f},
    {"dofMode", 3, 0.0f},  {"dofAmount", 3, 1.0f},  {"dofFocalDist", 3, 30.0f},
};

// Takes 4 to 11; here the inner distance precedes the outer one, the reverse of the order in
// kSndfxAttributes.
const AttributeDesc kRumbleAttributes[] = {
    {"rumbleScale", 3, 0.0f},   {"bigRumble", 3, 0.0f},       {"littleRumble", 3, 0.0f},
    {"shakeVertical", 2, 0.0f}, {"shakeHorizontal", 2, 0.0f}, {"distanceAttenuation", 5, 0.0f},
    {"innerDistance", 1, 0.0f}, {"outerDistance", 1, 0.0f},
};

const AttributeDesc kLatchAttributes[] = {
    {"input", 3, 0.0f},
    {"update", 5, 0.0f},
    {"output", 259, 0.0f},
};

const AttributeDesc kHelpnodeAttributes[] = {
    {"activate", 5, 0.0f},
    {"isDone", 5, 0.0f},
};

const AttributeDesc kPuppetMasterAttributes[] = {
    {"walkThisWay", 5, 0.0f},
};

// textureFrame is attribute 1 and textureAlpha 2, as the parent is "dag". An alpha left unset is
// 1.
const AttributeDesc kProjectorAttributes[] = {
    {"textureFrame", 3, 0.0f},
    {"textureAlpha", 4, 1.0f},
};

const AttributeDesc kLuaScriptAttributes[] = {
    {"run", 5, 0.0f},
};

// gameVisible is attribute 5 here but 10 in "platform", so code that handles both must look the
// index up per type.
const AttributeDesc kBodyAttributes[] = {
    {"loadBody", 5, 1.0f}, {"gameVisible", 12, 1.0f}, {"activeAnim", 3, 1.0f},  {"playAnim", 5, 0.0f},
    {"loopAnim", 5, 0.0f}, {"animPlaying", 5, 0.0f},  {"updateSpeed", 4, 1.0f},
};

// The variance rows put the maximum, 1 at index 14, before the minimum, -1 at 15, while widthMin
// at 2 precedes widthMax at 3. The updateRate default is close to 1/15.
const AttributeDesc kLightningAttributes[] = {
    {"enable", 5, 1.0f},           {"widthMin", 3, 1.0f},
    {"widthMax", 3, 1.0f},         {"startWidth", 1, 0.2f},
    {"endWidth", 1, 0.05f},        {"jaginess", 3, 1.0f},
    {"branchProb", 3, 0.2f},       {"branchDepth", 3, 2.0f},
    {"segLength", 1, 1.0f},        {"updateRate", 3, 0.066666f},
    {"startAlpha", 3, 1.0f},       {"endAlpha", 3, 0.5f},
    {"maxBolts", 3, 1.0f},         {"maxBoltVariance", 3, 1.0f},
    {"minBoltVariance", 3, -1.0f}, {"branchLengthScale", 3, 0.5f},
};

// Unlike "lightning", this type is a locator, so its "enable" is attribute 4 and not 1.
const AttributeDesc kLightningLocatorAttributes[] = {
    {"enable", 5, 1.0f},
    {"radius", 1, 1.0f},
    {"attractChance", 3, 1.0f},
    {"mainAttractor", 5, 1.0f},
};

// The state flags run open, opening, closing, closed at 13 to 16, but the sound pairs run open,
// closed, opening, closing from 17 to 24. An offset into one block therefore does not fit the
// other.
const AttributeDesc kDoorAttributes[] = {
    {"setOpen", 5, 0.0f},
    {"stop", 5, 0.0f},
    {"locked", 5, 0.0f},
    {"openTime", 3, 0.0f},
    {"closeTime", 3, 0.0f},
    {"autoClose", 3, 0.0f},
    {"autoCloseTime", 3, 0.0f},
    {"timeOut", 3, 0.0f},
    {"timeIn", 3, 0.0f},
    {"isOpen", 5, 0.0f},
    {"isOpening", 5, 0.0f},
    {"isClosing", 5, 0.0f},
    {"isClosed", 5, 0.0f},
    {"openSoundVolume", 3, 0.0f},
    {"openSoundPitchOffset", 3, 0.0f},
    {"closedSoundVolume", 3, 0.0f},
    {"closedSoundPitchOffset", 3, 0.0f},
    {"openingSoundVolume", 3, 0.0f},
    {"openingSoundPitchOffset", 3, 0.0f},
    {"closingSoundVolume", 3, 0.0f},
    {"closingSoundPitchOffset", 3, 0.0f},
};

// In construction order; the registry sorts them by name.
const TypeDesc kCatalogue[] = {
    {"combiner", "node", kCombinerAttributes, 0},
    {"mathNode", "node", kMathNodeAttributes, 0},
    {"toggle", "node", kToggleAttributes, 0},
    {"dag", "node", kDagAttributes, 0},
    {"transform", "dag", kTransformAttributes, 0},
    {"joint", "transform", {}, 0},
    {"lod", "transform", kLodAttributes, 0},
    {"locator", "dag", kLocatorAttributes, 0},
    {"light", "locator", kLightAttributes, 0},
    {"platform", "dag", kPlatformAttributes, 0},
    {"sndfx", "locator", kSndfxAttributes, 0},
    {"auScript", "locator", kAuScriptAttributes, 18},
    {"auControl", "dag", kAuControlAttributes, 0},
    {"audioBusManipulator", "node", kAudioBusManipulatorAttributes, 0},
    {"playerLocation", "locator", kPlayerLocationAttributes, 0},
    {"levelSwitch", "node", kLevelSwitchAttributes, 0},
    {"camera", "locator", kCameraAttributes, 0},
    {"timer", "node", kTimerAttributes, 0},
    {"sequencer", "node", kSequencerAttributes, 4},
    {"gameObject", "locator", kGameObjectAttributes, 0},
    {"damper", "node", kDamperAttributes, 0},
    {"pSystem", "locator", kPSystemAttributes, 0},
    {"pSystemB", "dag", kPSystemAttributes, 0},
    {"pRenderer", "node", kPRendererAttributes, 0},
    {"pRendererB", "node", kPRendererBAttributes, 0},
    {"pComponent", "locator", kPComponentAttributes, 0},
    {"pEmitter", "pComponent", kPEmitterAttributes, 0},
    {"pBodyEmitter", "pComponent", kPEmitterAttributes, 0},
    {"pBurstEmitter", "pComponent", kPBurstEmitterAttributes, 0},
    {"pAccelerator", "pComponent", kPAcceleratorAttributes, 0},
    {"pGravity", "pComponent", kPGravityAttributes, 0},
    {"pVortex", "pComponent", kPVortexAttributes, 0},
    {"pPlaneDeflector", "pComponent", kPPlaneDeflectorAttributes, 0},
    {"pSphereDeflector", "pComponent", kPSphereDeflectorAttributes, 0},
    {"pSink", "pComponent", kPSinkAttributes, 0},
    {"pBoxSink", "pComponent", kPBoxSinkAttributes, 0},
    {"pNull", "pComponent", {}, 0},
    {"aiPath", "locator", {}, 0},
    {"gameObjectGenerator", "locator", kGameObjectGeneratorAttributes, 0},
    {"randomNumber", "node", kRandomNumberAttributes, 0},
    {"blendWeighted", "node", kBlendWeightedAttributes, 0},
    {"effectControl", "node", kEffectControlAttributes, 2},
    {"effect", "locator", kEffectAttributes, 2},
    {"animAttributeFx", "locator", kAnimAttributeFxAttributes, 1},
    {"expression", "node", {}, 0},
    {"shader", "node", kShaderAttributes, 0},
    {"gameSaveControl", "locator", kGameSaveControlAttributes, 0},
    {"gameState", "node", kGameStateAttributes, 0},
    {"polyTrail", "dag", kPolyTrailAttributes, 0},
    {"worldLocator", "locator", kWorldLocatorAttributes, 0},
    {"elemOptions", "locator", kElemOptionsAttributes, 0},
    {"rumble", "locator", kRumbleAttributes, 0},
    {"latch", "node", kLatchAttributes, 0},
    {"helpnode", "locator", kHelpnodeAttributes, 0},
    {"puppetMaster", "locator", kPuppetMasterAttributes, 0},
    {"projector", "dag", kProjectorAttributes, 0},
    {"luaScript", "node", kLuaScriptAttributes, 0},
    {"body", "locator", kBodyAttributes, 0},
    {"lightning", "dag", kLightningAttributes, 0},
    {"lightningLocator", "locator", kLightningLocatorAttributes, 0},
    {"door", "locator", kDoorAttributes, 0},
};
// The root is not an entry of the table and is not counted. Adding or removing a type has to
// change this number as well.
static_assert(std::size(kCatalogue) == 61);
// Must be defined above the catalogue object: statics of one source file are constructed in order
// of definition, and the constructor below looks "node" up by name. Its total of 0 is the first
// index of the types directly under it.
const NodeTypeDescriptor kRootNodeType(nullptr, "node", false, 0, 0, nullptr);

// Builds every descriptor of the catalogue in order, each after its parent, and takes them down in
// reverse order at exit.
class NodeCatalogue {
public:
    NodeCatalogue()
    {
        registerResourceType(kNodeGraphTag, kNodeGraphVersion, kNodeGraphAlignment);
        // The descriptors are given the address of each inner vector's buffer. Moving an inner
        // vector keeps that buffer, and the reservation avoids such moves altogether.
        tables.reserve(std::size(kCatalogue));
        for (const TypeDesc& recipe : kCatalogue) {
            // The result is used without a null check, so a parent must stand above its children
            // in kCatalogue.
            const NodeTypeDescriptor* parent = NodeTypeDescriptor::find(recipe.parent);
            const s32 first = parent->totalCount;
            auto& table = tables.emplace_back();
            // The size before each push is the row's position. For "locator" the parent "dag" has
            // a total of 1, so its rows get 1, 2 and 3, and the new total of 4 is where "light"
            // starts.
            for (const AttributeDesc& attribute : recipe.attributes)
                table.push_back(
                    {first + s32(table.size()), attribute.name, attribute.typeCode, attribute.defaultValue});
            // The table's address is taken only after the last row is in, because a growing vector
            // may move its buffer.
            descriptors.push_back(std::make_unique<NodeTypeDescriptor>(
                parent, recipe.name, false, first + s32(table.size()), recipe.repeatCount, table.data()));
        }
    }
    ~NodeCatalogue()
    {
        // Removes from the back so that a type goes before its parent; a vector's own destruction
        // promises no such order. The tables are still alive at this point.
        while (!descriptors.empty())
            descriptors.pop_back();
    }

private:
    // Owns the rows the descriptors were given, so it must outlive them and must not be changed
    // after construction.
    std::vector<std::vector<NodeAttributeDef>> tables;
    std::vector<std::unique_ptr<NodeTypeDescriptor>> descriptors;
};

const NodeCatalogue catalogue;

} // namespace

// The empty body is enough: a reference to this function makes a linker take this object file out
// of a static library, and the static catalogue object comes with it.
void linkNodeTypeCatalogue() {}

const NodeTypeDescriptor& rootNodeType()
{
    return kRootNodeType;
}
