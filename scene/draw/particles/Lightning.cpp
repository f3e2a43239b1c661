/*
 * Builds jagged bolts as camera-facing strips and draws them from a pair of buffers. A tick starts
 * a set or advances the fade, then mainPass aims bolts at the main attractors and branchPass walks
 * the finished bolts to grow side branches. Both stop when the set's bolt count reaches the
 * budget, which tick raises, and resume from locatorCursor, branchBolt and branchPoint. Each bolt
 * gets its points from subdivide and then goes to appendBolt, which checks the vertex limit before
 * ribbon writes vertices and indices. startSet flips the buffers, so draw shows the set before the
 * one being built.
 */
#include "scene/draw/particles/Lightning.h"

#include "core/Random.h"
#include "core/Scheduler.h"
#include "render/Frame.h"
#include "render/particles/EffectCamera.h"
#include "scene/draw/particles/EffectDraw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kMinSegLength = 0.1f;

// Coinciding points give the zero vector instead of a division by zero; a side vector made from it
// is zero as well.
Vec3 directionOrZero(const Vec3& from, const Vec3& to, f32& length)
{
    const Vec3 d = to - from;
    length = vec3Length(d);
    return length == 0.0f ? Vec3{0.0f, 0.0f, 0.0f} : d * (1.0f / length);
}

// Compares before adding, so the sum cannot wrap round to a small budget.
u32 addSaturated(u32 a, u32 b)
{
    return a > kUnlimitedBolts - b ? kUnlimitedBolts : a + b;
}

} // namespace

LightningLocator::LightningLocator()
{
    mat44Identity(matrix);
    mat44Identity(inverseMatrix);
}

void LightningLocator::setMatrix(const Matrix44& m)
{
    matrix = m;
    matrixDirty = true;
}

// Inverts on demand, so several setMatrix calls cost one inversion. A direct write to the public
// matrix does not set the flag and leaves the old inverse in place.
const Matrix44& LightningLocator::getInverse()
{
    if (matrixDirty) {
        Matrix44::invert(inverseMatrix, matrix);
        matrixDirty = false;
    }
    return inverseMatrix;
}

Lightning::Lightning(Scheduler* owner) : EffectThing(owner)
{
    mat44Identity(matrix);
}

Lightning::~Lightning()
{
    locators.clear();
}

void Lightning::setEnabled(bool on)
{
    if (on && !enabled)
        startSet();
    enabled = on;
    if (on)
        queueNextTick();
}

void Lightning::setMatrix(const Matrix44& m)
{
    matrix = m;
    updateBounds();
}

void Lightning::setUpdateRate(f32 rate)
{
    // The fraction is cut before scaling: a rate of 2.9 gives 2/60 of a second.
    interval = std::trunc(rate) * (1.0f / 60.0f);
}

void Lightning::setLights(SurfaceShader* shader)
{
    const LightingRecord lighting = lightingOf(*this);
    renderItem.setLights(&lighting, shader);
}

u32 Lightning::budgetStep() const
{
    // Without an interval every tick starts a set: its bolts are not spread over ticks.
    if (!(interval > 0.0f))
        return kUnlimitedBolts;
    const f32 step = f32(maxBolts) / interval * 60.0f + 0.5f;
    // The negated comparison also catches NaN, whose conversion to u32 is undefined.
    if (!(step > 0.0f))
        return 0;
    // 4294967040 is the largest f32 below 2^32; a larger step would not fit the cast.
    return step >= 4294967040.0f ? kUnlimitedBolts : u32(step);
}

void Lightning::updateBounds()
{
    bounds = kEmptyAabb;
    aabbExtend(bounds, matrix.row(3));
    for (const LightningLocator* locator : locators)
        if (locator->mainAttractor)
            aabbExtend(bounds, locator->position());
    publishBounds();
}

bool Lightning::startSet()
{
    EffectCamera camera;
    if (!currentEffectCamera(camera))
        return false;
    // The flip puts the set built so far on show, and the clears below then empty the buffer drawn
    // until now. Clearing before the flip would wipe the new set.
    buffer = u8(1 - buffer);
    // Taken once per set: bolts added in later ticks start from the same point even if setMatrix
    // has moved the effect meanwhile.
    origin = matrix.row(3);
    branchBolt = branchPoint = 0;
    timer = 0.0f;
    locatorCursor = 0;
    budget = budgetStep();
    vertices[buffer].clear();
    indices[buffer].clear();
    bolts.clear();
    setFull = false;
    viewDirection = camera.viewDirection();
    if (renderItem.alphaScale != startAlpha)
        renderItem.setAlphaScale(startAlpha);
    for (LightningLocator* locator : locators)
        if (locator->enabled && !locator->mainAttractor)
            locator->available = true;
    updateBounds();
    return true;
}

