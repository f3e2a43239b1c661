/*
 * Turns the shape named in a pattern object's properties into a list of places and creates one
 * coin object per place, all within the constructor. layOut reads the properties and the node's
 * matrix, one of the placesOf functions fills a fixed array of kMaxCoins places, and the loop
 * after it builds a node, matrix and record of its own for each place and hands them to the
 * factory. The weak references kept from that loop are what the destructor walks to delete the
 * coins that remain.
 */
#include "world/pickups/GOBPickupCoinPattern.h"

#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/Truncate.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "scene/nodes/GameObjectNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr const char* kDinarName = "pickup_dinars";
constexpr const char* kCoinName = "pickup_coin";

struct CoinPlace {
    Vec3 position;
    Quat rotation;
    bool recordRotation; // the coin's own record takes the rotation too (circles and the arrow)
};

struct Ring {
    const char* name; // null: the default
    int coins;
    f32 radius;
};
// The null name is not compared with anything: layOut falls back to this ring for an empty or
// unknown shape.
const Ring kSmallRing = {nullptr, 5, 1.15f};
const Ring kLargeRing = {"circle_large", 8, 1.75f};

struct ArrowArm {
    int coins;
    f32 halfTurn; // half the turn about the vertical axis
    f32 firstDistance;
};
// Two, five and two coins make nine, exactly kMaxCoins. placesOfArrow has no limit of its own, so
// a coin added here needs a larger kMaxCoins. The outer arms turn 36 degrees to either side, twice
// the 0.1 pi stored.
const ArrowArm kArrowArms[] = {
    {2, -0.1f * kPi, 1.3f},
    {5, 0.0f, 0.25f},
    {2, 0.1f * kPi, 1.3f},
};
constexpr f32 kArrowSpacing = 1.0f;
constexpr f32 kLineSpacing = 0.5f;

Quat turnAboutVertical(f32 halfAngle)
{
    return {0.0f, 0.0f, std::sin(halfAngle), std::cos(halfAngle)};
}

// Normalised, with w of 0 or more.
Quat canonical(const Quat& q)
{
    // A quaternion of length zero has no direction to normalise and becomes the identity instead
    // of dividing by zero.
    const f32 length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    Quat out = length > 0.0f ? Quat{q.x / length, q.y / length, q.z / length, q.w / length} : kQuatIdentity;
    // q and -q are the same rotation, so flipping all four signs changes only the form.
    if (out.w < 0.0f)
        out = {-out.x, -out.y, -out.z, -out.w};
    return out;
}

Vec3 axisOf(const Quat& q, int axis)
{
    Vec3 out;
    quatAxis(out, axis, q);
    return out;
}

int placesOfRing(const Ring& ring, const Vec3& centre, CoinPlace* out)
{
    const int count = std::min(ring.coins, GOBPickupCoinPattern::kMaxCoins);
    for (int i = 0; i < count; ++i) {
        // The angle is a fraction of the full circle: coin 2 of the large ring's 8 is at 90
        // degrees, offset (-1.75, 0, 0) from the centre. The pattern's own rotation takes no part,
        // so a ring lies flat in world x and y.
        const f32 a = 2.0f * kPi * f32(i) / f32(ring.coins);
        out[i] = {centre + ring.radius * Vec3{-std::sin(a), std::cos(a), 0.0f}, turnAboutVertical(0.5f * a),
                  true};
    }
    return count;
}

int placesOfArrow(const Quat& q, const Vec3& centre, CoinPlace* out)
{
    int n = 0;
    for (const ArrowArm& arm : kArrowArms) {
        Quat armRotation;
        quatMultiply(armRotation, turnAboutVertical(arm.halfTurn), q); // the turn in the pattern's frame
        // The coins run against the arm's y axis: the middle arm's from 0.25 to 4.25 units out,
        // the side arms' at 1.3 and 2.3.
        const Vec3 direction = -axisOf(armRotation, 1);
        for (int k = 0; k < arm.coins; ++k)
            out[n++] = {centre + direction * (arm.firstDistance + f32(k) * kArrowSpacing), armRotation, true};
    }
    return n;
}

int placesOfLine(const Quat& q, const Vec3& centre, s32 length, CoinPlace* out)
{
    const Vec3 forward = axisOf(q, 1);
    const int count = int(std::min<s32>(length, GOBPickupCoinPattern::kMaxCoins));
    // The centre of the line counted in coins: length 4 gives 1.5, so the offsets are -0.75,
    // -0.25, 0.25 and 0.75.
    const f32 middle = (f32(length) - 1.0f) * 0.5f;
    for (int i = 0; i < count; ++i)
        out[i] = {centre + forward * (kLineSpacing * (f32(i) - middle)), q, false};
    return count;
}

int placesOfArch(const Quat& q, const Vec3& centre, s32 length, CoinPlace* out)
{
    const Vec3 forward = axisOf(q, 1);
    const Vec3 up = axisOf(q, 2);
    const f32 n = f32(length);
    const f32 height = 0.08f * n + 0.15f;
    // Keeps the divisor widest - 1 at 1 or more; a single coin would otherwise divide by zero.
    const f32 widest = std::max(n, 2.0f);
    const Vec3 start = centre - forward * (0.35f * (n + 1.0f) * 0.5f);
    const int count = int(std::min<s32>(length, GOBPickupCoinPattern::kMaxCoins));
    f32 s = 0.0f;
    for (int i = 0; i < count; ++i) {
        // The forward steps are longest in the middle of the arch. Length 5 steps by 0, 0.41,
        // 0.67, 0.67 and 0.41 while the heights are 0, 0.39, 0.55, 0.39 and 0. Length 0 never
        // enters the loop, so n is not zero here.
        s += 0.7f * std::sin(kPi * f32(i) / n);
        out[i] = {start + forward * s + up * (height * std::sin(kPi * f32(i) / (widest - 1.0f))), q, false};
    }
    return count;
}

} // namespace

