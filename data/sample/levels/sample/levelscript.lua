-- The sample level's script: the game's keys for the keyboard, a greeting on screen, the level's
-- music theme, the keeper's walk and a script thread that says on the output when it has slept as
-- the level starts, a timer whose function adds a second line a few seconds later and has the
-- keeper wave, and a script thread started by the timer that adds a third line once it has slept
-- for half a second, and a second timer whose script thread dips the screen to black and back and
-- then adds a fourth line. As the level starts a welcome dialog opens over it: a panel, a title, a
-- greeting and two buttons; W and S choose, Space accepts, Up cancels, and the timer closes it
-- when nobody has. Its "Talk to the keeper" starts a conversation with the keeper, whose last
-- answer turns the subtitles on and leaves the level for the puppet show "movies/puppetshows/sample"
-- (the level list in "lua/init" leads there and back). The level's "sampleHelp" node shows a framed
-- help box for the first four seconds. The practice goblin the hero spars with says when he is
-- beaten, and a new one comes back six seconds after his fall. A walker in a pale pink smock sets
-- off from the gate's near left corner as the level starts and finds its way over the level's
-- navigation mesh, round the red block and between the hall's pillars, to the yard, where a
-- thread says it has arrived and sends it round a route of three markers in the yard; at the end
-- of the route it sings a greeting of three notes, its jaw moving with them, and then says so. A
-- sentry, a second goblin, walks up and down the yard's right side, saying so at each end; once
-- the hero is in the hall it hears him, comes for him over the navigation mesh and fights him,
-- and a thread says when it has reached him. A blade left of the start spot swings back and forth
-- about its post; a touch of it fells the hero, and when he is back at the start spot the level's
-- checkpoint script says so. The level's camera follows the hero. As play begins the HUD shows
-- the level's title and the hero's whereabouts, a help line until the timer runs and a counter of
-- the level's three keys.

-- The lines stay for two minutes of game time, so the last frame of a short headless run
-- still shows them.
local kShownSeconds = 120

-- The theme: the two phrases of "streams.res" in turn, for as long as the level runs. The game
-- unloads every theme when a level ends, so the level loads its own as it starts.
sampleMusicThemes = {
    { id = "sample", fadeTransition = true, fadeIn = 0.5, fadeOut = 0.5,
      segments = {
          { id = "verse", resource = "music/sample_verse", transitionTo = { "refrain" } },
          { id = "refrain", resource = "music/sample_refrain", transitionTo = { "verse" } },
      } },
}

-- The level's placed records, as the level editor writes them: a shared property set and a
-- child that takes its values from it, object templates with their groups, two markers on the
-- way from the first room to the second and more in the yard. The practice goblin's group, the
-- walker's, the sentry's and the blade's spawn as the level starts: he stands ahead and to the
-- right of the start spot, facing the hero, within reach of the hero's first swing and clear of
-- his way to the doors; the walker stands in the gate's near left corner, the red block between
-- it and the doorway; the sentry (below) stands midway along its round in the yard, the blade
-- (below) left of the start spot; nothing else is spawned. When the goblin dies his "onDeath"
-- script runs, which brings him back a while later.
cNewGoProps({ name = "sampleLamp", glow = 1.0, flicker = false })
cNewGoProps({ name = "sampleLampWarm", goParent = "sampleLamp", tint = "amber" })
cnd_GObjTempl_Update({ goName = "Lamp01", goType = "Cameraman", goPos = { 0, 2, 1 },
                       goProps = { name = "sampleLampWarm", glow = 0.5 } })
cnd_GObjGroups_Update({ groupName = "Lamps", groupVis = true, groupAutoSpawn = false,
                        go1 = "lamp01" })
-- The fighters' shared property set: an object takes its template's properties over the set named
-- after its type, so the goblin's "character" and "onDeath" reach him through it.
cNewGoProps({ name = "combat", spawnFadeIn = true })
cnd_GObjTempl_Update({ goName = "Goblin01", goType = "combat", goPos = { 2.3, -4.25, 0.35 },
                       goBasX = { -1, 0, 0 }, goBasY = { 0, -1, 0 },
                       goProps = { character = "practice_goblin", onDeath = "goblinDefeated" } })
