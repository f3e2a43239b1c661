/*
 * Builds surface shader resources from a recipe, which can be read from a manifest entry.
 * writeSurfaceShaderEntry fills a SurfaceShaderDesc through the small field readers, with the
 * desc's own initial values as fallbacks, and hands it to writeSurfaceShader. That function lays
 * out a fixed header, then one fixed-size record per layer, then the texture names or embedded
 * textures that the records refer to.
 */
#include "tools/resbuild/SurfaceShaderWriter.h"

#include <lua.hpp>

namespace resbuild {

namespace {

void appendFloats(ResourceData& out, const f32* values, int count)
{
    for (int i = 0; i < count; ++i)
        out.appendF32(values[i]);
}

} // namespace

ResourceData writeSurfaceShader(const SurfaceShaderDesc& recipe)
{
    // The order of the appends is the layout, so adding, removing or moving one shifts what
    // follows. The header takes 25 words (100 bytes) and each layer 30 words (120 bytes), so layer
    // k starts at 100 + 120 * k.
    ResourceData out;
    out.appendU32(0);
    out.appendU32(0); // animated: the renderer computes it
    out.appendU32(recipe.type);
    appendFloats(out, recipe.colour.data(), 3);
    appendFloats(out, recipe.alternateColour.data(), 3);
    out.appendZeros(12);
    appendFloats(out, recipe.thirdColour.data(), 3);
    out.appendU32(0);
    out.appendU32(recipe.flags);
    out.appendF32(recipe.opacity);
    out.appendU32(recipe.alphaCompare);
    out.appendF32(recipe.alphaReference);
    out.appendU32(recipe.depthWriteMode);
    out.appendU32(recipe.depthCompareMode);
    out.appendU32(recipe.blendCode);
    out.appendF32(recipe.glow);
    // An override of 0 or more replaces only the count word; the layers that follow are still
    // those of the recipe. With two layers and an override of 9, the word says 9 and two records
    // are written.
    out.appendU32(
        u32(recipe.layerCountOverride >= 0 ? recipe.layerCountOverride : s32(recipe.layers.size())));
    std::vector<u32> textureFields;
    for (const SurfaceShaderLayerDesc& layer : recipe.layers) {
        // This word is 1 only for a texture given by name; an embedded one leaves it 0.
        out.appendU32(layer.textureName.empty() ? 0 : 1);
        // The 1 stays when the layer has neither a name nor an embedded texture. Otherwise the
        // second loop sets the reference, using the offset remembered here, one per layer and in
        // the same order.
        textureFields.push_back(out.appendU32(1));
        out.appendF32(layer.frameSpeed);
        out.appendF32(layer.staticFrame);
        out.appendU32(layer.texCoordSource);
        out.appendU32(layer.samplingFlags);
        out.appendF32(layer.scale);
        out.appendF32(layer.rotation);
        out.appendF32(layer.uOffset);
        out.appendF32(layer.vOffset);
        out.appendF32(layer.uScrollSpeed);
        out.appendF32(layer.vScrollSpeed);
        out.appendU32(0);
        out.appendU32(layer.matrixMode);
        appendFloats(out, layer.matrix.data(), 16);
    }
    // Names and textures vary in size, so they wait until the records are done, which keeps the
    // records adjacent. With two layers the first of them lands at 100 + 240 = 340. A name takes
    // precedence over an embedded texture.
    for (std::size_t k = 0; k < recipe.layers.size(); ++k) {
        const SurfaceShaderLayerDesc& layer = recipe.layers[k];
        if (!layer.textureName.empty()) {
            out.setRelative(textureFields[k], out.appendString(layer.textureName.c_str()));
        } else if (layer.embedded) {
            // The embedded record's own references are self-relative, so its bytes move as a block.
            out.alignTo(4);
            const ResourceData texture = writeSurface(layer.texture);
            out.setRelative(textureFields[k], out.append(texture.bytes().data(), texture.size()));
        }
    }
    out.alignTo(4);
    return out;
}

namespace {

f32 floatField(lua_State* L, int index, const char* key, f32 fallback)
{
    lua_getfield(L, index, key);
    const f32 value = lua_isnumber(L, -1) ? f32(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return value;
}

u32 wordField(lua_State* L, int index, const char* key, u32 fallback)
{
    lua_getfield(L, index, key);
    // Converts straight from Lua's number rather than through f32, which would lose the low bits
    // of words above 2^24.
    const u32 value = lua_isnumber(L, -1) ? u32(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return value;
}

void colourField(lua_State* L, int index, const char* key, std::array<f32, 3>& out)
{
    lua_getfield(L, index, key);
    if (lua_istable(L, -1))
        for (int c = 0; c < 3; ++c) {
            lua_rawgeti(L, -1, c + 1);
            // A component that is missing or not a number keeps its initial value, so { 1 }
            // changes only the first.
            if (lua_isnumber(L, -1))
                out[std::size_t(c)] = f32(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
    lua_pop(L, 1);
}

SurfaceShaderLayerDesc readLayer(lua_State* L, int index)
{
    // The embedded texture, matrixMode and matrix are not read from the manifest and keep their
    // initial values.
    SurfaceShaderLayerDesc layer;
    lua_getfield(L, index, "texture");
    if (lua_type(L, -1) == LUA_TSTRING)
        layer.textureName = lua_tostring(L, -1);
    lua_pop(L, 1);
    layer.frameSpeed = floatField(L, index, "frameSpeed", layer.frameSpeed);
    layer.staticFrame = floatField(L, index, "frame", layer.staticFrame);
    layer.texCoordSource = wordField(L, index, "source", layer.texCoordSource);
    layer.samplingFlags = wordField(L, index, "sampling", layer.samplingFlags);
    layer.scale = floatField(L, index, "scale", layer.scale);
    layer.rotation = floatField(L, index, "rotation", layer.rotation);
    layer.uOffset = floatField(L, index, "u", layer.uOffset);
    layer.vOffset = floatField(L, index, "v", layer.vOffset);
    layer.uScrollSpeed = floatField(L, index, "uScroll", layer.uScrollSpeed);
    layer.vScrollSpeed = floatField(L, index, "vScroll", layer.vScrollSpeed);
    return layer;
}

} // namespace

bool writeSurfaceShaderEntry(lua_State* L, int entry, const std::string&, ResourceData& out,
                             std::string& error)
{
    SurfaceShaderDesc recipe;
    recipe.type = wordField(L, entry, "shaderType", 0);
    // A missing `shaderType` counts as 0 and is accepted.
    if (recipe.type > 28) {
        error = "needs a `shaderType` of 0 to 28";
        return false;
    }
    colourField(L, entry, "colour", recipe.colour);
    colourField(L, entry, "alternateColour", recipe.alternateColour);
    colourField(L, entry, "thirdColour", recipe.thirdColour);
    recipe.flags = wordField(L, entry, "flags", recipe.flags);
    recipe.opacity = floatField(L, entry, "opacity", recipe.opacity);
    recipe.alphaCompare = wordField(L, entry, "alphaCompare", recipe.alphaCompare);
    recipe.alphaReference = floatField(L, entry, "alphaReference", recipe.alphaReference);
    recipe.depthWriteMode = wordField(L, entry, "depthWrite", recipe.depthWriteMode);
    recipe.depthCompareMode = wordField(L, entry, "depthCompare", recipe.depthCompareMode);
    recipe.blendCode = wordField(L, entry, "blend", recipe.blendCode);
    recipe.glow = floatField(L, entry, "glow", recipe.glow);
    lua_getfield(L, entry, "layers");
    if (lua_istable(L, -1)) {
        const int list = lua_gettop(L);
        for (int k = 1;; ++k) {
            lua_rawgeti(L, list, k);
            // The list ends at the first element that is not a table, so layers after a gap are
            // not read. Without a `layers` table the shader is written with none.
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            recipe.layers.push_back(readLayer(L, lua_gettop(L)));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    out = writeSurfaceShader(recipe);
    return true;
}

} // namespace resbuild
