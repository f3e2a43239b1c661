// Writes 'node' resources from a readable description: nodes by type and name with their values
// by attribute name, connections between "node.attribute" ends, links and the saved nodes. Names
// resolve against the node type catalogue, so a description says `rate` where the resource holds
// attribute 2. Every reference lands inside the one resource, as the runtime's check requires.
#pragma once

#include "tools/resbuild/LevelWriter.h"
#include "tools/resbuild/PhysicsPackfileWriter.h"
#include "tools/resbuild/ResourceFileWriter.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

struct lua_State;

namespace resbuild {

struct NodeCurveKey {
    f32 time;
    f32 value;
    f32 inTangent;
    f32 outTangent;
};

struct NodeConnectionDescription {
    // "node.attribute"; a source without an attribute ("node") makes a trigger connection.
    std::string from;
    std::string to; // "node.attribute", or "node" for a trigger
    f32 inputScale = 1.0f;
    f32 outputScale = 1.0f;
    std::vector<NodeCurveKey> curve; // empty: a direct connection
    u8 preInfinity = 0;
    u8 postInfinity = 0;
};

struct NodeExpressionDescription {
    std::vector<f32> constants;
    u8 variables = 0;
    u8 inputs = 0;
    u8 outputs = 0;
    std::vector<u8> code;
};

// One sound of a door: a 'wave' resource by name, or the sound data (writeSoundDefinition's bytes)
// embedded in the graph; neither: the slot is empty.
struct NodeDoorSoundDescription {
    std::string name;
    std::vector<u8> data; // used when name is empty
    bool is3D = false;
    bool looping = false;
    f32 delay = 0.0f;              // seconds before the sound starts
    f32 volumeRange = 0.0f;        // decibels
    std::array<f32, 4> envelope{}; // attack, decay, sustain, release
    f32 pitchRange = 0.0f;         // semitones
    f32 fadeInTime = 0.0f;         // 3D
    f32 fadeOutTime = 0.0f;
    f32 minDistance = 0.0f;
    f32 maxDistance = 0.0f;
    f32 pan = 0.0f; // not 3D
};

// One material entry of a platform part: a surface shader record written into the graph (the
// entry refers to a word that refers to it), and the entry's value.
struct NodePlatformMaterialDescription {
    std::vector<u8> shader; // writeSurfaceShader's bytes; empty: the reference word reads none
    f32 value = 0.0f;
};

// One part of a platform node (scene/nodes/PlatformNode.h's PlatformPartRecord).
struct NodePlatformPartDescription {
    u32 flags = 0;    // bit 0 flags the part; bits 16..31 are set from matrix
    LevelModel model; // written as a model record when it has a shader or vertices; else none
    std::array<f32, 6> box{};
    std::vector<u16> cells;                                 // the part uses at most 5
    std::vector<NodePlatformMaterialDescription> materials; // the part uses at most 4
    std::vector<std::pair<u32, f32>> matrix;                // (element 0..15, row-major; value)
};

struct NodeDescription {
    std::string name;
    std::string type;
    std::string parent; // dag types: the parent node's name; empty: none
    // Values by attribute name (an extra attribute's, then the type's), or "#index".
    std::vector<std::pair<std::string, f32>> values;
    std::vector<std::pair<std::string, f32>> extras;          // numeric extra attributes, in slot order
    std::vector<std::pair<std::string, std::string>> strings; // string attributes, in any order
    u32 repeats = 0;                                          // further copies of the type's repeating group
    std::vector<u16> cells;                                   // locators, lightning, polyTrail, projector
    u16 lightId = 0;                                          // light types

    // light: the record's kind code (kLightKind*: 0 ambient, 1 directional, 2 point) and its two
    // receiver flags (flag A and flag B of the record)
    u8 lightKind = 0;
    bool lightNotStatic = false;
    bool lightNotDynamic = false;

    std::string combinerOperator;       // combiner: a keyword ("plus", ">=", ...)
    u32 inputCount = 0;                 // combiner, blendWeighted
    std::vector<std::string> variables; // gameState: value0 .. value9; latch: the first
    std::string text;                   // gameSaveControl: the save point; helpnode: the help text
    // gameObjectGenerator: the script name of the type it makes; gameObject: its type name
    std::string objectType;
    std::vector<u8> properties; // gameObject: a property block (AttributeBlockWriter); empty: none
    std::string effectName;     // effect: the effect it plays
    // effect, effectControl: the (input, output) name of each pair, which values, extras and
    // connections may name; the type's repeating group grows to hold them
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string behaviors; // gameObjectGenerator: "name params; name params"
    NodeExpressionDescription expression;

    // auControl: the set's bus and selection mode, and its auScript nodes by name, in list order
    u16 channel = 0;
    u16 selectionMode = 0;
    std::vector<std::string> scripts;
    std::vector<std::string> sounds; // auScript: one sound name per entry; "" for none

    // body: the body's resource name ("level/mill/body"), at most eight clip names ("" for none)
    // and the node that places it ("" for none)
    std::string bodyName;
    std::vector<std::string> clips;
    std::string owner;