cnd_GObjGroups_Update({ groupName = "PracticeYard", groupVis = true, groupAutoSpawn = true,
                        go1 = "goblin01" })
cnd_Marker_Update({ mkID = 1, mkType = "waypoint", mkPos = { 0, 0, 0 },
                    mkProps = { pause = 0 } })
cnd_Marker_Update({ mkID = 2, mkType = "waypoint", mkPos = { 0, 6, 0 },
                    mkProps = { pause = 2 } })
cnd_MkGroups_Update({ groupName = "Route", mk1 = 1, mk2 = 2 })
-- The walker, facing the doors; it goes where the level script sends it and fights nobody.
cnd_GObjTempl_Update({ goName = "walker", goType = "combat", goPos = { -4.4, -8.5, 0.35 },
                       goProps = { character = "sample_walker" } })
cnd_GObjGroups_Update({ groupName = "Walkers", groupVis = true, groupAutoSpawn = true, go1 = "walker" })
-- Where the walker goes: in the yard, left of its middle and short of the mound, seen from the
-- camera behind the hero at the start through both doorways, left of him. The straight way there
-- from the walker's corner runs into the red block and then the doorway's left jamb.
cnd_Marker_Update({ mkID = 3, mkType = "waypoint", mkPos = { -0.6, 14.5, 0 } })
cnd_MkGroups_Update({ groupName = "yard", mk1 = 3 })
-- The walker's round of the yard once it is there, in the part the camera at the start sees
-- through both doorways, clear of the orange block: to the left of the far doorway, over to the
-- foot of the mound beside the orange block, and back towards the camera to where it arrived,
-- so that it ends facing the camera. Each marker names the level script its "onArrive" runs as the walker sets off
-- from it for the next, so the last one's never runs: the route's end is the follow command's own
-- "onArrive".
cnd_Marker_Update({ mkID = 4, mkType = "waypoint", mkPos = { -1.6, 13.4, 0 },
                    mkProps = { onArrive = "sampleWalkerPassedMarker4" } })
cnd_Marker_Update({ mkID = 5, mkType = "waypoint", mkPos = { 1.2, 16, 0 },
                    mkProps = { onArrive = "sampleWalkerPassedMarker5" } })
cnd_Marker_Update({ mkID = 6, mkType = "waypoint", mkPos = { -0.6, 14.5, 0 },
                    mkProps = { onArrive = "sampleWalkerPassedMarker6" } })
cnd_MkGroups_Update({ groupName = "WalkerRoute", mk1 = 4, mk2 = 5, mk3 = 6 })
-- The sentry: a second goblin of the practice goblin's kind, who keeps watch in the yard. It hears
-- the hero within 14 of it, which the start spot is far beyond and the hall is not; once it has
-- heard him it leaves its round and seeks him out over the navigation mesh, and fights him.
cnd_GObjTempl_Update({ goName = "sentry", goType = "combat", goPos = { 4.2, 18.6, 0.35 },
                       goProps = { character = "practice_goblin", seePlayerAICommand = "seekAndDestroy",
                                   hearingRadius = 14 } })
cnd_GObjGroups_Update({ groupName = "Sentries", groupVis = true, groupAutoSpawn = true, go1 = "sentry" })
-- The sentry's round: up and down the far half of the yard's right side, behind the far doorway's
-- wall where the camera at the start does not see it, beyond the orange block and clear of the
-- walls. Each marker's "onArrive" says it turned there.
cnd_Marker_Update({ mkID = 7, mkType = "waypoint", mkPos = { 4.2, 16.8, 0 },
                    mkProps = { onArrive = "sampleSentryTurned" } })
cnd_Marker_Update({ mkID = 8, mkType = "waypoint", mkPos = { 4.2, 20.5, 0 },
                    mkProps = { onArrive = "sampleSentryTurned" } })
