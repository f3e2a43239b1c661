-- The ice dragon's arena's script: the boss camera's two sets and the dragon's wing-blast tuning
-- ("bossIceDragon"), the dragon placed across the floor from the start spot, facing the hero, and
-- a script thread that starts the battle once play has begun and has the dragon roar. The battle
-- tells the level how it goes through two level variables, the stage and the head hits, which
-- this script prints as they change ("sample_arena: icedragonHeadHits 1").

-- The dragon's body stands at this height, the floor's (levels/sample_arena.res.lua).
local kFloor = -5.25

-- The boss camera (behaviour 66), which the battle's start puts on the level's camera: each set
-- is twelve numbers, pairs of a near and a far value over the dragon-to-hero distances 4 to 14
-- (entries 1 and 2): the turn about the vertical in degrees, the camera's distance from the
-- dragon along the turned line, its height over the dragon, the look point as the fraction of the
-- way from the dragon to the hero and the look point's height. The camera stands a few units
-- behind the hero, a little to his left, and looks past him at the dragon. The ledge set, used
-- while the hero stands on the ledge (his centre at or above ledgeCameraHeight), stands higher.
-- The wing blast's three vectors, one value for each of the first three battle advances: the hero's
-- speed factor facing the dragon and with his back to it, and the push along the ground.
bossIceDragon = {
    ledgeCameraHeight = kFloor + 1,
    normalCam = { 4, 14, 14, 10, 10, 20, 2.5, 3, 0.4, 0.35, 0.8, 0.5 },
    ledgeCam = { 4, 14, 14, 10, 9, 17, 3.5, 4, 0.5, 0.4, 0.5, 0.5 },
    combatSpeedScalesFacingDragonDuringWingBlast = { 0.5, 0.4, 0.3 },
    combatSpeedScalesWithBackToDragonDuringWingBlast = { 1.0, 0.9, 0.8 },
    wingBlastCharacterForces = { 4, 6, 8 },
}

-- The dragon: an actor of the resource "icedragon", whose species gives it the dragon's control,
-- across the floor from the start spot and facing it. A template's properties reach its object
-- only through the named property set of its type, so the type gets one.
cNewGoProps({ name = "actor" })
cnd_GObjTempl_Update({ goName = "IceDragon", goType = "actor", goPos = { 0, 6, kFloor },
                       goBasX = { -1, 0, 0 }, goBasY = { 0, -1, 0 },
                       goProps = { resourceName = "icedragon" } })
cnd_GObjGroups_Update({ groupName = "Dragon", groupVis = true, groupAutoSpawn = true, go1 = "icedragon" })

-- The follow camera's framing until the battle starts: behind the hero and above him.
local kCameraSettings = { followDistance = 7, pitchDefault = -10, rayCasts = 4, rayCastSpacing = 0.2 }

-- The battle's two level variables, as the dragon publishes them.
function levelVariableChange(name, value)
    print(string.format("sample_arena: %s %g", tostring(name), tonumber(value) or 0))
end

function onLevelStart(levelName)
    dprint("levelscript: " .. levelName .. " started")
    cSetCameraData(kCameraSettings)
    -- In play the keyboard reads the game's keys: W, A, S and D move the hero like a pad's stick.
    setKeyRemapping(true)
    cnd_RunScript_NoWait({ scriptToCall = "sampleArenaBattleThread" })
end

-- How long the battle's thread waits before it starts the battle, in frames: the dragon's
-- auto-spawned group puts it into the level only once play has begun.
local kBattleStartFrames = 30

-- Nearer than this to the dragon's place (its trunk's middle, 1.2 over its feet) a fighter stands
-- under its trunk: one that stands against its front or its flank is farther.
local kInsideDragon = 1.0

-- The watch's "onTrue" script: says so the first time a fighter stands inside the dragon.
function sampleArenaInsideDragon()
    if not sampleArenaSaidInside then
        sampleArenaSaidInside = true
        print("sample_arena: a fighter stands inside the dragon")
    end
end

-- Runs on a script thread begun as the level starts: the level's camera follows the hero, then
-- the battle starts (the boss camera takes the level's camera) and the dragon roars. From then on
-- it watches every frame for a fighter within the dragon's body, which its collision parts keep
-- out.
function sampleArenaBattleThread()
    coroutine.yield(kBattleStartFrames)
    cCamera_SetTarget_Player({ transitionTime = 0.5 })
    cBoss_Ice_Dragon_Activate({})
    print("sample_arena: the battle begins")
    cActor_IceDragon_Roar({ fallingIcicles = false })
    while true do
        cQuery_If_Objects_In_Radius({ objType = "combat", targetObject = "IceDragon", radius = kInsideDragon,
                                      minObjectsForTrue = 1, onTrue = "sampleArenaInsideDragon" })
        coroutine.yield(1)
    end
end
