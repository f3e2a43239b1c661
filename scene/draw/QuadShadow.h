// A projected shadow: a drawable tied to its caster, listed by the cells its caster stands in.
// Once per visible frame a dynamic shadow renders its caster from the light into a small render
// target of its own and works out the matrix that lays that texture onto the world; the texture
// then falls on the receivers the scene links to it, or on a ground quad the shadow draws itself
// in the transparent pass. A shadow without a texture draws as a plain tinted quad.
#pragma once

#include "core/Matrix.h"
#include "scene/Renderable.h"

#include <vector>

namespace gfx {
struct TextureRecord;
struct FallbackShadowEntry;
} // namespace gfx

constexpr Matrix44 kIdentityTextureMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// How a shadow blends where it falls: the frame-buffer blend code, the colour operation of its
// texture stage (arguments: the factor colour, then the texture) and that factor colour.
struct ShadowBlendTerms {
    u32 blendCode;
    u32 colourOp;
    f32 factor[4];
};

class QuadShadow : public zym::Renderable {
public:
    QuadShadow(); // render flags 0x0004
    // Every receiver drops its link first, so that none keeps a pointer to a shadow that is gone;
    // the render target goes back to the device.
    ~QuadShadow() override;

    // Nothing for the caster itself or a receiver the caster rejects. Otherwise the receiver is
    // offered the link and kept as a receiver only when it holds the link afterwards.
    void addReceiver(zym::Renderable* receiver);
    void clearReceivers(); // every receiver drops its link, then the list is emptied
    void forgetReceiver(const zym::Renderable* receiver); // the list only
    bool hasReceiver(const zym::Renderable* receiver) const;

    // Unless frozen, the box follows the caster's bounds (2 units deeper and higher); visible while
    // the eye is at most maxDistance from the box centre, and never while the textured shadows are
    // switched off and this one has a texture. The distance is reported either way.
    virtual bool isVisible(const Vec3& eye, f32& distanceOut);
    // A textureSize square render target, once; it serves as the quad's texture too.
    virtual void createTexture();
    // Fills box, view, projection and textureMatrix from the caster and the light; nothing when
    // frozen or without a caster.
    void computeProjection();
    // Renders the caster into the texture from the light; false without a texture or when the
    // device cannot select it.
    virtual bool renderTexture();
    // The key of the shadow's transparent-list entry: every quad binds one shared material.
    virtual s32 sortKey() const;
    bool hasTexture() const { return texture != nullptr; }

    // Places a texture projector: its volume is the cube from -0.5 to 0.5 on each axis placed by
    // world, so box is that cube's bounds and world points reach the texture through the inverse
    // of world, shifted by (0.5, 0.5, 0). The texture given is the one projected; without one the
    // projector takes a render target of its own (textureSize square). Alpha goes to opacity, the
    // parameter's whole part to blendMode; maxDistance becomes 100000. Marks it changed.
    void updateProjector(const Matrix44& world, gfx::TextureRecord* projected, f32 alpha, f32 parameter);

    // The codes of the receivers' shadow stages, from blendMode (4 and 9 with a texture): the layer
    // blend code on the layer-blend path, the stage's colour operation in stage mode.
    s32 layerBlendCode() const;
    s32 stageCode() const;
    // The quad's blending, which the fallback shadow passes share.
    ShadowBlendTerms blendTerms() const;

    // The quad under the caster at groundHeight, through the shared quad material.
    void draw(s32 pass) override;
    int getCells(zym::Cell* const*& cells) const override;
    const Aabb& getBounds() const override { return box; }

    s32 stamp = -1;    // frame of the last preparation
    u8 dynamic = 0;    // casts into a texture of its own, every visible frame
    u8 frozen = 0;     // keeps its box and projection
    u8 changed = 1;    // set whenever the projection is recomputed
    u8 drawAsQuad = 0; // draws itself in the second render list
    u8 singleShadowRequest = 0;
    Aabb box = kEmptyAabb;
    f32 groundHeight = 0.0f; // the quad's z
    f32 radius = 1.0f;       // width and height of the light's view
    f32 height = 0.0f;       // shifts the light view's depth range; 0: radius / 3
    f32 opacity = 1.0f;
    f32 maxDistance = 25.0f;
    s32 blendMode = 2;
    s32 textureSize = 64;
    gfx::TextureRecord* texture = nullptr;        // owned render target; null until created
    gfx::TextureRecord* textureForQuad = nullptr; // the texture the quad and the receivers bind
    Matrix44 view = kIdentityTextureMatrix;       // world to the light's view
    Matrix44 projection = kIdentityTextureMatrix; // the light's orthographic projection
    // Receivers' positions to shadow texture coordinates.
    Matrix44 textureMatrix = kIdentityTextureMatrix;
    // The fallback queue's two fields (scene/draw/FallbackShadows): the next listed shadow and the
    // newest of this shadow's queued records; both null while the shadow is not listed.
    QuadShadow* fallbackNext = nullptr;
    gfx::FallbackShadowEntry* fallbackEntries = nullptr;
    zym::Renderable* caster = nullptr;       // not owned
    std::vector<zym::Renderable*> receivers; // not owned
};

// The visit stamp of the current gather, published by the scene's render collection; a shadow
// whose stamp equals it was prepared this frame.
extern s32 g_currentGatherStamp;

// The darkness casters draw with into shadow textures: "render/shadows/alpha" / 100, doubled on
// the reduced device path; set each time a shadow texture is rendered.
extern f32 g_shadowAlpha;