fw::GameObjectBase* GOBPickupCoinPattern::create(const fw::GameObjectInitData* record)
{
    return record ? new GOBPickupCoinPattern(*record) : nullptr;
}

GOBPickupCoinPattern::GOBPickupCoinPattern(const fw::GameObjectInitData& record)
    : GameObject(ZUvoGameObjectInit(record, nullptr))
{
    layOut(record);
}

GOBPickupCoinPattern::~GOBPickupCoinPattern()
{
    for (WeakObjectRef<fw::GameObjectBase>& coin : patternCoins) {
        // A coin that is already gone yields null and is skipped.
        if (fw::GameObjectBase* object = coin.target())
            GameObjectManager::instance().deleteObject(object);
        coin.reset();
    }
}

void GOBPickupCoinPattern::layOut(const fw::GameObjectInitData& record)
{
    // The coins are defined by the pattern's node; without one there is nothing to lay out.
    if (!record.definition)
        return;
    const std::string shape = getPropString("pattern", "");
    // Truncated toward zero; a negative count lays out nothing.
    const s32 length = std::max<s32>(truncateToS32(getPropFloat("length", 0.0f)), 0);
    const bool dinarCenter = getPropBool("dinarCenter", false);

    const ObjectDefinitionNode& node = *record.definition;
    Matrix44 nodeMatrix;
    Vec3 centre = record.position;
    Quat nodeRotation = record.orientation;
    Vec3 axisLengths = {1.0f, 1.0f, 1.0f};
    // The node's matrix, when there is one, takes precedence over the record's position and
    // orientation. Its row lengths are the node's scale, kept apart because the rotation drops it.
    if (node.worldMatrix) {
        nodeMatrix = *node.worldMatrix;
        centre = nodeMatrix.row(3);
        quatFromScaledMatrix(nodeRotation, nodeMatrix);
        axisLengths = {vec3Length(nodeMatrix.row(0)), vec3Length(nodeMatrix.row(1)),
                       vec3Length(nodeMatrix.row(2))};
    }
    const Quat q = canonical(nodeRotation);

    CoinPlace places[kMaxCoins];
    int count = 0;
    bool lineLike = false;
    if (shape == kLargeRing.name) {
        count = placesOfRing(kLargeRing, centre, places);
    } else if (shape == "arrow") {
        count = placesOfArrow(q, centre, places);
    } else if (shape == "line") {
        count = placesOfLine(q, centre, length, places);
        lineLike = true;
    } else if (shape == "arc") {
        count = placesOfArch(q, centre, length, places);
        lineLike = true;
    } else {
        count = placesOfRing(kSmallRing, centre, places);
    }

    // Each coin sees the node placed where the coin stands, through a definition of its own: the
    // level's resource is never written.
    GameObjectNode* placing = record.placingNode;
    // A copy, because the placing node may be renamed inside the loop.
    std::string name = placing ? placing->getName() : (node.name ? node.name : "");
    // Length 5 picks index 2, the exact middle; length 4 also picks 2, the first coin past it.
    const int dinarIndex = s32(length / 2);
    for (int i = 0; i < count; ++i) {
        const bool dinar = lineLike && dinarCenter && i == dinarIndex;
        // The name must change before the coin is created, both in the copy and on the placing
        // node. Afterwards both become "pickup_coin", so the coins after the dinar carry that name
        // whatever the node was called before.
        if (dinar) {
            name = kDinarName;
            if (placing)
                placing->rename(name.c_str());
        }
        Matrix44 coinMatrix;
        mat44FromQuatTranslation(coinMatrix, places[i].position, places[i].rotation);
        // The matrix built from a rotation has rows of unit length; this puts the node's scale
        // back, axis by axis.
        for (int axis = 0; axis < 3; ++axis)
            coinMatrix.setRow(axis, coinMatrix.row(axis) * axisLengths[axis]);
        ObjectDefinitionNode coinNode = node;
        // This pointer and the name's refer to locals of layOut, and the matrix lives for one pass
        // of the loop only, so the definition is valid just for the create call below.
        coinNode.worldMatrix = &coinMatrix;
        coinNode.name = name.c_str();
        fw::GameObjectInitData coinRecord = record;
        coinRecord.typeId = kCoinTypeId;
        coinRecord.scale = {1.0f, 1.0f, 1.0f};
        coinRecord.definition = &coinNode;
        coinRecord.position = places[i].position;
        if (places[i].recordRotation)
            coinRecord.orientation = places[i].rotation;
        fw::GameObjectBase* coin =
            GameObjectFactory::createWithAttributes(&coinRecord, &GameObjectManager::instance(), nullptr);
        // Each shape returns at most kMaxCoins places, which keeps i inside the array.
        patternCoins[i].set(coin);
        if (dinar) {
            name = kCoinName;
            if (placing)
                placing->rename(name.c_str());
        }
    }
}
