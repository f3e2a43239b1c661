// A projected shadow: a drawable tied to its caster, listed by the cells its caster stands in,
// whose texture falls on the receivers the scene links to it.
//
// Built here: the construction defaults, the receiver side that the scene keeps (addReceiver,
// clearReceivers) and a destruction that lets every receiver go. Stand-in until the shadow
// renderer is built: isVisible, createTexture, renderTexture and sortKey answer in the simplest
// way that renderer's contract allows, and nothing is drawn.
#pragma once

#include "core/Matrix.h"
#include "scene/Renderable.h"

#include <vector>

namespace gfx {
struct TextureRecord;
}

constexpr Matrix44 kIdentityTextureMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

class QuadShadow : public zym::Renderable {
public:
    QuadShadow(); // render flags 0x0004
    // Every receiver drops its link first, so that none keeps a pointer to a shadow that is gone.
    ~QuadShadow() override;

    // Nothing for the caster itself or a receiver the caster rejects. Otherwise the receiver is
    // offered the link and kept as a receiver only when it holds the link afterwards.
    void addReceiver(zym::Renderable* receiver);
    void clearReceivers(); // every receiver drops its link, then the list is emptied
    void forgetReceiver(const zym::Renderable* receiver); // the list only
    bool hasReceiver(const zym::Renderable* receiver) const;

    // Stand-ins. isVisible: the distance from the eye to the box centre, visible up to maxDistance.
    virtual bool isVisible(const Vec3& eye, f32& distanceOut);
    virtual void createTexture(); // marks the shadow as having its render target
    virtual bool renderTexture(); // true when it has one
    virtual s32 sortKey() const;  // 0

    // The codes of the receivers' shadow stages, from blendMode (4 and 9 with a texture): the layer
    // blend code on the layer-blend path, the stage's colour operation in stage mode.
    s32 layerBlendCode() const;
    s32 stageCode() const;

    int getCells(zym::Cell* const*& cells) const override;
    const Aabb& getBounds() const override { return box; }

    s32 stamp = -1; // frame of the last preparation
    u8 dynamic = 0; // casts into a texture of its own, every visible frame
    u8 frozen = 0;
    u8 changed = 1;
    u8 drawAsQuad = 0; // draws itself in the second render list
    u8 singleShadowRequest = 0;
    Aabb box = kEmptyAabb;
    f32 opacity = 1.0f;
    f32 maxDistance = 25.0f;
    s32 blendMode = 2;
    bool hasTexture = false; // stand-in for the render target
    s32 textureSize = 64;
    gfx::TextureRecord* textureForQuad = nullptr; // the render target bound as a texture; not owned
    Matrix44 textureMatrix = kIdentityTextureMatrix;
    zym::Renderable* caster = nullptr;       // not owned
    std::vector<zym::Renderable*> receivers; // not owned
};
