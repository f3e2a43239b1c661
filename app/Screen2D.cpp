/*
 * Draws plain quads and lines through PrimBatch, and lends the same two calls to the physics
 * timing display through a small adapter. Each draw sets its own untextured render state before
 * adding its shape.
 */
#include "app/Screen2D.h"

#include "physics/TimingSamples.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"

namespace screen2D {

namespace {

class ScreenTimingBatch final : public TimingDisplayBatch {
public:
    f32 displayWidth() const override { return gfx::getScreenSize()[0]; }
    f32 displayHeight() const override { return gfx::getScreenSize()[1]; }
    void draw(const TimingPrimitive& primitive) override
    {
        // y0 is the top edge and y1 the bottom, while drawQuad wants the lower-left corner: (10,
        // 50) to (30, 20) becomes a quad at (10, 20), 20 wide and 30 high.
        if (primitive.filled)
            drawQuad(primitive.colour, primitive.x0, primitive.y1, primitive.x1 - primitive.x0,
                     primitive.y0 - primitive.y1);
        else
            drawLine(primitive.colour, primitive.x0, primitive.y0, primitive.x1, primitive.y1);
    }
};

// Has static lifetime because installTimingDisplay hands out its address.
ScreenTimingBatch screenTimingBatch;

} // namespace

void begin2D()
{
    Font::begin2D();
    Font::setTextTransform({1.0f, 1.0f});
}

void flushBatch()
{
    PrimBatch::flush();
}

void drawQuad(const f32 colour[4], f32 x, f32 y, f32 width, f32 height)
{
    PrimBatch::setRenderState(PrimBatch::kNoAlphaTest, colour, nullptr, 0.0f);
    PrimBatch::addQuad(x, y, width, height);
}

void drawLine(const f32 colour[4], f32 x0, f32 y0, f32 x1, f32 y1)
{
    const f32 a[2] = {x0, y0};
    const f32 b[2] = {x1, y1};
    PrimBatch::setRenderState(PrimBatch::kNoAlphaTest, colour, nullptr, 0.0f);
    PrimBatch::addLine(a, b);
}

void installTimingDisplay()
{
    setTimingDisplayBatch(&screenTimingBatch);
}

} // namespace screen2D