cnd_MkGroups_Update({ groupName = "SentryRoute", mk1 = 7, mk2 = 8 })
-- The blade: an animated effect on its post in the gate, left of the start spot and clear of the
-- keeper, the red block, the walker's way round it and the hero's run to the doors. Along its post's
-- +x it reaches to within 0.65 of the hero standing at the start; a thread swings it (below). A
-- touch of it strikes as hard as the hero has hit points.
local kBladeDamage = characterdata_list.sample_hero.hp
-- A template's properties reach its object only through the named property set of its type, so
-- the type gets one, empty; "cell" names the room the blade stands in, which nothing else finds
-- for a template (the level has no cell spawn volumes).
cNewGoProps({ name = "effect_animated" })
cnd_GObjTempl_Update({ goName = "blade", goType = "effect_animated", goPos = { -0.5, -5, 0 },
                       goProps = { effectName = "fx/fx_blade", hitDamage = kBladeDamage, cell = "gate" } })
cnd_GObjGroups_Update({ groupName = "Blades", groupVis = true, groupAutoSpawn = true, go1 = "blade" })
-- Where the hero comes back after a fall: the start spot, facing the doors.
cnd_Marker_Update({ mkID = 9, mkType = "waypoint", mkPos = { 1.5, -5, 0 } })
cnd_MkGroups_Update({ groupName = "Checkpoints", mk1 = 9 })

-- The hall's far door: a console effect playing "fx/fx_door" across the doorway into the yard, shut
-- as the level starts, just inside the hall.
cNewGoProps({ name = "effect_console" })
cnd_GObjTempl_Update({ goName = "door", goType = "effect_console", goPos = { 0, 11.85, 0 },
                       goProps = { effectConsole = "fx/fx_door", cell = "hall" } })
-- The lever beside the hero's way into the hall, just inside its entrance: the hero
-- standing within a unit of it with the pad's left shoulder button (Q) held pulls it, which
-- raises the door. The hero has no clip of pulling a lever, so the lever names no "triggerType"
-- and fires at once.
cNewGoProps({ name = "trigger_button" })
cnd_GObjTempl_Update({ goName = "lever", goType = "trigger_button", goPos = { 1.1, 1.6, 0 },
                       goProps = { effectName = "fx/fx_lever", button = "shoulder_left", hudDisplay = "activate",
                                   onTriggered = "sampleLeverPulled", cell = "hall" } })
-- A teleport region in the yard's right far corner: a box 2 wide, 3 deep and 2 high
-- whose player it sends, under a blue fade, to marker 10 at the yard's left.
cNewGoProps({ name = "region_player_teleport" })
cnd_GObjTempl_Update({ goName = "teleport", goType = "region_player_teleport", goPos = { 4, 22.5, 1 },
                       goBasX = { 2, 0, 0 }, goBasY = { 0, 3, 0 }, goBasZ = { 0, 0, 2 },
                       goProps = { triggerThingShape = "Box", fadeType = "blue", teleportLoc = "YardLeft.10",
                                   onTriggered = "sampleTeleported", cell = "yard" } })
cnd_GObjGroups_Update({ groupName = "Hall", groupVis = true, groupAutoSpawn = true,
                        go1 = "door", go2 = "lever", go3 = "teleport" })
cnd_Marker_Update({ mkID = 10, mkType = "waypoint", mkPos = { -3, 16, 0 } })
cnd_MkGroups_Update({ groupName = "YardLeft", mk1 = 10 })

-- A crate at the yard's left, in the hero's way as he runs on from where the teleport region sets
-- him down: a smashable prop playing "fx/fx_crate" (fx.res), broken by one blow, which spills three
-- motes of fairy dust as it breaks and flashes "fx/fx_crate_break"; its "onDeath" throws five
-- coins out of it.
cNewGoProps({ name = "smashable" })
cnd_GObjTempl_Update({ goName = "crate", goType = "smashable", goPos = { -4.4, 23, 0 },
                       goProps = { effectName = "fx/fx_crate", hitPoints = 1, fairyDust = 3,
                                   fxDeath = "fx/fx_crate_break", onDeath = "sampleCrateBroken",
                                   cell = "yard" } })