void Lightning::tick()
{
    if (!enabled)
        return;
    // The budget is compared with the bolts of the whole set, so it accumulates: a step of 3
    // allows 3, then 6, then 9. startSet resets it to one step.
    budget = addSaturated(budget, budgetStep());
    if (locators.empty())
        return;
    queueNextTick();
    EffectCamera camera;
    if (!currentEffectCamera(camera))
        return; // the bolts face the camera: without one the set waits
    if (timer >= interval || bolts.empty()) {
        startSet();
    } else {
        timer += scheduler ? scheduler->secondsPerTick : 0.0f;
        // Halfway through the interval, alphas of 1.0 and 0.5 give 0.75. The clamp holds endAlpha
        // when the last step overshoots the interval.
        const f32 f = std::clamp(interval > 0.0f ? timer / interval : 1.0f, 0.0f, 1.0f);
        renderItem.setAlphaScale(startAlpha + (endAlpha - startAlpha) * f);
    }
    if (mainPass(camera.xAxis()))
        branchPass();
}

// False when the budget ended the tick.
bool Lightning::mainPass(const Vec3& cameraX)
{
    while (locatorCursor < locators.size()) {
        // The cursor moves on before the bolt is built, so a tick that ends here continues with
        // the next locator.
        const LightningLocator& locator = *locators[locatorCursor++];
        if (!locator.mainAttractor)
            continue;
        Vec3 u;
        u.z = randomRange(-1.0f, 1.0f);
        u.y = randomRange(-1.0f, 1.0f);
        u.x = randomRange(-1.0f, 1.0f);
        const Vec3 target = locator.position() + vec3Normalized(u) * locator.radius;
        f32 length;
        const Vec3 d = directionOrZero(origin, target, length);
        Vec3 side = vec3Cross(viewDirection, d);
        // Seen from the opposite side, both viewDirection and cameraX are reversed. The two sign
        // changes cancel, so an uneven variance range keeps bending the bolt the same way in the
        // world.
        if (vec3Dot(cameraX, matrix.row(2)) < 0.0f)
            side = -side;
        LightningBolt bolt{{}, 0, target};
        subdivide(bolt.points, 0, segLength, 0.5f, origin, target, side);
        appendBolt(std::move(bolt), startWidth, endWidth);
        if (bolts.size() >= budget || setFull)
            return false;
    }
    return true;
}

// Visits bolts in the order they were added. New branches join the end of the same list and are
// visited in turn until their level reaches branchDepth. With branchProb 0.2 a point of a main
// bolt branches at 0.2, a point of a first branch at 0.1.
void Lightning::branchPass()
{
    while (bolts.size() < budget && !setFull && branchBolt < s32(bolts.size())) {
        const u8 level = bolts[std::size_t(branchBolt)].level;
        if (level < branchDepth) {
            const f32 chance = branchProb / f32(level + 1);
            // Only inner points qualify, because branchAt reads both neighbours. The bolt is
            // looked up afresh each time since branchAt can reallocate the list.
            for (s32 p = branchPoint + 1; p <= s32(bolts[std::size_t(branchBolt)].points.size()) - 2; ++p) {
                branchPoint = p;
                if (randomRange(0.0f, 1.0f) <= chance) {
                    branchAt(branchBolt, p);
                    if (bolts.size() >= budget || setFull)
                        return; // resumes at the next point
                }
            }
        }
        branchPoint = 0;
        ++branchBolt;
    }
}

void Lightning::branchAt(s32 boltIndex, s32 point)
{
    const LightningBolt& parent = bolts[std::size_t(boltIndex)];
    // Copied by value: the push_back in appendBolt may move the bolts and leave parent dangling.
    const Vec3 p = parent.points[std::size_t(point)].position;
    const Vec3 before = parent.points[std::size_t(point - 1)].position;
    const Vec3 after = parent.points[std::size_t(point + 1)].position;
    const f32 parentWidth = parent.points[std::size_t(point)].width;
    const u8 level = parent.level;
    const Vec3 parentTarget = parent.target;
    const f32 parentCount = f32(parent.points.size());

    Vec3 end;
    LightningLocator* caught = nullptr;
    // The first match in list order wins, not the nearest one.
    for (LightningLocator* locator : locators)
        if (!locator->mainAttractor && locator->enabled && locator->available &&
            vec3Length(locator->position() - p) < locator->radius) {
            caught = locator;
            break;
        }
    if (caught) {
        caught->available = false;
        end = caught->position();
    } else {
        const f32 maxLength = std::min(vec3Length(parentTarget - p), vec3Length(parentTarget - origin));
        const Vec3 t1 = vec3Normalized(p - before);
        const Vec3 t2 = p - after;
        // This is the part of t2 at right angles to t1, pointing to the outside of the bend.
        // Mixing it with t1 sends the branch somewhere between straight on and away from the
        // parent's next piece.
        const Vec3 q = vec3Cross(vec3Cross(t1, t2), t1);
        const f32 w = randomRange(0.0f, 1.0f);
        const Vec3 dir = q + (t1 - q) * w;
        end = p + dir * (randomRange(0.1f, maxLength) * branchLengthScale);
    }
    f32 length;
    const Vec3 d = directionOrZero(p, end, length);
    const Vec3 side = vec3Cross(viewDirection, d);
    LightningBolt bolt{{}, u8(level + 1), end};
    // Dividing by the parent's point count gives the branch a similar number of pieces whatever
    // its length: 4.5 units from a parent of 9 points makes the minimum 0.5.
    subdivide(bolt.points, u8(level + 1), length / parentCount, 0.5f, p, end, side);
    appendBolt(std::move(bolt), parentWidth * 0.5f, 0.0f);
}

