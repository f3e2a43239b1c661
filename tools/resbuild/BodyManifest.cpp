// The manifest's "body" and "banm" entries (fields in tools/resbuild/BodyWriter.h), read into
// descriptions for writeBody and writeAnimation and held to the game's own load checks.
#include "body/BodyResource.h"
#include "tools/resbuild/BodyWriter.h"
#include "tools/resbuild/ManifestFields.h"
#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <lua.hpp>

#include <algorithm>

namespace resbuild {

namespace {

using namespace manifest;

// Calls each with the stack index of the table under that key, and does nothing when the value is
// missing or not a table. The index is absolute, so it stays valid while the callback pushes
// values, but the callback must leave the stack as it found it, or the pop below removes the wrong
// value.
template <typename F> void withTable(lua_State* L, int table, const char* key, F each)
{
    lua_getfield(L, table, key);
    if (lua_istable(L, -1))
        each(lua_gettop(L));
    lua_pop(L, 1);
}

// Only nil counts as absent, so a field set to false is present.
bool hasField(lua_State* L, int table, const char* key)
{
    lua_getfield(L, table, key);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
}

// The first match wins when a name occurs twice; -1 means that none was found.
template <typename Item> int indexByName(const std::vector<Item>& list, const std::string& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return int(i);
    return -1;
}

// A bone named by its name or by its index from 0.
int boneIndex(lua_State* L, int item, const std::vector<BodyBoneDesc>& bones)
{
    // The type is tested first because lua_tostring accepts numbers too and would turn the item
    // into a string in place, so an index such as 3 would be looked up as the name "3".
    if (lua_type(L, item) == LUA_TNUMBER)
        return int(lua_tonumber(L, item));
    const char* name = lua_tostring(L, item);
    return name ? indexByName(bones, name) : -1;
}

bool readBones(lua_State* L, int entry, BodyDescription& body, std::string& error)
{
    bool ok = true;
    forEachItem(L, entry, "bones", [&](int item) {
        BodyBoneDesc bone;
        bone.name = stringField(L, item, "name");
        const std::string parent = stringField(L, item, "parent");
        // The search sees just the bones pushed so far, so a parent has to be listed before its
        // children, and a bone cannot be its own parent. A bone without a parent gets -1.
        bone.parent = parent.empty() ? -1 : indexByName(body.bones, parent);
        // Testing ok keeps the message of the first bad bone; the loop still runs through the
        // remaining bones.
        if (!parent.empty() && bone.parent < 0 && ok) {
            error = "bone \"" + bone.name + "\" names a parent that is not an earlier bone: " + parent;
            ok = false;
        }
        numberArray(L, item, "position", bone.position);
        numberArray(L, item, "rotation", bone.rotation);
        numberArray(L, item, "scale", bone.scale);
        numberArray(L, item, "preRotation", bone.preRotation);
        numberArray(L, item, "postRotation", bone.postRotation);
        bone.weight = numberField(L, item, "weight", 1.0f);
        bone.radius = numberField(L, item, "radius", 0.0f);
        bone.cancelsParentScale = boolField(L, item, "cancelsParentScale");
        body.bones.push_back(bone);
    });
    return ok;
}

BodyMarkerDesc readMarker(lua_State* L, int item)
{
    BodyMarkerDesc marker;
    marker.name = stringField(L, item, "name");
    // These start as the identity rotation, unit scale and the origin, before the manifest's
    // fields are read over them. The three arrays are then copied to their own places in the one
    // flat array of defaults.
    std::array<f32, 4> rotation = {0, 0, 0, 1};
    std::array<f32, 3> scale = {1, 1, 1};
    std::array<f32, 3> position = {0, 0, 0};
    numberArray(L, item, "rotation", rotation);
    numberArray(L, item, "scale", scale);
    numberArray(L, item, "position", position);
    std::copy(rotation.begin(), rotation.end(), marker.defaults.begin() + POSE_ROTATION);
    std::copy(scale.begin(), scale.end(), marker.defaults.begin() + POSE_SCALE);
    std::copy(position.begin(), position.end(), marker.defaults.begin() + POSE_TRANSLATION);
    return marker;
}

SkinnedVertexDesc readVertex(lua_State* L, int item)
{
    SkinnedVertexDesc v;
    numberArray(L, item, "position", v.position);
    numberArray(L, item, "weights", v.weights);
    numberArray(L, item, "normal", v.normal);
    numberArray(L, item, "uv", v.uv);
    const std::vector<int> bones = numberList<int>(L, item, "bones");
    // Takes four bones at most and leaves the other slots as they were: a list of two sets slots 0
    // and 1.
    for (size_t i = 0; i < 4 && i < bones.size(); ++i)
        v.bones[i] = u8(bones[i]);
    v.colour = u32Field(L, item, "colour", 0xFFFFFFFF);
    return v;
}

bool readPart(lua_State* L, int item, const std::string& folder, const BodyDescription& body,
              BodyPartDesc& part, std::string& error)
{
    bool ok = true;
    forEachItem(L, item, "palette", [&](int bone) {
        const int index = boneIndex(L, bone, body.bones);
        // Bones must already be read, since names are resolved against body.bones. A failed lookup
        // is still pushed, but ok is then false and the caller refuses the whole entry.
        if (index < 0 && ok) {
            error = "a part's palette names a bone the body does not have";
            ok = false;
        }
        part.palette.push_back(index);
    });
    forEachItem(L, item, "vertices", [&](int vertex) { part.vertices.push_back(readVertex(L, vertex)); });
    part.indices = numberList<u16>(L, item, "indices");
    // A triangle list, when present, replaces the strip indices read above, even if both fields
    // are given.
    if (hasField(L, item, "triangles"))
        part.indices = triangleStrip(numberList<u16>(L, item, "triangles"));
    // The shader is written as a complete record of its own, and its bytes are embedded in the
    // part. A part without a shader table skips this step.
    withTable(L, item, "shader", [&](int shader) {
        ResourceData record;
        if (!writeSurfaceShaderEntry(L, shader, folder, record, error)) {
            error = "a part's shader " + error;
            ok = false;
        }
        part.shader = record.bytes();
    });
    return ok;
}

bool readModels(lua_State* L, int entry, const std::string& folder, BodyDescription& body, std::string& error)
{
    bool ok = true;
    forEachItem(L, entry, "models", [&](int item) {
        BodyModelDesc model;
        model.vertexFormat = u32Field(L, item, "format", 1);
        forEachItem(L, item, "parts", [&](int part) {
            // The part is added first and filled in place through back(). Once one part has
            // failed, the short circuit stops readPart from running again, so a later part cannot
            // overwrite the error.
            model.parts.emplace_back();
            ok = ok && readPart(L, part, folder, body, model.parts.back(), error);
        });
        body.models.push_back(std::move(model));
    });
    return ok;
}

AnimTrackDesc readTrack(lua_State* L, int item)
{
    AnimTrackDesc track;
    track.target = stringField(L, item, "target");
    track.firstComponent = int(numberField(L, item, "component", 0));
    track.wide = boolField(L, item, "wide");
    track.constants = numberList<f32>(L, item, "constants");
    track.times = numberList<u32>(L, item, "times");
    forEachItem(L, item, "keys", [&](int key) {
        std::vector<f32> values;
        // A key may hold any number of values, so reading stops at the first nil: {1, 2, 3} gives
        // three values and ends at index 4. The nil is popped too before the loop is left, which
        // keeps the stack level for the next key.
        for (int i = 1;; ++i) {
            lua_rawgeti(L, key, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            values.push_back(f32(lua_tonumber(L, -1)));
            lua_pop(L, 1);
        }
        track.keys.push_back(values);
    });
    return track;
}

AnimValueDesc readValueCurve(lua_State* L, int item)
{
    AnimValueDesc value;
    value.target = int(numberField(L, item, "target", 0));
    value.pre = u8(numberField(L, item, "pre", 0));
    value.post = u8(numberField(L, item, "post", 0));
    forEachItem(L, item, "curve", [&](int key) {
        std::array<f32, 4> k = {0, 0, 0, 0};
        // Unlike a track's key, a curve key has exactly four numbers. A missing one reads as nil,
        // which lua_tonumber turns into 0, so {0, 1} becomes {0, 1, 0, 0}.
        for (int i = 0; i < 4; ++i) {
            lua_rawgeti(L, key, i + 1);
            k[size_t(i)] = f32(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        value.keys.push_back(k);
    });
    return value;
}

// The ragdoll table is one system of an "hkx " entry: it is read as the entry { systems = { it } }.
bool readRagdoll(lua_State* L, int entry, const std::string& folder, BodyDescription& body,
                 std::string& error)
{
    lua_getfield(L, entry, "ragdoll");
    // A body without a ragdoll is valid, so this succeeds and leaves body.ragdoll untouched.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return true;
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        error = "`ragdoll` must be a table";
        return false;
    }
    const int system = lua_gettop(L);
    lua_newtable(L);
    const int wrapper = lua_gettop(L);
    // Builds the list { it } on top of the wrapper: the ragdoll table is pushed again and stored
    // at index 1, then lua_setfield pops the list into the wrapper. That leaves two values on the
    // stack, the ragdoll table and the wrapper.
    lua_newtable(L);
    lua_pushvalue(L, system);
    lua_rawseti(L, -2, 1);
    lua_setfield(L, wrapper, "systems");
    ResourceData packfile;
    const bool ok = writePhysicsEntry(L, wrapper, folder, packfile, error);
    // Removes the wrapper and the ragdoll table before the result is tested, so success and
    // failure both leave the stack level.
    lua_pop(L, 2);
    if (!ok) {
        error = "the ragdoll " + error;
        return false;
    }
    body.ragdoll = packfile.bytes();
    return true;
}

// Checked as the game's load will check it, so a bad entry is refused here and not in the game.
bool passesLoadCheck(const ResourceData& out, const char* (*check)(const void*, u32), std::string& error)
{
    // The check takes a plain pointer, so the bytes are copied into words to give it 4-byte
    // alignment. The word count rounds up: 10 bytes need (10 + 3) / 4 = 3 words, with the last two
    // bytes zero. The size passed on is still the real 10.
    std::vector<u32> words((out.size() + 3) / 4);
    std::copy(out.bytes().begin(), out.bytes().end(), reinterpret_cast<u8*>(words.data()));
    // The check returns null for a good resource and otherwise the reason, which becomes the error
    // text.
    if (const char* reason = check(words.data(), out.size())) {
        error = reason;
        return false;
    }
    return true;
}

} // namespace

bool writeBodyEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out, std::string& error)
{
    BodyDescription body;
    // Bones come first because the palettes of the models look their names up in this list.
    if (!readBones(L, entry, body, error))
        return false;
    forEachItem(L, entry, "markers", [&](int item) { body.markers.push_back(readMarker(L, item)); });
    body.values = numberList<f32>(L, entry, "values");
    forEachItem(L, entry, "links", [&](int item) {
        body.links.push_back({stringField(L, item, "name"), -1});
    });
    // Links are read in two passes because a link may name one that comes later. The first pass
    // stores the names with -1, the second fills in the partners. Both walk the same list in the
    // same order, so the counter stays in step; a name that is not found leaves -1.
    size_t link = 0;
    forEachItem(L, entry, "links", [&](int item) {
        body.links[link++].other = indexByName(body.links, stringField(L, item, "other"));
    });
    const std::string rootMotion = stringField(L, entry, "rootMotion");
    // Needs the markers read above. An entry without the field gets -1, while a name that matches
    // no marker is an error.
    body.rootMotionMarker = rootMotion.empty() ? -1 : indexByName(body.markers, rootMotion);
    if (!rootMotion.empty() && body.rootMotionMarker < 0) {
        error = "the root-motion marker is not one of the body's markers: " + rootMotion;
        return false;
    }
    if (!readModels(L, entry, folder, body, error))
        return false;
    if (!readRagdoll(L, entry, folder, body, error))
        return false;
    out = writeBody(body);
    // The output is already filled when the check runs, so a caller has to go by the return value
    // and not by whether there are bytes.
    return passesLoadCheck(out, checkBodyResource, error);
}

// The folder is unused, as a clip embeds no other record. Bone and marker tracks share one reader
// and differ only in the list they are added to; there is no body here to resolve their targets
// against, so these stay names.
bool writeAnimationEntry(lua_State* L, int entry, const std::string&, ResourceData& out, std::string& error)
{
    AnimationDescription clip;
    clip.length = numberField(L, entry, "length", 0.0f);
    forEachItem(L, entry, "bones", [&](int item) { clip.boneTracks.push_back(readTrack(L, item)); });
    forEachItem(L, entry, "markers", [&](int item) { clip.markerTracks.push_back(readTrack(L, item)); });
    forEachItem(L, entry, "values", [&](int item) { clip.values.push_back(readValueCurve(L, item)); });
    out = writeAnimation(clip);
    return passesLoadCheck(out, checkAnimation, error);
}

} // namespace resbuild