cnd_GObjGroups_Update({ groupName = "Crates", groupVis = true, groupAutoSpawn = true, go1 = "crate" })
-- Where the crate's coins fly from: its place, which the crate's record forgets as it breaks.
cnd_Marker_Update({ mkID = 11, mkType = "waypoint", mkPos = { -4.4, 23, 0.4 } })
cnd_MkGroups_Update({ groupName = "Crate", mk1 = 11 })

-- The crate's "onDeath": five coins thrown out of it, which the hero takes as he comes near them.
function sampleCrateBroken()
    print("sample: the crate broke")
    cSpawn_Coins({ marker = "Crate.11", numCoins = 5 })
end

-- A thread that says what the purse holds as the level starts and, looking every quarter of a
-- second (15 frames), each time it has grown.
function samplePurseThread()
    local shown = cMemCard_getCash()
    print("sample: the purse holds " .. shown)
    while true do
        coroutine.yield(15)
        local cash = cMemCard_getCash()
        if cash > shown then
            shown = cash
            print("sample: the purse holds " .. shown)
        end
    end
end

-- The lever's "onTriggered": the door rises 3 into the wall above its doorway in half a second.
function sampleLeverPulled()
    print("sample: the lever raised the door")
    cEffect_Anim_Translate({ effect = "door", space = "world", deltaZ = 3, time = 0.5 })
end

-- The teleport region's "onTriggered", run once the hero stands at the yard's left.
function sampleTeleported()
    print("sample: the hero was sent to the yard's left")
end

-- A coin of the hall's line: its pickup names the line's node as it was when the coin was laid
-- out (the middle one, a dinar, and those after it carry the names the line gave them).
function sampleCoinTaken(name)
    print("sample: the hero took a coin of " .. tostring(name))
end

-- The follow camera's framing: behind the hero and a little above him, near where the level's
-- fixed camera stands, looking down on him a little; four probe rays, close beside its line of
-- sight, find the walls there (the gate's doorway, half a unit right of the hero's way through it,
-- leaves them clear).
local kCameraSettings = { followDistance = 8, pitchDefault = -6, rayCasts = 4, rayCastSpacing = 0.2 }

-- The threads of the level's play, which its start begins (after the level-start thread, which
-- greets the hero once).
local kPlayThreads = { "sampleWalkerThread", "sampleSentryThread", "sampleBladeThread", "samplePurseThread" }

function onLevelStart(levelName)
    dprint("levelscript: " .. levelName .. " started")
    -- The settings stay with the camera for the rest of the game; every level that wants its own
    -- sets them again.
    cSetCameraData(kCameraSettings)
    -- In play the keyboard reads the game's keys: W, A, S and D move the hero like a pad's stick.
    setKeyRemapping(true)
    loadMusicThemes("sampleMusicThemes")
    playMusicTheme("sample")
    LuaCommand_PrintText({ textToPrint = "Welcome to the Brolkhaven sample level", xPos = -0.7,
                           yPos = -0.8, scale = 1, lifetime = kShownSeconds })
    -- The keeper walks in place: its second clip, looping, played at its own speed.
    local keeper = findNode("keeper")
    if keeper then
        keeper.loopAnim = 1
        keeper.playAnim = 1
        keeper.activeAnim = 2
    end
    -- The help box of the level's "sampleHelp" node: it types itself out and goes after four
    -- seconds.
    local help = findNode("sampleHelp")
    if help then
        help.activate = 1
    end
    setNextFuncTimer(3, "sampleLevelTimer")
    LuaCommand_TimerAssign({ value = 4, scriptToCall = "sampleDip" })
    cnd_RunScript_NoWait({ scriptToCall = "sampleStartThread" })
    for _, name in ipairs(kPlayThreads) do
        cnd_RunScript_NoWait({ scriptToCall = name })
    end
end

-- The level checkpoint's script, run each time the hero has come back after a fall. The fall's
-- clean-up ended every level thread and timer and brought the level's groups back as they
-- started, the blade at rest among them, so it begins the threads of the level's play again: the
-- walker's walk, the sentry's round, the blade's swing and the purse's watch go on as at the start.
function sampleHeroRespawned()
    print("sample: the hero is back at the start")
    for _, name in ipairs(kPlayThreads) do
        cnd_RunScript_NoWait({ scriptToCall = name })
    end
