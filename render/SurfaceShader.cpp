/*
 * Checks, prepares, copies and releases surface shader records, whose layers lie right behind the
 * fixed fields. On load the hook runs surfaceShaderFits first and precompile after it, because the
 * other functions here walk the layers and follow texture references without checking them against
 * the resource's size. On unload it forgets the embedded textures. The check keeps its working
 * list in one static vector, so two checks must not run at the same time.
 */
#include "render/SurfaceShader.h"

#include "core/Log.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "platform/os/LowArena.h"
#include "render/ShaderProgram.h"
#include "render/Texture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

bool SurfaceShader::equals(const SurfaceShader& a, const SurfaceShader& b)
{
    if (a.layerCount != b.layerCount)
        return false;
    // Texture references are compared as offsets, not by what they lead to, so a copy from
    // copySurfaceShader that has a texture differs from its original.
    return std::memcmp(&a, &b, sizeof(SurfaceShader) + sizeof(SurfaceShaderLayer) * size_t(b.layers())) == 0;
}

bool SurfaceShader::precompile(SurfaceShader& shader)
{
    u32 sources[4] = {};
    // Layers past the fourth are not passed on, and missing ones go in as source 0.
    for (s32 k = 0; k < 4 && k < shader.layers(); ++k)
        sources[k] = shader.layer(k).texCoordSource;
    const bool compiled = gfx::precompileSurfaceShader(shader.type, u32(shader.layers()), sources);
    // The projected pairs draw their second record on source 11, and the record says so from now on.
    if ((shader.type == 21 || shader.type == 22) && shader.layers() > 1)
        shader.layer(1).texCoordSource = sources[1];
    return compiled;
}

bool SurfaceShader::computeAnimated() const
{
    for (s32 k = 0; k < layers(); ++k) {
        const SurfaceShaderLayer& l = layer(k);
        if (l.uScrollSpeed != 0.0f || l.vScrollSpeed != 0.0f || l.frameSpeed != 0.0f)
            return true;
    }
    return false;
}

namespace {

// The byte ranges of one shader's embedded records, kept between checks so that a fatal-error hook
// that jumps out of a load leaks nothing.
std::vector<std::pair<u64, u64>>& embeddedRecords()
{
    static std::vector<std::pair<u64, u64>> ranges;
    return ranges;
}

} // namespace

bool surfaceShaderFits(const SurfaceShader& shader, u32 size)
{
    // The size test comes first because a shorter record may not hold layerCount and the
    // subtraction would wrap. Dividing avoids an overflowing product: 340 bytes have room for (340
    // - 100) / 120 = 2 layers, 339 for only 1.
    if (size < sizeof(SurfaceShader) || shader.layerCount < 0 ||
        u64(shader.layerCount) > (size - sizeof(SurfaceShader)) / sizeof(SurfaceShaderLayer))
        return false;
    const auto* start = reinterpret_cast<const u8*>(&shader);
    // The renderer writes the texture-set slot of an embedded record when it makes its texture, so
    // each embedded record lies past the layers, apart from every other one (layers may share one).
    const u64 layersEnd = sizeof(SurfaceShader) + u64(shader.layerCount) * sizeof(SurfaceShaderLayer);
    std::vector<std::pair<u64, u64>>& embedded = embeddedRecords();
    // Cleared on entry because an earlier check leaves its ranges behind.
    embedded.clear();
    for (s32 k = 0; k < shader.layerCount; ++k) {
        const SurfaceShaderLayer& layer = shader.layer(k);
        if (layer.textureRef.isNone())
            continue;
        // The offset counts from the field itself. In layer 0 textureRef is at byte 104, so an
        // offset of 236 leads to byte 340, the first one past two layers.
        const s64 target =
            s64(reinterpret_cast<const u8*>(&layer.textureRef) - start) + layer.textureRef.offset;
        if (target < 0 || target >= s64(size))
            return false;
        const u32 left = size - u32(target);
        if (layer.textureByName) {
            if (!std::memchr(start + target, 0, left))
                return false;
        } else {
            u64 extent = 0;
            if (target % 4 != 0 || u64(target) < layersEnd ||
                !gfx::textureRecordFits(*reinterpret_cast<const gfx::TextureRecord*>(start + target), left,
                                        &extent))
                return false;
            embedded.push_back({u64(target), u64(target) + extent});
        }
    }
    std::sort(embedded.begin(), embedded.end());
    // Once sorted by start, each range needs testing only against the one before it. Equal starts
    // are layers sharing a record; {340, 400} then {400, 480} passes, {340, 400} then {396, 480}
    // fails.
    for (size_t k = 1; k < embedded.size(); ++k)
        if (embedded[k].first != embedded[k - 1].first && embedded[k].first < embedded[k - 1].second)
            return false;
    return true;
}

