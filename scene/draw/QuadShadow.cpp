#include "scene/draw/QuadShadow.h"

#include "core/DebugOption.h"
#include "core/Quat.h"
#include "core/Truncate.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "render/RenderOptions.h"
#include "render/RenderTarget.h"
#include "render/SurfaceShader.h"
#include "render/Texture.h"
#include "scene/draw/FallbackShadows.h"
#include "scene/draw/LevelMeshInstance.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

s32 g_currentGatherStamp = 0;
f32 g_shadowAlpha = 0.0f;

namespace {

constexpr f32 kBoxGrowth = 2.0f;        // down and up, around the caster
constexpr f32 kUntexturedKeep = 0.375f; // of the caster's height, for a dynamic shadow without texture
constexpr f32 kReachPerRadius = 3.0f;   // the light's distance from the box centre
constexpr f32 kNearOffset = 5.0f;
constexpr f32 kFarOffset = -10.0f;
constexpr s32 kClearColour = 1, kClearDepth = 2;
constexpr u32 kOpAdd = 2;

// By blendMode 0..3; other values read as 2, the default.
constexpr s32 kLayerBlendCodes[4] = {10, 0, 4, 5};
constexpr s32 kStageCodes[4] = {1, 24, 9, 2};

int blendRow(s32 blendMode, bool hasTexture)
{
    return hasTexture || blendMode < 0 || blendMode > 3 ? 2 : blendMode;
}

bool optionOn(const DebugOption* option)
{
    return option && option->value != 0;
}

bool validBox(const Aabb& box)
{
    return box.min.x <= box.max.x;
}

Vec3 centreOf(const Aabb& box)
{
    return (box.min + box.max) * 0.5f;
}

void growInZ(Aabb& box, f32 amount)
{
    box.min.z -= amount;
    box.max.z += amount;
}

// Clip x and y to texture coordinates: v runs down from the texture's top row.
constexpr Matrix44 kTextureBias = {{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1}}};

// An up vector for a view along forward: the one given unless it runs along the view, where any
// other axis does.
Vec3 usableUp(const Vec3& up, const Vec3& forward)
{
    const Vec3 side = vec3Cross(up, forward);
    if (vec3LengthSq(side) > 1e-8f * vec3LengthSq(up) * vec3LengthSq(forward))
        return up;
    return std::fabs(forward.y) < std::fabs(forward.x) ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
}

// The shader the caster item is built from: unlit, not culled, writing depth, never blended. Its
// combiners are then replaced by the factor colour, which carries the darkness.
SurfaceShader makeCasterShader()
{
    SurfaceShader shader = {};
    shader.type = 0;
    shader.flags = kShaderCullNone;
    shader.opacity = 1.0f;
    shader.depthWriteMode = 1;
    return shader;
}

// Everything drawn in the caster pass comes out as (0, 0, 0, darkness), so that the shadow's
// alpha is the darkness wherever the caster covers the texture.
void prepareCasterItem(f32 darkness)
{
    static SurfaceShader shader = makeCasterShader();
    RenderItem& item = casterRenderItem();
    item.setLights(nullptr, &shader);
    item.applyMaterial();
    gfx::Material& material = item.material;
    material.flags &= ~gfx::kMaterialLighting;
    material.alphaFunc = 0;
    material.blendMode = 0;
    material.factorColour[0] = material.factorColour[1] = material.factorColour[2] = 0.0f;
    material.factorColour[3] = darkness;
    gfx::MaterialStage& stage = material.stages[0];
    stage.texture = nullptr;
    stage.colourOp = stage.alphaOp = surface::kSel1;
    stage.colourArg1 = stage.colourArg2 = stage.alphaArg1 = stage.alphaArg2 = surface::F;
    stage.reducedPathWords[0] = 0;
    stage.reducedPathWords[1] = surface::F;
}

// The quad's geometry and material, shared by every shadow: each draw fills them afresh.
struct QuadGeometry {
    gfx::GeometryBlock block;
    u16 indices[4];
    gfx::BatchVertex vertices[4];
};

QuadGeometry& quadGeometry()
{
    static QuadGeometry geometry = [] {
        QuadGeometry g = {};
        g.block.primitiveType = 5; // a strip
        g.block.indexCount = 4;
        g.block.vertexCount = 4;
        g.block.vertexFormat = 0;
        for (u16 i = 0; i < 4; ++i)
            g.indices[i] = i;
        return g;
    }();
    // Self-relative offsets: set on the object where it lives.
    geometry.block.indices.offset = s32(reinterpret_cast<std::intptr_t>(&geometry.indices[0]) -
                                        reinterpret_cast<std::intptr_t>(&geometry.block.indices));
    geometry.block.vertices.offset = s32(reinterpret_cast<std::intptr_t>(&geometry.vertices[0]) -
                                         reinterpret_cast<std::intptr_t>(&geometry.block.vertices));
    return geometry;
}