    // transform, joint, lod
    std::array<f32, 3> scalePivot{};
    std::array<f32, 3> scalePivotTranslation{};
    std::array<f32, 3> rotatePivot{};
    std::array<f32, 3> rotatePivotTranslation{};
    u8 frameKind = 0;
    u8 axisOrder = 0;
    bool nameLookup = false;
    bool compensateParentScale = false;          // joint
    std::array<f32, 4> orientation{0, 0, 0, 1};  // joint
    std::array<f32, 4> rotationAxis{0, 0, 0, 1}; // joint
    std::vector<f32> lodThresholds;              // lod: at most 9

    // pSystem: the most particles it holds, its renderer node ("" for none), the distance beyond
    // which it is not drawn and its component nodes, in order
    s32 maxParticles = 0;
    std::string renderer;
    f32 maxDrawDistance = 3.4028235e38f;
    std::vector<std::string> components;
    std::vector<std::string> targets; // pBurstEmitter: its target component nodes
    // pRenderer, pRendererB, projector: a 'surf' resource name; "" for none (a projector then
    // renders a shadow map of its own)
    std::string texture;
    f32 projection = 0.0f; // projector: its projection parameter

    // aiPath: the path's name and its points in the parent's frame (the first point places the
    // path's side and is not part of it)
    std::string pathName;
    std::vector<std::array<f32, 3>> points;
    // door: at most four sounds, played as it ends opening, starts opening, ends closing and
    // starts closing
    std::vector<NodeDoorSoundDescription> doorSounds;
    std::string chunk; // luaScript: the Lua source text of its chunk; empty: no chunk
    // shader: the stage count of its shader record (-1: no record; the stages have no texture and
    // a scale of 1) and each stage's transform node ("" or missing: none)
    s32 shaderStages = -1;
    std::vector<std::string> stageTransforms;
    // lightning, polyTrail: the material, a shader record of shaderStages stages of their own
    // (-1: none) or the record of the shader node named here; lightning: the lightningLocator
    // nodes whose attractors its bolts seek, in order
    std::string material;
    std::vector<std::string> attractors;
    // sequencer: the successors of each segment from segment 1 (+s: segment s once this one ends,
    // -s: segment s at once), in order of preference; the node has at least as many segments as
    // lists. The names of its attributes from index 4 on, in index order ("" or left out:
    // "Active1", "Enable1", "Start1", "End1", "Active2", ...); values and connections may use them.
    std::vector<std::vector<int>> successors;
    std::vector<std::string> segmentAttributeNames;
    // sndfx: the sound, by 'wave' name or as a sound definition embedded in the graph (at most
    // one of the two; neither: none), the record's flag bits (kSoundFx*; the by-name bit is set
    // from the name), its base voice flags, the two fade times of a 3D voice and the start delay
    std::string soundName;
    std::vector<u8> embeddedSound; // writeSoundDefinition's bytes
    u8 soundFlags = 0;
    u16 voiceFlags = 0;
    f32 fadeInTime = 0.0f;
    f32 fadeOutTime = 0.0f;
    f32 startDelay = 0.0f;
    s32 animatedValues = 0; // animAttributeFx: the repeating group grows to hold them
    // playerLocation: the fade out before the warp (fadeOutTime seconds, 0 or less: none) and the
    // fade in after it (fadeInTime; a negative time fades in at once), each with its colour;
    // levelSwitch: its fade out before the switch and its cut-scene path, level path and start-spot
    // name ("" for an empty text)
    std::array<f32, 4> fadeOutColour{};
    std::array<f32, 4> fadeInColour{};
    std::string cutScenePath;
    std::string levelPath;
    std::string startSpotName;
    // expression: the source information of the debug pages, written when either list has entries:
    // a name per variable (missing ones are empty) and the lines of the expression's text
    std::vector<std::string> expressionNames;
    std::vector<std::string> expressionLines;

    // platform: its parts, the category names of its object and of the objects whose contact
    // counts as a touch, the object's kind (3: contact trigger) and second word, and the object's
    // configuration text ("recur 1; query ..."; empty: none)
    std::vector<NodePlatformPartDescription> platformParts;
    std::string categories;
    std::string touchCategories;
    s32 platformKind = 0;
    u32 secondWord = 0;
    std::string configuration;
};

struct NodeGraphDescription {
    std::string name; // the debug name; empty: no debug record
    std::vector<NodeDescription> nodes;
    std::vector<NodeConnectionDescription> connections;
    std::vector<std::pair<std::string, std::string>> links; // link name, node name
    std::vector<std::string> saved;                         // node names, in stream order
    // The graph's physics section: its bodies are named by the path of the node they bind to
    // ("lift|deck": the platform nodes under the transform "lift" that has a child "deck"). No
    // system: no section.
    PhysicsPackfile physics;
};

// False with a message when a name does not resolve or a value does not fit its field.
bool writeNodeGraph(const NodeGraphDescription& graph, ResourceData& out, std::string& error);

// The manifest's reader of "node" entries (see Manifest.h): the table at stack index entry into a
// description, then writeNodeGraph.
bool writeNodeGraphEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                         std::string& error);

} // namespace resbuild
