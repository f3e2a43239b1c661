#include "app/Screen2D.h"

#include "render/PrimBatch.h"
#include "render/text/Font.h"

namespace screen2D {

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

} // namespace screen2D