gfx::Material& quadMaterial()
{
    static gfx::Material material = [] {
        gfx::Material m = {};
        m.reset();
        return m;
    }();
    return material;
}

} // namespace

QuadShadow::QuadShadow()
{
    flags = zym::kRenderListSecond;
}

QuadShadow::~QuadShadow()
{
    // A shadow that goes while the fallback queue lists it must not leave it a dangling pointer.
    if (fallbackEntries)
        gfx::fallbackShadows().forget(this);
    clearReceivers();
    gfx::destroyRenderTarget(texture);
}

void QuadShadow::addReceiver(zym::Renderable* receiver)
{
    if (caster && (receiver == caster || caster->rejectsReceiver(receiver)))
        return;
    // A receiver that declined the link is not kept: it would never tell this shadow it is gone.
    if (receiver->addShadowLink(this))
        receivers.push_back(receiver);
}

void QuadShadow::clearReceivers()
{
    // The list is taken first: each receiver's removeShadowLink must not find it half emptied.
    std::vector<zym::Renderable*> released;
    released.swap(receivers);
    for (zym::Renderable* receiver : released)
        receiver->removeShadowLink(this);
    released.clear();
    receivers.swap(released);
}

void QuadShadow::forgetReceiver(const zym::Renderable* receiver)
{
    auto found = std::find(receivers.begin(), receivers.end(), receiver);
    if (found != receivers.end())
        receivers.erase(found);
}

bool QuadShadow::hasReceiver(const zym::Renderable* receiver) const
{
    return std::find(receivers.begin(), receivers.end(), receiver) != receivers.end();
}

bool QuadShadow::isVisible(const Vec3& eye, f32& distanceOut)
{
    if (!optionOn(gfx::g_optionCharacterShadows) && hasTexture())
        return false;
    if (!frozen && caster) {
        box = caster->getBounds();
        if (validBox(box))
            growInZ(box, kBoxGrowth);
    }
    distanceOut = vec3Length(eye - centreOf(box));
    return distanceOut <= maxDistance;
}

void QuadShadow::createTexture()
{
    if (texture)
        return;
    const u16 size = u16(std::clamp(textureSize, 1, 0xFFFF));
    texture = gfx::createRenderTarget(size, size);
    textureForQuad = texture;
}

void QuadShadow::computeProjection()
{
    if (frozen || !caster)
        return;
    // Brought up to date first: render bounds left from the caster's last draw (or never set, before
    // its first) would leave the shadow a frame behind, or without a box.
    caster->updateRenderBounds();
    box = caster->renderBounds;
    if (validBox(box)) {
        if (dynamic && !hasTexture())
            box.max.z = box.min.z + kUntexturedKeep * (box.max.z - box.min.z);
        else
            growInZ(box, kBoxGrowth);
    }
    changed = 1;

    Quat orientation = kQuatIdentity;
    Matrix44 axes;
    mat44FromQuat(axes, caster->renderOrientation(orientation));
    const Vec3 casterZ = axes.row(2);
    const f32 reach = kReachPerRadius * radius;
    // Light straight down for an untextured dynamic shadow, and for a direction of zero length,
    // which gives no view of its own.
    Vec3 offset = gfx::g_shadowDirection * reach;
    if ((dynamic && !hasTexture()) || vec3LengthSq(gfx::g_shadowDirection) == 0.0f)
        offset = {0.0f, 0.0f, reach};
    const Vec3 centre = centreOf(box);
    const Vec3 up = usableUp({-casterZ.x, -casterZ.y, casterZ.z}, offset);
    mat44LookAt(view, centre + offset, centre, up);
    if (validBox(box))
        aabbExtend(box, centre - offset);

    const f32 h = height != 0.0f ? height : radius / 3.0f;
    mat44Ortho(projection, radius, radius, h - reach + kNearOffset, h - reach + kFarOffset);
    Matrix44 viewProjection;
    mat44Multiply(viewProjection, view, projection);
    mat44Multiply(textureMatrix, viewProjection, kTextureBias);
}

void QuadShadow::updateProjector(const Matrix44& world, gfx::TextureRecord* projected, f32 alpha,
                                 f32 parameter)
{
    constexpr Aabb kUnitCube = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    constexpr f32 kProjectorReach = 100000.0f;
    aabbTransform(box, kUnitCube, world);
    Matrix44::invert(view, world);
    Matrix44 shift;
    mat44FromTranslation(shift, {0.5f, 0.5f, 0.0f});
    mat44Multiply(textureMatrix, view, shift);
    opacity = alpha;
    blendMode = truncateToS32(parameter);
    maxDistance = kProjectorReach;
    if (!projected) {
        createTexture();
        projected = texture;
    }
    textureForQuad = projected;
    changed = 1;
}