end

-- The help box that the level's "sampleHelp" node shows as the level starts: a red-tagged name,
-- an icon and a line, typed out a character every twentieth of a second, for four seconds.
sampleHelp = {
    text = "<c=ff2020ff>Brolkhaven</c> <a=interface/icon_hint.tif> Walk with W, A, S and D.",
    typetime = 0.05,
    displaytime = 4,
}

-- The welcome dialog's colours: its labels gold while selected and pale blue otherwise.
local kLabelColour = { r = 0.7, g = 0.85, b = 1.0 }
local kSelectedLabelColour = { r = 1.0, g = 0.75, b = 0.1 }

local function welcomeButton(text, click)
    return { text = text, click = click,
             textProperties = { color = kLabelColour, selectedColor = kSelectedLabelColour } }
end

-- The keeper's words, and the conversation the welcome dialog starts: the gate, where one
-- response stays hidden and one leads on to the yard, and the yard. The stick picks a response,
-- Accept shows it alone and a second Accept answers with it.
dialogueLines = dialogueLines or {}
dialogueLines.sec_keeper = {
    gate = { text = "Keeper: Who goes there?" },
    secret = { text = "The hidden door?" },
    ask = { text = "What lies in the yard?" },
    bye = { text = "Farewell." },
    yard = { text = "Keeper: Only a mound and two lanterns." },
    thanks = { text = "Thank you, keeper." },
}

local function keeperSays(line)
    return function()
        print("sample: " .. line)
    end
end

-- The conversation's last answer: the level ends into the puppet show, with its subtitles on.
function sampleThankTheKeeper()
    print("sample: thanked the keeper")
    cMemCard_setValue("subtitles", 1)
    cLevel_Exit({ skip_EndOfLevel_Menus = true, fadeTime = 0.5 })
end

conversations = conversations or {}
conversations.keeper = {
    statements = {
        { nodeID = "gate", section = "sec_keeper", emotion = "calm",
          responses = {
              { nodeID = "secret", section = "sec_keeper", visible = function() return false end },
              { nodeID = "ask", section = "sec_keeper", gotoNode = "yard",
                afterAction = keeperSays("asked the keeper about the yard") },
              { nodeID = "bye", section = "sec_keeper", afterAction = keeperSays("said farewell to the keeper") },
          } },
        { nodeID = "yard", section = "sec_keeper", emotion = "calm",
          responses = {
              { nodeID = "thanks", section = "sec_keeper", afterAction = sampleThankTheKeeper },
          } },
    },
}

-- A modal "root": the panel, the title and the greeting (disabled, so the buttons hold the
-- selection) and a list of two buttons. Its selection changes, clicks and dismissal are printed.
-- Back (Escape, Triangle) cancels it; the mouse's pointer selects a button and a click takes it.
function sampleOpenWelcome()
    sampleWelcome = createWidget("root", {
        dismiss = function()
            print("sample: the welcome dialog closed")
            sampleWelcome = nil
        end,
        table = {
            texturelist = {
                { texture = "interface/panel.tif", size = makeVector(0.6, 0.6, 0), enabled = false },
            },
            textlist = {
                { text = "Welcome to Brolkhaven", offset = makeVector(0, 0.32, 0), enabled = false,
                  color = { r = 1, g = 1, b = 1 } },
            },
            buttonlist = {
                container = { container_type = "verticalcontainer",
                              params = { offset = makeVector(0, -0.2, 0),
                                         selectedIndexChanged = function(params, list)
                                             print("sample: menu selects "
                                                   .. list:getProperty("selectedIndex"))
                                         end } },
                buttons = {
                    welcomeButton("Talk to the keeper", function()
                        print("sample: chose Talk to the keeper")
                        if sampleWelcome then
                            sampleWelcome:dismiss(false, false)
                        end
                        LuaCommand_Start_Conversation({ conversationName = "keeper" })
                    end),
                    welcomeButton("Close", function()
                        print("sample: chose Close")
                        if sampleWelcome then
                            sampleWelcome:dismiss(false, false)
                        end
                    end),
                },
            },
        },
    })
    if sampleWelcome then
        mainMouseEventContainer()
        local list = sampleWelcome:getChild(2)
        for index = 0, 1 do
            registerMouseEvents(list and list:getChild(index), index, index == 0)
        end
        sampleWelcome:createWidget("textblock", {
            text = "The keeper waits by the gate.", offset = makeVector(0, 0.15, 0), scale = 0.7,
            size = makeVector(0.5, 0.1, 0), hAlign = 0, color = { r = 0.9, g = 0.9, b = 0.8 },
            enabled = false,
        })
    end
