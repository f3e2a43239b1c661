// The messages game objects are sent: a record with the message id and two words (zero as the
// script commands fill them), followed by the payload of that id. A handler reads the payload
// record its id names. Text fields are cut to their buffers and always terminated.
#pragma once

#include "core/Quat.h"
#include "core/String.h"
#include "core/Types.h"
#include "core/Vector.h"

class BehaviorCommand;
class GameObjTempl;
class Marker;

namespace fw {
class GameObjectBase;
}
namespace zym {
class Cell;
}

enum ObjectMessageId : s32 {
    kMessageAppearanceParam = 14,
    kMessagePlayAnim = 17,
    kMessagePlayDialog = 18,
    kMessageHeadLook = 19,
    kMessageTurnToPoint = 20,
    kMessageMoveToPoint = 21,
    kMessageNavigateToPoint = 22,
    kMessageFollowRoute = 23,
    kMessageTeleport = 24,
    kMessageEffectAnimation = 25,
};

struct ObjectMessage {
    explicit ObjectMessage(s32 messageId) : id(messageId) {}

    s32 id;
    u32 words[2] = {0, 0};
};

// Copies a text into a message's text field, cut and terminated; null becomes the empty text.
template <std::size_t N> void setMessageText(char (&field)[N], const char* text)
{
    strlcpy(field, N, text ? text : "");
}

// Message 14: one of the five parameters of the object's appearance, read as the next number of
// the command.
struct AppearanceParamMessage : ObjectMessage {
    AppearanceParamMessage() : ObjectMessage(kMessageAppearanceParam) {}

    s32 subId = 0;                      // the parameter, 0 to 4
    BehaviorCommand* command = nullptr; // not owned
};

struct PlayAnimMessage : ObjectMessage {
    PlayAnimMessage() : ObjectMessage(kMessagePlayAnim) {}
    // The texts cut to 47 characters; null reads as the empty text.
    PlayAnimMessage(const char* name, u8 loop, f32 fadeInTime, const char* onDoneScript)
        : ObjectMessage(kMessagePlayAnim), animLoop(loop), animFadeInTime(fadeInTime)
    {
        setMessageText(animName, name);
        setMessageText(onDone, onDoneScript);
    }

    char animName[48] = {};
    u8 animLoop = 0;
    f32 animFadeInTime = 0.0f;
    char onDone[48] = {}; // the level-script function called when the animation is over; empty: none
};

struct PlayDialogMessage : ObjectMessage {
    PlayDialogMessage() : ObjectMessage(kMessagePlayDialog) {}

    char soundRes[64] = {};
    char onDone[48] = {};
};

// Message 19: what the head turns to. A template's object (null while it has none) with the
// template, or a marker alone.
struct HeadLookMessage : ObjectMessage {
    HeadLookMessage() : ObjectMessage(kMessageHeadLook) {}

    fw::GameObjectBase* targetObject = nullptr; // not owned
    GameObjTempl* targetTemplate = nullptr;     // not owned
    Marker* targetMarker = nullptr;             // not owned
};

// Messages 20 (turn to the point; speed is the turn speed), 21 (move to it) and 22 (navigate to
// it).
struct PointMessage : ObjectMessage {
    explicit PointMessage(s32 messageId) : ObjectMessage(messageId) {}

    Vec3 point{};
    f32 speed = 0.0f;
    char onArrive[48] = {};
};

struct FollowRouteMessage : ObjectMessage {
    FollowRouteMessage() : ObjectMessage(kMessageFollowRoute) {}

    char routeStart[48] = {};
    u8 forwardOnRoute = 0;
    f32 moveSpeed = 0.0f;
    char onArrive[48] = {};
};

struct TeleportMessage : ObjectMessage {
    TeleportMessage() : ObjectMessage(kMessageTeleport) {}

    Vec3 position{};
    Quat orientation = kQuatIdentity;
    fw::GameObjectBase* target = nullptr; // not owned; may be null
    zym::Cell* cell = nullptr;            // the cell holding the position; not owned; may be null
};

// What an effect animation message asks for.
enum EffectAnimationKind : u32 {
    kEffectTranslate = 0,
    kEffectRotate = 1,
    kEffectScale = 2,
    kEffectShake = 3,
    kEffectReset = 4,
};

constexpr u32 kEffectNoAxis = 3;
constexpr f32 kEffectNoLoop = -1.0f;

// Message 25: one eased motion of an effect object or a breakable prop, handed whole to the effect
// mover behaviour. space is 1 for the world frame (translate, rotate) or an absolute scale, 0 for
// the object's own frame or a relative scale (and for shake and reset); axis 0-2 is x, y, z of a
// rotation, 3 for the other kinds; vector is the delta, the pivot offset or the scale (s, s, s);
// amount the angle in radians or the shake factor; a negative loopDelay plays once.
struct EffectAnimationMessage : ObjectMessage {
    EffectAnimationMessage() : ObjectMessage(kMessageEffectAnimation) {}

    u32 kind = kEffectTranslate;
    u32 space = 0;
    u32 axis = kEffectNoAxis;
    f32 time = 0.0f;      // seconds
    f32 easeInOut = 0.0f; // 0: linear
    f32 loopDelay = kEffectNoLoop;
    Vec3 vector{};
    f32 amount = 0.0f;
    char onDone[48] = {}; // the level-script function run when the motion is over; empty: none
};