// Halves the piece from a to b, shifting each midpoint along side, until pieces are shorter than
// minLength. The left half goes first, so points arrive in order from a. With no variance, 10
// units and a minimum of 1 end in 16 pieces of 0.625.
void Lightning::subdivide(std::vector<LightningPoint>& points, u8 level, f32 minLength, f32 amplitude,
                          const Vec3& a, const Vec3& b, const Vec3& side)
{
    if (points.size() > 64 || !(minLength >= kMinSegLength))
        return;
    // A piece of no finite length never gets short enough: it would halve for ever.
    const f32 length = vec3Length(b - a);
    if (!std::isfinite(length))
        return;
    if (length < minLength) {
        // Only the start is stored; the piece's end arrives as the start of the next one.
        points.push_back({a, 0.0f});
        return;
    }
    f32 r;
    if (level == 0) {
        r = randomRange(minBoltVariance, maxBoltVariance);
    } else {
        // Branches use a range centred on zero with the same spread: -1 to 3 becomes -2 to 2.
        const f32 h = (maxBoltVariance - minBoltVariance) * 0.5f;
        r = randomRange(-h, h);
    }
    const Vec3 m = (a + b) * 0.5f + side * (r * amplitude);
    subdivide(points, level, minLength, amplitude * jaginess, a, m, side);
    subdivide(points, level, minLength, amplitude * jaginess, m, b, side);
}

void Lightning::ribbon(std::vector<LightningPoint>& points, f32 w0, f32 w1)
{
    std::vector<gfx::BatchVertex>& out = vertices[buffer];
    std::vector<u16>& strip = indices[buffer];
    const std::size_t c = points.size();
    const bool joined = !strip.empty();
    const u16 first = u16(out.size());
    Vec3 d = {0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < c; ++i) {
        LightningPoint& point = points[i];
        // Dividing by c stops the taper one step short of w1: 0.2 to 0.05 over 4 points gives 0.2,
        // 0.1625, 0.125 and 0.0875 before the random factor. branchAt later reads this width.
        point.width = randomRange(widthMin, widthMax) * (w0 + (w1 - w0) * f32(i) / f32(c));
        if (i + 1 < c)
            d = points[i + 1].position - point.position;
        const Vec3 side = vec3Normalized(vec3Cross(viewDirection, d)) * point.width;
        const f32 u = i == 0 ? 0.0f : f32(i % 2);
        const Vec3 up = point.position + side, down = point.position - side;
        const f32 n[3] = {viewDirection.x, viewDirection.y, viewDirection.z};
        out.push_back({{up.x, up.y, up.z}, {n[0], n[1], n[2]}, 0xFFFFFFFFu, {u, 0.0f}, {u, 0.0f}});
        out.push_back({{down.x, down.y, down.z}, {n[0], n[1], n[2]}, 0xFFFFFFFFu, {u, 1.0f}, {u, 1.0f}});
        // Repeated indices join bolts through triangles of no area. Two bolts of 2 points give 0 1
        // 2 3 3 4 4 5 6 7 7; the second starts at an even place, which keeps its winding.
        if (i == 0 && joined)
            strip.push_back(first);
        strip.push_back(u16(first + 2 * i));
        strip.push_back(u16(first + 2 * i + 1));
    }
    if (c > 0)
        strip.push_back(strip.back());
}

void Lightning::appendBolt(LightningBolt&& bolt, f32 w0, f32 w1)
{
    // Tested before ribbon runs, so that its indices fit in u16: 65500 vertices plus 20 points
    // would make 65540, and the bolt is dropped whole.
    if (vertices[buffer].size() + 2 * bolt.points.size() > kMaxLightningVertices) {
        setFull = true;
        return;
    }
    ribbon(bolt.points, w0, w1);
    bolts.push_back(std::move(bolt));
}

void Lightning::draw(s32)
{
    const std::vector<gfx::BatchVertex>& shown = drawnVertices();
    if (!enabled || shown.size() <= 2)
        return;
    // The points were built in world space, so the effect's matrix must not be applied again.
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    const std::vector<u16>& strip = drawnIndices();
    drawEffectStrip(renderItem, shown.data(), int(shown.size()), strip.data(), int(strip.size()),
                    (flags & 0x1000) != 0);
}