void forgetEmbeddedTextures(const SurfaceShader& shader)
{
    for (s32 k = 0; k < shader.layers(); ++k) {
        const SurfaceShaderLayer& layer = shader.layer(k);
        // Textures reached by name belong to their own 'surf' resources and are left alone.
        if (!layer.textureByName && !layer.textureRef.isNone())
            gfx::forgetTexture(*reinterpret_cast<gfx::TextureRecord*>(layer.textureRef.get()));
    }
}

SurfaceShader* copySurfaceShader(const SurfaceShader& shader)
{
    const u32 size = u32(sizeof(SurfaceShader) + sizeof(SurfaceShaderLayer) * u32(shader.layers()));
    auto* copy = static_cast<SurfaceShader*>(os::lowAlloc(size, 16));
    if (!copy)
        fatalError("Out of memory -- allocation of %d bytes failed.", int(size));
    std::memcpy(copy, &shader, size);
    for (s32 k = 0; k < shader.layers(); ++k) {
        const SurfaceShaderLayer& from = shader.layer(k);
        // The copied offsets still count from the original's fields, so each is worked out again:
        // a copy 4096 bytes higher needs offsets 4096 smaller. The targets themselves are not
        // copied and must outlive the copy.
        if (const u8* target = from.textureRef.get()) {
            const auto field = reinterpret_cast<std::intptr_t>(&copy->layer(k).textureRef);
            copy->layer(k).textureRef.offset = s32(reinterpret_cast<std::intptr_t>(target) - field);
        }
    }
    return copy;
}

gfx::TextureRecord* layerTexture(const SurfaceShaderLayer& layer)
{
    u8* target = layer.textureRef.get();
    if (!target)
        return nullptr;
    if (layer.textureByName)
        return static_cast<gfx::TextureRecord*>(
            ResourceManager::find(reinterpret_cast<const char*>(target), makeResourceTag("surf")));
    return reinterpret_cast<gfx::TextureRecord*>(target);
}

namespace {

// Holds every loaded 'gshd' record to its size, then compiles ahead what its type draws with. The
// textures it embeds go with its file, as those of 'surf' records do.
class SurfaceShaderLoadHook final : public ResourceLoadHook {
public:
    SurfaceShaderLoadHook() : ResourceLoadHook(makeResourceTag("gshd")) {}
    void onLoad(void* data, u32 size) override
    {
        auto& shader = *static_cast<SurfaceShader*>(data);
        if (!surfaceShaderFits(shader, size)) {
            const char* file = resourceFileBeingLoaded();
            fatalError("'gshd' resource in %s: its layers or textures lie outside the resource",
                       file ? file : "a resource file");
        }
        SurfaceShader::precompile(shader);
    }
    // Walks the layers without a new check, relying on onLoad having accepted the record.
    void onUnload(void* data, u32) override { forgetEmbeddedTextures(*static_cast<SurfaceShader*>(data)); }
};
SurfaceShaderLoadHook g_surfaceShaderLoadHook;

} // namespace
