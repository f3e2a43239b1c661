/*
 * Turns contact events into behaviour starts and a one-tick pulse of the owner node's touch
 * attribute. configure splits its text into the recur interval, the queries and the child commands
 * of one compound, which trigger starts on the touching object. notifyOwner feeds onContact, which
 * keeps one Contact per touching scene object and schedules run for the next tick. run ends the
 * pulse, drops stale contacts and repeats each tick until no contact is left, when it takes the
 * trigger off the scheduler.
 */
#include "gameobject/ContactTriggerThing.h"

#include "core/Log.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "scene/Node.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr s32 kContactEvent = 2;

// One piece of a configuration: a keyword and its argument (empty for none).
struct Piece {
    std::string keyword;
    std::string argument;
};

// The pieces of a text of at most kMaxTriggerConfiguration characters.
std::vector<Piece> splitConfiguration(const char* text)
{
    std::vector<Piece> pieces;
    const char* cursor = text;
    while (*cursor) {
        const char* end = std::strchr(cursor, ';');
        if (!end)
            end = cursor + std::strlen(cursor);
        // A longer piece is cut, leading spaces counted, while the cursor still moves past its
        // ';', so the surplus does not become a piece of its own.
        std::string piece(cursor, std::min<size_t>(size_t(end - cursor), kMaxTriggerPiece));
        cursor = *end ? end + 1 : end;
        const size_t start = piece.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        piece.erase(0, start);
        // The argument is everything after the first space, further spaces included: " recur
        // 2;;Wave" gives "recur" with " 2", then "Wave" with an empty argument.
        const size_t space = piece.find(' ');
        if (space == std::string::npos)
            pieces.push_back({piece, std::string()});
        else
            pieces.push_back({piece.substr(0, space), piece.substr(space + 1)});
    }
    return pieces;
}

bool isKeyword(const Piece& piece, const char* keyword)
{
    return strcasecmp(piece.keyword.c_str(), keyword) == 0;
}

// The seconds of a "recur" argument: a finite decimal number, spaces around it allowed.
bool readSeconds(const std::string& argument, f32& out)
{
    const char* begin = argument.c_str();
    char* end = nullptr;
    const f32 value = std::strtof(begin, &end);
    // end equals begin when no number was read, as for an empty argument. The finite test refuses
    // "inf", "nan" and values too large for a float; the check after the spaces refuses "1.5s" but
    // lets "1.5 " through.
    if (end == begin || !std::isfinite(value))
        return false;
    while (*end == ' ')
        ++end;
    if (*end)
        return false;
    out = value;
    return true;
}

Node* nodeOf(PhysicsThingOwner* owner)
{
    return owner ? owner->ownerNode() : nullptr;
}

void setTouch(PhysicsThingOwner* owner, f32 value)
{
    Node* node = nodeOf(owner);
    // An owner without a node, or a node without this attribute, is skipped silently; the
    // behaviours still start.
    if (node && node->values && kPlatformTouch < node->attributeCount())
        node->setFloatAttribute(kPlatformTouch, value);
}

f32 touchOf(PhysicsThingOwner* owner)
{
    Node* node = nodeOf(owner);
    return node && node->values && kPlatformTouch < node->attributeCount() ? node->values[kPlatformTouch]
                                                                           : 0.0f;
}

} // namespace

zym::Thing* ContactTriggerThing::Contact::target() const
{
    // The link holds the address of the target's handle list, which is read back as the
    // HandleTarget itself; this relies on the list sitting at the very start of HandleTarget.
    return thing.list ? static_cast<zym::Thing*>(reinterpret_cast<HandleTarget*>(thing.list)) : nullptr;
}

ContactTriggerThing::ContactTriggerThing(const PhysicsThingParams& params)
    : PhysicsThing(params), compound(0, nullptr, 1)
{
    // A virtual call in a constructor runs this class's configure, not a derived override. After a
    // refused text the trigger has no queries and no behaviours, yet contacts still pulse the
    // node.
    configure(params.configuration);
}

ContactTriggerThing::~ContactTriggerThing()
{
    contacts.clear();
    queries.clear();
    // The children were allocated with new in configure.
    compound.deleteChildren();
}

PhysicsThing* ContactTriggerThing::create(const PhysicsThingParams& params)
{
    // Task's operator new: zero-filled heap memory, exhaustion fatal.
    return new ContactTriggerThing(params);
}