end

-- Runs on a script thread begun as the level starts: the level's own threads live on into its
-- play, so it wakes from its sleep of ten frames and says so. Play has begun by then, so menus may
-- open: it opens the welcome dialog.
function sampleStartThread()
    coroutine.yield(10)
    print("sample: the level-start thread woke")
    -- The level's camera follows the hero from here on (his fighting control points it at him
    -- as he spawns; this keeps it on him should anything else have taken it).
    cCamera_SetTarget_Player({ transitionTime = 0.5 })
    sampleShowHud()
    sampleOpenWelcome()
end

-- The HUD, which play sets up afresh as it begins: the level's title and where the hero stands,
-- the help line (which hides the gauge and the coins until the level's timer clears it) and the
-- counter of the level's three keys, shown from none found.
function sampleShowHud()
    cHUD_Display_LevelTitle({ locTitle = "sample", locLocation = "loc_sample" })
    cHUD_Display_HelpString({ locKey = "help_jump" })
    cGame_Puzzle_Pickups({ active = true, type = "item_key", targetCount = 3, showZeroInHud = true })
end

-- How long the walker's thread sleeps before it sends the walker off, in frames: the walker's
-- auto-spawned group puts it into the level only once play has begun.
local kWalkerStartFrames = 10

-- Runs on a script thread begun as the level starts: it sends the walker to the yard's marker 3
-- over the navigation mesh and waits until it is there, then sends it round the yard's route.
function sampleWalkerThread()
    coroutine.yield(kWalkerStartFrames)
    executeBehaviorFromTemplate({ actor = "walker", behavior = "NavToPoint", targetMarker = "yard.3",
                                  wait = true })
    print("sample: the walker reached the yard")
    cActor_Follow_Route({ actor = "walker", routeStart = "WalkerRoute", onArrive = "sampleWalkerRouteDone" })
end

-- The route's markers' "onArrive" scripts, each run as the walker leaves its marker.
function sampleWalkerPassedMarker4()
    print("sample: the walker passed marker 4")
end

function sampleWalkerPassedMarker5()
    print("sample: the walker passed marker 5")
end

function sampleWalkerPassedMarker6()
    print("sample: the walker passed marker 6")
end

-- Once the walker has walked its route it sings its greeting, its jaw moving with the line.
function sampleWalkerRouteDone()
    cActor_Dialog_Play({ actor = "walker", soundRes = "loc/eng/sounds/walker_hello", onDone = "sampleWalkerSpoke" })
end

-- Called once the greeting has ended.
function sampleWalkerSpoke()
    print("sample: the walker has spoken")
end

-- Runs on a script thread begun as the level starts (and again after each fall): once play has
-- begun, which clears a checkpoint set while the level loads, it makes the start spot the level's
-- checkpoint; once the blade is in the level it swings it a quarter turn about the upright, from
-- along +x to along +y in a second, and back, again and again.
function sampleBladeThread()
    coroutine.yield(kWalkerStartFrames)
    cLevel_CheckPoint({ location = "Checkpoints.9", onReSpawn = "sampleHeroRespawned" })
    cEffect_Anim_Rotate({ effect = "blade", space = "world", axis = "z", angle = 90, time = 1, loopDelay = 0 })
end

-- How near the hero the sentry comes to fight him, and how often its thread looks, in frames.
local kSentryNearHero = 2
local kSentryLookFrames = 10

-- The sentry's route markers' "onArrive" script, run each time it reaches one of them.
function sampleSentryTurned()
    print("sample: the sentry turned")
end

-- The answers of the sentry thread's two questions, set by their "onTrue" scripts.
function sampleFightersByHero()
    sampleHeroHasCompany = true
end

function sampleFightersByGoblin()
    sampleHeroBesideGoblin = true
end

-- Runs on a script thread begun as the level starts: once the sentry is in the level it sends it
-- round its route, then looks every few frames for a second fighter beside the hero that is not
-- the practice goblin at his spot (the hero beside the goblin's spot has company there too), and
-- says so the first time it finds one.
function sampleSentryThread()
    coroutine.yield(kWalkerStartFrames)
    cAICommand_Patrol({ npc = "sentry", routeStart = "SentryRoute", loop = true })
    while true do
        sampleHeroHasCompany, sampleHeroBesideGoblin = false, false
        cQuery_If_Objects_In_Radius({ objType = "combat", radius = kSentryNearHero, minObjectsForTrue = 2,
                                      onTrue = "sampleFightersByHero" })
        cQuery_If_Objects_In_Radius({ objType = "combat", targetObject = "Goblin01", radius = kSentryNearHero,
                                      minObjectsForTrue = 2, onTrue = "sampleFightersByGoblin" })
        coroutine.yield(kSentryLookFrames)
        if sampleHeroHasCompany and not sampleHeroBesideGoblin then
            print("sample: the sentry came to the hero")
            return
        end
    end
end

-- Called by name when the timer's three seconds are up.
function sampleLevelTimer()
    dprint("levelscript: the timer ran")
    -- The help line has been read.
    cHUD_Display_HelpString({ locKey = "" })
    -- The welcome dialog goes when nobody has closed it.
    if sampleWelcome then
        pop_menu()
    end
    -- The keeper waves once and keeps its right arm up.
    local keeper = findNode("keeper")
    if keeper then
        keeper.loopAnim = 0
        keeper.activeAnim = 3
    end
    LuaCommand_PrintText({ textToPrint = "Three rooms, a camera and a lamp", xPos = -0.7,
                           yPos = -0.65, scale = 1, lifetime = kShownSeconds })
    cnd_RunScript_NoWait({ scriptToCall = "sampleLevelThread" })
end

-- Runs on a script thread: it sleeps for 30 frames before it adds its line.
function sampleLevelThread()
    coroutine.yield(30)
    dprint("levelscript: the thread woke")
    LuaCommand_PrintText({ textToPrint = "A script thread woke after a pause", xPos = -0.7,
                           yPos = -0.5, scale = 1, lifetime = kShownSeconds })
end

-- Runs on a script thread four seconds into the level: it names the level and the language, fades
-- the screen out over half a second, waits a second in the black, fades it back in and adds its
-- line. fadeOut and fadeIn answer the fade's length in scheduler ticks (rounded for the output).
function sampleDip()
    print("sample: level " .. getLevelName() .. ", language " .. getLanguageAbbr())
    print("sample: fadeOut(0.5) gives " .. math.floor(fadeOut(0.5) + 0.5) .. " ticks")
    yieldSeconds(1)
    print("sample: fadeIn(0.5) gives " .. math.floor(fadeIn(0.5) + 0.5) .. " ticks")
    LuaCommand_PrintText({ textToPrint = "The screen dipped to black and back", xPos = -0.7,
                           yPos = -0.35, scale = 1, lifetime = kShownSeconds })
end

-- How long after his death the practice goblin comes back: he lies where he fell, fades from two
-- seconds on and is gone at five, so the yard stands empty for a second before he returns.
local kGoblinReturnSeconds = 6

-- The practice goblin's "onDeath" script, run on a script thread of its own when he dies: it says
-- so and starts the thread that brings him back.
function goblinDefeated()
    print("sample: the practice goblin is beaten")
    cnd_RunScript_NoWait({ scriptToCall = "goblinReturns" })
end

-- Runs on a script thread: it sleeps until the fallen goblin is long gone, then spawns the level's
-- auto-spawned groups again, which makes a new goblin from his template (the template's last one
-- is gone, so only he is made), fading in at his spot.
function goblinReturns()
    yieldSeconds(kGoblinReturnSeconds)
    cnd_GObjTempl_AutoSpawn()
    print("sample: the practice goblin is back")
end