bool QuadShadow::renderTexture()
{
    if (!texture || !gfx::pushRenderTarget(texture))
        return false;
    const f32 clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gfx::clear(clearColour, kClearColour | kClearDepth);
    // A border of one texel stays clear, so that the texture laid onto the world ends in nothing.
    const s32 inner = std::max(s32(texture->width) - 2, 1);
    gfx::setViewport(1, 1, inner, inner);
    gfx::FrameState& frame = gfx::g_frame;
    const Matrix44 savedView = frame.view;
    const Matrix44 savedProjection = frame.projection;
    const gfx::PlaneSet savedViewPlanes = frame.viewPlanes;
    const gfx::PlaneSet savedWorldPlanes = frame.worldPlanes;
    gfx::setView(view);
    gfx::setProjection(projection);

    const f32 alpha = gfx::g_optionShadowAlpha ? f32(gfx::g_optionShadowAlpha->value) * 0.01f : 0.0f;
    g_shadowAlpha = gfx::g_reducedDevicePath ? alpha * 2.0f : alpha;
    if (caster) {
        caster->updateRenderBounds();
        prepareCasterItem(g_shadowAlpha);
        const zym::RenderEntry entry{caster, 0, 0.0f};
        caster->render(kPassShadowCaster, entry);
    }

    gfx::popRenderTarget();
    gfx::clear(clearColour, kClearDepth);
    gfx::setView(savedView);
    gfx::setProjection(savedProjection);
    gfx::setViewPlanes(savedViewPlanes);
    gfx::setWorldPlanes(savedWorldPlanes);
    return true;
}

s32 QuadShadow::sortKey() const
{
    // One key for every quad shadow, as they share one material, and unlike the other entries'
    // keys (level meshes' serials, 0, -1, -2): the same on every run, wherever the material lies.
    return -3;
}

int QuadShadow::getCells(zym::Cell* const*& cells) const
{
    cells = nullptr;
    return 0;
}

s32 QuadShadow::layerBlendCode() const
{
    return kLayerBlendCodes[blendRow(blendMode, hasTexture())];
}

s32 QuadShadow::stageCode() const
{
    return kStageCodes[blendRow(blendMode, hasTexture())];
}

ShadowBlendTerms QuadShadow::blendTerms() const
{
    ShadowBlendTerms terms = {u32(layerBlendCode()), gfx::kOpSelectArg2, {1.0f, 1.0f, 1.0f, opacity}};
    if (hasTexture()) {
        terms.colourOp = gfx::kOpSelectArg1;
        terms.factor[0] = terms.factor[1] = terms.factor[2] = 0.0f;
        terms.factor[3] = 1.0f;
    } else if (terms.blendCode == 1) {
        terms.colourOp = kOpAdd;
        terms.factor[0] = terms.factor[1] = terms.factor[2] = (1.0f - opacity) * 0.5f;
        terms.factor[3] = 1.0f;
    }
    return terms;
}

void QuadShadow::draw(s32)
{
    if (!optionOn(gfx::g_optionQuadShadows) || !validBox(box))
        return;
    QuadGeometry& geometry = quadGeometry();
    const f32 corners[4][2] = {
        {box.min.x, box.min.y}, {box.max.x, box.min.y}, {box.min.x, box.max.y}, {box.max.x, box.max.y}};
    for (int i = 0; i < 4; ++i) {
        gfx::BatchVertex& vertex = geometry.vertices[i];
        vertex = {};
        vertex.position[0] = corners[i][0];
        vertex.position[1] = corners[i][1];
        vertex.position[2] = groundHeight;
        vertex.colour = 0xFFFFFFFF;
    }

    gfx::Material& material = quadMaterial();
    const ShadowBlendTerms terms = blendTerms();
    gfx::MaterialStage& layer = material.stages[0];
    layer.texture = textureForQuad;
    layer.texCoordType = 7;
    layer.samplerFlags = 0x121;
    layer.frame = 0.0f;
    layer.textureMatrix = &textureMatrix.m[0][0];
    layer.colourArg1 = gfx::kArgFactor2, layer.colourOp = terms.colourOp, layer.colourArg2 = gfx::kArgTexture;
    layer.alphaArg1 = gfx::kArgFactor2, layer.alphaOp = gfx::kOpModulate, layer.alphaArg2 = gfx::kArgTexture;
    layer.reducedPathWords[0] = terms.blendCode;
    layer.reducedPathWords[1] = gfx::kArgFactor2;
    std::copy(terms.factor, terms.factor + 4, material.factorColour);
    material.blendMode = terms.blendCode;
    material.stageCount = 1;
    material.setLayerCount(1);
    material.alphaFunc = 0;
    constexpr u32 kPerDrawFlag = 0x100, kDepthLessEqual = 0x20;
    material.flags =
        (material.flags & ~(gfx::kMaterialDepthWrite | gfx::kMaterialLighting | gfx::kMaterialDepthMask)) |
        kDepthLessEqual | kPerDrawFlag;

    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    material.getStageBinding();
    if (!material.bind(false))
        return;
    const gfx::DrawRecord record = {gfx::kDrawFromMemory, {}, &geometry.block, nullptr};
    gfx::drawIndexed(record);
}