bool ContactTriggerThing::configure(const char* text)
{
    if (!text)
        return true;
    const size_t length = std::strlen(text);
    if (length > kMaxTriggerConfiguration) {
        logPrintf("contact trigger: configuration of %zu characters refused (at most %u)\n", length,
                  kMaxTriggerConfiguration);
        return false;
    }
    const std::vector<Piece> pieces = splitConfiguration(text);
    // The first pass only checks and writes to this scratch value, so a bad "recur" anywhere
    // refuses the whole text before a member changes. In the second pass the last "recur" wins.
    f32 seconds = recur;
    for (const Piece& piece : pieces) {
        if (isKeyword(piece, "recur") && !readSeconds(piece.argument, seconds)) {
            logPrintf("contact trigger: \"recur\" needs a number of seconds; configuration \"%s\" refused\n",
                      text);
            return false;
        }
    }
    Node* node = nodeOf(owner());
    for (const Piece& piece : pieces) {
        if (isKeyword(piece, "recur")) {
            readSeconds(piece.argument, recur);
        } else if (isKeyword(piece, "query")) {
            const char* begin = piece.argument.c_str();
            if (std::unique_ptr<QueryExprNode> query = QueryExpr::parse(begin, begin + piece.argument.size()))
                queries.push_back(std::move(query));
        } else {
            auto* command = new BehaviorCommand(BehaviorNames::idFromName(piece.keyword.c_str()), nullptr, 1);
            if (!piece.argument.empty())
                command->addFromText(piece.argument.c_str());
            command->addNode(node);
            compound.addChild(command);
        }
    }
    return true;
}

void ContactTriggerThing::notifyOwner(zym::ThingEvent& event)
{
    if (event.kind == kContactEvent) {
        onContact(event.asker);
        return;
    }
    PhysicsThing::notifyOwner(event);
}

void ContactTriggerThing::onContact(zym::Thing* thing)
{
    if (!thing)
        return;
    Scheduler& ticks = clock();
    const u32 tick = ticks.currentTick;
    // Scheduled before the owner is known; if no contact gets recorded, the next run finds none
    // and unlinks again.
    if (!isQueued())
        scheduleAt(tick + 1);
    const f32 now = f32(tick) * stepTime();

    for (const std::unique_ptr<Contact>& contact : contacts) {
        if (contact->target() != thing)
            continue;
        // Refreshed before the tests below, so an object that keeps touching stays recorded even
        // while it may not trigger.
        contact->lastContactTick = tick;
        // A deleted object's body may touch on until it goes: nothing is started on it.
        fw::GameObjectBase* object = contact->object.target();
        // With a recur of 2 and a trigger at 3.0 seconds, a touch at 4.9 stops here and one at 5.0
        // goes on to the queries. The default is the largest float, in effect one trigger per
        // contact.
        if (!object || now - contact->lastTriggerTime < recur)
            return;
        if (queriesHold(object)) {
            trigger(object);
            // Moved only on success, so an object failing the queries is asked again at its next
            // touch.
            contact->lastTriggerTime = now;
            pulse();
        }
        return;
    }

    fw::GameObjectBase* object = nullptr;
    if (!GameObjectManager::instance().findOwnerOfThing(thing, object) || !object)
        return;
    if (queriesHold(object)) {
        trigger(object);
        pulse();
    }
    auto contact = std::make_unique<Contact>();
    thing->handles.link(&contact->thing);
    contact->object.set(object);
    contact->lastContactTick = tick;
    // The interval counts from the first touch whether or not the queries held, so an object
    // refused here is asked again after recur seconds, or after it has left and touches anew.
    contact->lastTriggerTime = now;
    contacts.push_back(std::move(contact));
}

bool ContactTriggerThing::queriesHold(fw::GameObjectBase* object) const
{
    // Without queries every object passes.
    for (const std::unique_ptr<QueryExprNode>& query : queries)
        if (!query->evaluate(object, 0))
            return false;
    return true;
}

void ContactTriggerThing::trigger(fw::GameObjectBase* object)
{
    if (!object || compound.children.empty())
        return;
    // One compound serves every start, so its cursor is rewound before each.
    compound.resetCursor();
    object->startBehavior(compound);
}

void ContactTriggerThing::pulse()
{
    if (touchOf(owner()) != 1.0f)
        setTouch(owner(), 1.0f);
    // A contact at tick 10 sets the end to 11, and the run at tick 11 writes 0. Zero means no
    // pulse is pending.
    pulseEnd = clock().currentTick + 1;
}

void ContactTriggerThing::endTouch()
{
    setTouch(owner(), 0.0f);
}

void ContactTriggerThing::pruneContacts(u32 tick)
{
    std::erase_if(contacts, [tick](const std::unique_ptr<Contact>& contact) {
        // One tick of slack keeps a contact whose touch for this tick has not been reported yet:
        // last touched at tick 10, it survives the run at 11 and goes at 12. The unsigned
        // difference stays right when the counter wraps.
        return !contact->target() || tick - contact->lastContactTick > 1;
    });
}

void ContactTriggerThing::run()
{
    const u32 tick = clock().currentTick;
    if (pulseEnd != 0 && pulseEnd <= tick) {
        endTouch();
        pulseEnd = 0;
    }
    pruneContacts(tick);
    if (contacts.empty()) {
        endTouch();
        // Off the scheduler until onContact sees isQueued false and schedules it again.
        unlink();
        return;
    }
    scheduleAt(tick + 1);
}

void registerContactTrigger()
{
    PhysicsThing::registerCreator(kContactTriggerKind, ContactTriggerThing::create);
}
