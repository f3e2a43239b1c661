// The "light" node: owns one renderer light, fills it from the node's kind, flags, colour and
// intensity, and moves or turns it with the parent transform. The graph's light table hands the
// light to whoever links the level's cells to it.
#pragma once

#include "scene/Node.h"

class LightNode : public Locator {
public:
    // Attribute indices.
    static constexpr u32 kColorR = 4;
    static constexpr u32 kColorG = 5;
    static constexpr u32 kColorB = 6;
    static constexpr u32 kIntensity = 7;
    // A point light's intensity attribute is scaled by this before it reaches the light.
    static constexpr f32 kPointIntensityScale = 1.3333334f;

    ~LightNode() override; // frees the light

    // Hangs the node under its parent and makes the light: its initial values, the kind of the
    // definition and, for a known kind, its two receiver flags.
    bool init(NodeBuildContext& context) override;
    // The parent's frame (bit 30) turns a directional light and moves a point light; the intensity
    // is applied before the colour, so a colour set in the same pass takes the new sign.
    void evaluate(u32 dirtyMask) override;
    Node* asLight() override { return this; }
    gfx::Light* lightRecord() override { return light; }

    const LightDefinition& lightDefinition() const
    {
        return *reinterpret_cast<const LightDefinition*>(definition);
    }

    gfx::Light* light = nullptr; // owned; 32-byte aligned
};
