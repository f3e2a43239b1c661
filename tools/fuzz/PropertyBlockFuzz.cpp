// libFuzzer target: a property block (a "gameObject" node's, a definition node's attribute block)
// as outside input. A block the check refuses is never read; one it accepts must read whole through
// every reader without a read past its end, and span no more than its bytes. Each world-object
// type that reads its properties from such a block is then made from a record defined by it, run
// for a few frames and deleted, as a level would place it.
#include "core/GameSchedulers.h"
#include "core/IntrusiveList.h"
#include "core/ObjectAttributeBlock.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/GameObjectManager.h"
#include "world/EffectBasic.h"
#include "world/GOBBlockSliding.h"
#include "world/GOBCombatIcon.h"
#include "world/GOBEffectAnimated.h"
#include "world/GOBEffectConsole.h"
#include "world/GOBEffectPhysicsChain.h"
#include "world/GOBEffectRope.h"
#include "world/GOBJumpMagnet.h"
#include "world/WorldObjectTypes.h"
#include "world/characters/Actor.h"
#include "world/characters/EnemyCart.h"
#include "world/characters/GOBCombatGenerator.h"
#include "world/pickups/FairyDust.h"
#include "world/pickups/GOBPickupCoin.h"
#include "world/pickups/GOBPickupCoinPattern.h"
#include "world/projectiles/ProjectileSimple.h"
#include "world/projectiles/ProjectileWand.h"
#include "world/projectiles/ProjectileWave.h"
#include "world/smash/GOBMultiSmash.h"
#include "world/smash/GOBMultiWeapon.h"
#include "world/smashables/GOBSmash_Cannon.h"
#include "world/smashables/GOBSmashable.h"
#include "world/triggers/GOBTriggerButton.h"
#include "world/triggers/GOBTriggerPlayerRegions.h"
#include "world/triggers/GOBTriggerPressurePlate.h"
#include "world/triggers/ZUvoGOBPickupBase.h"
#include "world/triggers/ZUvoGOBTriggerPlane.h"
#include "world/triggers/ZUvoGOBTriggerThing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "property block: %s\n", what);
    std::abort();
}

// The types made from a block; the basic effect and the projectiles read none of it, but are made
// from such a record all the same.
const s32 kBlockTypes[] = {EffectBasic::kTypeId,
                           GOBEffectAnimated::kTypeId,
                           GOBEffectConsole::kTypeId,
                           GOBEffectPhysicsChain::kTypeId,
                           ProjectileSimple::kTypeId,
                           ProjectileWave::kTypeId,
                           GOBJumpMagnet::kTypeId,
                           GOBBlockSliding::kTypeId,
                           Actor::kTypeId,
                           EnemyCart::kTypeId,
                           GOBSmash_Cannon::kTypeId,
                           GOBEffectRope_0::kTypeId,
                           GOBCombatGenerator::kTypeId,
                           ZUvoGOBTriggerThing::kTypeId,
                           ZUvoGOBTriggerPlane::kTypeId,
                           ZUvoGOBTriggerPlane_Legacy::kTypeId,
                           ZUvoGOBPickupBase::kTypeId,
                           GOBPickupUnique::kTypeId,
                           GOBPickupPuzzleItem::kTypeId,
                           GOBTriggerPlayerRetry::kTypeId,
                           GOBTriggerPlayerTeleport::kTypeId,
                           GOBTriggerButton::kTypeId,
                           GOBTriggerButtonPuzzle::kTypeId,
                           GOBTriggerPressurePlate::kTypeId,
                           GOBCombatIcon::kTypeId,
                           ProjectileWand::kTypeId,
                           OBJFairyDust::kTypeId,
                           OBJFairyDust::kPesterTypeId,
                           GOBPickupCoin::kTypeId,
                           GOBPickupCoin::kSecondTypeId,
                           GOBPickupCoinPattern::kTypeId,
                           GOBMultiSmash_Brick::kTypeId,
                           GOBMultiSmash_Target::kTypeId,
                           GOBMultiSmash_Tower::kTypeId,
                           GOBMultiSmash_Ammo::kTypeId,
                           GOBMultiSmash_Powerup::kTypeId,
                           GOBMultiWeapon::kTypeId,

                           GOBSmashable::kTypeId};
constexpr int kFrames = 3;
constexpr f32 kFrameSeconds = 1.0f / 30.0f;

void buildEachType(const u8* block, u32 size)
{
    static Scheduler clock;
    static const bool registered = [] {
        gameScheduler = &clock;
        worldObjectTypes::registerAll();
        worldObjectTypes::registerStartUpTypes();
        return true;
    }();
    (void)registered;
    ObjectDefinitionNode node;
    node.attributeBlock = block;
    node.attributeBlockSize = size;
    node.name = "fuzz";
    GameObjectManager& manager = GameObjectManager::instance();
    for (s32 type : kBlockTypes) {
        fw::GameObjectInitData record;
        record.typeId = type;
        record.definition = &node;
        fw::GameObjectBase* object = GameObjectFactory::createWithAttributes(&record, &manager, nullptr);
        if (!object)
            continue;
        // An object may delete itself in its frames (a wave without a duration ends at once).
        const WeakObjectRef<fw::GameObjectBase> made(object);
        for (int frame = 0; frame < kFrames; ++frame)
            manager.updateAll(kFrameSeconds);
        manager.deleteObject(made.target());
        manager.flushDeletes();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    if (size > 1u << 17)
        return 0;
    // An exact-size copy, so that a read past the input is a sanitizer report.
    std::unique_ptr<u8[]> input(new u8[size ? size : 1]);
    if (size)
        std::memcpy(input.get(), data, size);
    char reason[160];
    if (ObjectAttributeBlock(input.get(), u32(size)).check(reason, int(sizeof reason)))
        return 0;
    if (PropertyBlock::extentOf(input.get()) > size)
        fail("a checked block spans more than its bytes");
    const PropertyBlock block(input.get(), u32(size));
    for (int i = 0; i < block.count(); ++i) {
        char name[64];
        block.copyName(i, name, int(sizeof name));
        bool flag;
        s32 number;
        const char* text;
        u16 length;
        block.getBool(name, flag);
        block.getInt(name, number);
        if (block.getString(name, text, length) &&
            text + length > reinterpret_cast<const char*>(input.get()) + size)
            fail("a text runs past the block");
        block.find(name, block.typeAt(i));
    }
    buildEachType(input.get(), u32(size));
    return 0;
}
