/*
 * Builds in memory the shader records and the full-target quad that the render tests draw. A
 * recipe from plainDesc() goes through the resbuild writer into an aligned buffer, which is then
 * read in place as a SurfaceShader. ScreenQuad holds its block, indices and vertices in one
 * object.
 */
#include "tests/render/SurfaceShaders.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

BuiltShader::BuiltShader(const resbuild::SurfaceShaderDesc& recipe)
{
    const resbuild::ResourceData data = resbuild::writeSurfaceShader(recipe);
    // Words of 64 bits keep the record aligned; the division rounds down, so one more covers the
    // tail: 20 bytes take 3 words.
    words.resize(data.size() / 8 + 1);
    std::memcpy(words.data(), data.bytes().data(), data.size());
    size = data.size();
}

resbuild::SurfaceShaderLayerDesc texelLayer(std::uint32_t argb)
{
    resbuild::SurfaceShaderLayerDesc layer;
    layer.embedded = true;
    layer.texture.frames = {{resbuild::argbTexels({argb})}};
    return layer;
}

resbuild::SurfaceShaderDesc plainDesc(std::uint32_t type, const std::vector<std::uint32_t>& texels)
{
    resbuild::SurfaceShaderDesc recipe;
    recipe.type = type;
    recipe.flags = kShaderCullNone;
    recipe.depthCompareMode = 1;
    recipe.alphaCompare = 0;
    for (std::uint32_t argb : texels)
        recipe.layers.push_back(texelLayer(argb));
    return recipe;
}

ScreenQuad::ScreenQuad(float width, float height, std::uint32_t colour) : block(), indices(), vertices()
{
    block.primitiveType = 4;
    block.indexCount = 6;
    block.vertexCount = 4;
    // Counted from the offset field itself to the array, so both must stay in this one object.
    block.indices.offset = std::int32_t(offsetof(ScreenQuad, indices) - offsetof(ScreenQuad, block) -
                                        offsetof(gfx::GeometryBlock, indices));
    block.vertices.offset = std::int32_t(offsetof(ScreenQuad, vertices) - offsetof(ScreenQuad, block) -
                                         offsetof(gfx::GeometryBlock, vertices));
    const std::uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    std::copy(order, order + 6, indices);
    const float corners[4][2] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
    // v runs against y: the corners at y = 0 get 1.
    for (int i = 0; i < 4; ++i)
        vertices[i] = {{corners[i][0], corners[i][1], 0},
                       {0, 0, 1},
                       colour,
                       {corners[i][0] / width, 1.0f - corners[i][1] / height},
                       {0, 0}};
}
