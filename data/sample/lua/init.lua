-- The sample game's start-up script. The engine runs it once its script commands are registered,
-- then calls redefinePrint, then reads elemDefaults.

-- print stays Lua's own, which writes its lines to the game's standard output.
function redefinePrint()
end

-- Level script threads start here: the engine runs it on a script thread of its own with the name
-- of the level function to run, which may then yield (a number of frames to sleep, or a task to
-- wait for).
function game_level_scriptManager_runScript(name)
    local run = _G[name]
    if type(run) == "function" then
        run()
    end
end

-- What every species' AI statistics start from, before its own: computer-driven characters walk
-- at their species' speeds, attack from within 1.5, look for a new way over the navigation mesh
-- at most once a second and stray no further than 40 from where their idle walk left them.
setAIDefaults({
    speedScale = 1,
    attackRadius = 1.5,
    timeBetweenNavigations = 1,
    doNotGoFurtherThan = 40,
})

-- The AI commands' default parameters, by command: a character that seeks and destroys strikes
-- at most every second and a half.
Game_CmdDefs = {
    AICommand_Seek_And_Destroy = { attackInterval = 1.5 },
}

-- The sample's hero, the player's fighting character: he walks and runs through the rooms and
-- spars with the practice goblin. His body and clips are "characters/sample_hero.res", a fighting
-- control steers him (the pad's stick moves him, its buttons swing, guard and jump), and his
-- physics frame keeps him on the floors and out of the walls.
cNewSpecies({
    name = "sample_hero",
    controlType = "CombatControl",
    isPlayerCharType = true,
    boundRadius = 1,
    -- His physics frame is a ball of this radius whose centre is his position, resting that high
    -- above the floor; his body's origin, at his feet, lies that far below it.
    baseCollisionRadius = 0.35,
    anchorZ = -0.35,
    turnSpeed = 540,
    walkSpeed = 2.5,
    walkAnimSpeed = 1,
    runSpeed = 6,
    runAnimSpeed = 1,
    physics = {
        mass = 80,
        gravityCoefficient = 1,
        maxGroundSpeed = 8,
        maxSpeed = 20,
    },
})

-- The sample's walker, a computer-driven fighting character that fights nobody: the level script
-- sends it from the gate to the yard over the level's navigation mesh. Its body and clips are
-- "characters/sample_walker.res"; it has no command for seeing the player, so it pays him no heed.
cNewSpecies({
    name = "sample_walker",
    controlType = "CombatControl",
    boundRadius = 1,
    baseCollisionRadius = 0.35,
    anchorZ = -0.35,
    turnSpeed = 360,
    walkSpeed = 1.5,
    runSpeed = 3,
    physics = {
        mass = 70,
        gravityCoefficient = 1,
        maxGroundSpeed = 4,
        maxSpeed = 20,
    },
})

-- The player characters a level's loading brings in with it: the hero in every level.
function levelList_getplayerChars_FromLevelFile(levelPath, version)
    return { char_0 = "sample_hero" }
end

-- The level list: the sample level, then the puppet show its exit leads to, then the level again.
-- Each place is a chapter and a level index; the list answers a file's place and the file after a
-- place.
local kLevelList = {
    { levelFile = "levels/sample", levelVersion = "default" },
    { levelFile = "movies/puppetshows/sample", levelVersion = "" },
}

function levelList_getData_FromLevelFile(levelFile, version)
    for index, place in ipairs(kLevelList) do
        if place.levelFile == levelFile then
            return { chapterIndex = 1, levelIndex = index }
        end
    end
    return nil
end

function levelList_getNextLevel_FromIndex(chapterIndex, levelIndex)
    if chapterIndex ~= 1 or not kLevelList[levelIndex] then
        return nil
    end
    local next = kLevelList[levelIndex % #kLevelList + 1]
    return { levelFile = next.levelFile, levelVersion = next.levelVersion }
end

-- The sample level's quests, which its pause menu lists: land a finishing blow, talk to the keeper
-- and free three fairies.
local kSampleQuests = {
    chapterIndex = 1, levelIndex = 1,
    type_0 = "finisher", pf_0 = 1,
    type_1 = "custom_cindral", ps_1 = "Talk to the keeper",
    type_2 = "fairies", pf_2 = 3,
}

function levelList_getAchievements_FromLevelFile(levelFile, version)
    if levelFile == "levels/sample" then
        return kSampleQuests
    end
    return nil
end

function levelList_getAchievements_FromIndex(chapterIndex, levelIndex)
    if chapterIndex == 1 and levelIndex == 1 then
        return kSampleQuests
    end
    return nil
end

-- The fighters' combat data, and the character a level starts the player as when it names none.
require("lua/combat")
-- The front end's menus and the game's texts.
require("lua/menus")

-- Player 1's pad: the left stick (which W, A, S and D also drive) moves the character.
controllerMaps = {
    controlMapping1 = {
        id = "default",
        ps2 = {
            stickLeftAnalog = "movement",
            stickRightAnalog = "camera",
            stickDPad = "menu navigate",
            buttonX = "jump",
            buttonStart = "pause/options",
        },
    },
}

-- Scripts run as a character's animation starts, by species and animation name: the hero's
-- fighting control plays his run as "bp_run".
anim_sound_effects = {
    sample_hero = {
        bp_run = {
            script = function(objectId)
                print("sample_hero: run")
            end,
        },
    },
}

-- Every text box's settings unless its own table says otherwise: framed by interface.res's three
-- frame parts, low on the screen.
textdefaults = {
    background = "interface/textbox_background",
    corner = "interface/textbox_corner",
    border = "interface/textbox_border",
    origin = { -290, -190 },
    linewidth = 580,
    bordersize = { 8, 8 },
    bordertexsize = { 8, 8 },
    backgroundtexsize = { 8, 8 },
}

-- The loading screen holds for at least minLoadTime seconds.
elemDefaults = {
    minLoadTime = 1,
}

dprint("lua/init: the sample game's scripts are in")
