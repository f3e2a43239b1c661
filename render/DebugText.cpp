/*
 * Lays text out along two axes in space and draws queued labels with it. Queuing copies a label's
 * text, colour and world position; drawDebugText3D later gives each label a TextCursor whose axes
 * come from the camera, scaled by distance, and the cursor splits the text into lines. Drawing
 * leaves the queue as it is, so clearDebugText has to follow or the same labels are drawn again.
 */
#include "render/DebugText.h"

#include "core/Memory.h"
#include "core/String.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/TextLine.h"
#include "render/text/Font.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

DebugText::DebugText(const f32 position[3], const f32 colour[4], const char* text)
{
    // The parameters hide the members and are plain pointers, so the size must be taken through
    // this: 12 bytes, not the size of a pointer.
    std::memcpy(this->position, position, sizeof this->position);
    std::memcpy(this->colour, colour, sizeof this->colour);
    strlcpy(this->text, sizeof this->text, text ? text : "");
}

DebugText::DebugText(const DebugText& other) : DebugText(other.position, other.colour, other.text) {}

DebugText& DebugText::operator=(const DebugText& other)
{
    if (this != &other) {
        std::memcpy(position, other.position, sizeof position);
        std::memcpy(colour, other.colour, sizeof colour);
        strlcpy(text, sizeof text, other.text);
    }
    return *this;
}

void TextCursor::newLine(s32 count)
{
    lineOrigin = lineOrigin - up * f32(Font::textLineHeight(font) * count);
    pen = lineOrigin;
}

void TextCursor::tab(bool wrap, f32 column)
{
    // The dot product is the pen's column times the squared length of right, so the column is
    // scaled alike and nothing needs dividing. With right 0.5 long and the pen 10 units along,
    // column 8 compares 2.5 with 2 and wraps.
    if (wrap && vec3Dot(pen - lineOrigin, right) > column * vec3Dot(right, right))
        newLine(1);
    pen = lineOrigin + right * column;
}

namespace {

template <typename Char, typename DrawRun>
void drawRuns(TextCursor& cursor, const Char* text, DrawRun drawRun)
{
    if (!text)
        return;
    for (;;) {
        const Char* end = text;
        while (*end && *end != Char('\n'))
            ++end;
        // The end is exclusive and a run may be empty: a text that ends in a newline gives one
        // last empty run on the new line.
        drawRun(text, end);
        if (!*end)
            return;
        cursor.newLine(1);
        text = end + 1;
    }
}

constexpr int kStackFormatBytes = 256;
constexpr int kFirstHeapFormatBytes = 512;

} // namespace

void TextCursor::drawLines(const char* text)
{
    drawRuns(*this, text, [this](const char* begin, const char* end) {
        drawTextLineUtf8(&pen, font, up, right, begin, end, pen);
    });
}

void TextCursor::drawLinesW(const u16* text)
{
    drawRuns(*this, text, [this](const u16* begin, const u16* end) {
        drawTextLineUtf16(&pen, font, up, right, begin, end, pen);
    });
}

void TextCursor::printf(const char* format, ...)
{
    char buffer[kStackFormatBytes];
    std::va_list args;
    va_start(args, format);
    // The first vsnprintf uses args up, so the second pass for a longer text needs its own copy.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0 || length < int(sizeof buffer)) {
        va_end(again);
        drawLines(length < 0 ? "" : buffer);
        return;
    }
    // The length leaves out the terminator, so the size must exceed it: 300 characters take 512
    // bytes, 512 take 1024.
    u32 size = kFirstHeapFormatBytes;
    while (size <= u32(length))
        size *= 2;
    char* heap = static_cast<char*>(memAllocZeroed(size));
    std::vsnprintf(heap, size, format, again);
    va_end(again);
    drawLines(heap);
    memFree(heap);
}

std::vector<DebugText>& getDebugTextList()
{
    static std::vector<DebugText> list;
    return list;
}

void queueDebugText3D(const Matrix44& matrix, const f32 localPosition[3], const char* text,
                      const f32 colour[4])
{
    Vec3 world;
    transformPoint3(world, matrix, {localPosition[0], localPosition[1], localPosition[2]});
    const f32 position[3] = {world.x, world.y, world.z};
    getDebugTextList().emplace_back(position, colour, text);
}

void clearDebugText()
{
    getDebugTextList().clear();
}

f32 debugTextScale(f32 distance)
{
    return std::clamp(distance, 1.0f, 15.0f) * 0.003125f;
}

void drawDebugText3D()
{
    // The default font's own cache keeps it, and forgets it with its file.
    const Font* font = Font::getDefault();
    if (!font)
        return;
    // Labels already hold world positions, so the world matrix must be identity; it is not put
    // back afterwards.
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    Matrix44 camera;
    Matrix44::invert(camera, gfx::g_frame.view);
    // The inverted view carries camera axes into the world, so its first two rows make the text
    // face the camera.
    const Vec3 cameraRight = camera.row(0), cameraUp = camera.row(1);
    const Vec3 eye = gfx::g_frame.camera.row(3);
    for (const DebugText& entry : getDebugTextList()) {
        const Vec3 at = {entry.position[0], entry.position[1], entry.position[2]};
        const f32 k = debugTextScale(vec3Length(at - eye));
        PrimBatch::setRenderState(0, entry.colour, Font::getTexture(font), 0.0f);
        TextCursor cursor;
        cursor.font = font;
        cursor.lineOrigin = cursor.pen = at;
        cursor.right = cameraRight * k;
        cursor.up = cameraUp * k;
        cursor.drawLines(entry.text);
    }
    PrimBatch::flush();
}
