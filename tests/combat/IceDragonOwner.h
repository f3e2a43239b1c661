// The game object that owns an ice dragon's body in the dragon's tests, as the actor does in the
// game: its body makes the dragon's control, which the object then owns.
#pragma once

#include "body/Critter.h"
#include "combat/IceDragonControl.h"
#include "core/Quat.h"
#include "gameobject/GameObject.h"

#include <memory>

namespace dragontest {

// The game object that owns the dragon's body, as the actor does in the game.
class DragonOwner final : public GameObject {
public:
    DragonOwner(const ZUvoSpecies& species, Scheduler& clock, const Vec3& at)
    {
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        init.position = at;
        body = std::make_unique<Critter>(init);
        body->setup(init);
        if (IceDragonControl* d = dragon())
            d->setOwner(this);
    }
    ~DragonOwner() override
    {
        if (IceDragonControl* d = dragon())
            d->setOwner(nullptr);
    }

    const char* getTypeName() const override { return "DragonOwner"; }
    ZUvoCritter* getCritter() const override { return body.get(); }
    void getPosition(Vec3& out) const override { out = body->getPosition(); }
    Quat getOrientation() const override { return body->getOrientation(); }
    zym::Cell* getCell() const override { return nullptr; }

    IceDragonControl* dragon() const
    {
        ZUvoCritterControl* c = body->control;
        return c && &c->getClassRecord() == &IceDragonControl::classRecord() ? static_cast<IceDragonControl*>(c)
                                                                             : nullptr;
    }

    Vec3 forward() const
    {
        Vec3 f{};
        quatAxisY(f, body->getOrientation());
        return f;
    }

    std::unique_ptr<Critter> body;
};

} // namespace dragontest
