-- The castle-smash fields' script (every field's, see field.lua): the two sides' marker sets, the definitions the match makes its
-- objects from (the castles' bricks, towers and doors, the weapons, their ammunition, the
-- balloons and the side actors), and the match's music themes.
--
-- Side 0 plays from the south and side 1 from the north, each marker set's orientation facing the
-- other side (its Y axis forward, X along the castle's front). Of each set "player_<side>":
-- marker 1 is the side's base (the catapult 2 to its right, the crossbow 2 to its left, the side's
-- actor on it), marker 2 the castle's main anchor and marker 3 its second anchor behind it, and
-- marker 4 the balloon spot in front of the side, where the other side's balloons rise. The
-- plain castle built from them spans 102 along its front and runs from 3 in front of its main
-- anchor back past its second; the prison and fire castles put their gatehouse 2 in front of it.
-- The base stands 20 in front of the main anchor, between its castle and the other side: the view
-- behind the weapon (12 back and a little above it) stays clear of every castle's front, and the
-- other side's castle, from 47 away, is in reach of a full throw of the catapult (60). The bases
-- stand 30 apart.

local kBaseY = 15       -- the bases' distance from the field's middle line
local kAnchorY = 35     -- the main anchors': the castle's front corners stand 3 in front of them
local kSecondY = 59     -- the second anchors', behind the main castle
local kBalloonY = 4     -- the balloon spots', in front of the bases
local kBalloonHeight = 3

-- One side's markers: ids from first on, facing +y (side 0) or -y (side 1).
local function sideMarkers(side, first)
    local sign = side == 0 and -1 or 1
    local basX = { -sign, 0, 0 }
    local basY = { 0, -sign, 0 }
    local places = {
        { 0, sign * kBaseY, 0 },
        { 0, sign * kAnchorY, 0 },
        { 0, sign * kSecondY, 0 },
        { 0, sign * kBalloonY, kBalloonHeight },
    }
    local group = { groupName = "player_" .. side }
    for index, at in ipairs(places) do
        local id = first + index - 1
        cnd_Marker_Update({ mkID = id, mkType = "waypoint", mkPos = at, mkBasX = basX, mkBasY = basY,
                            mkBasZ = { 0, 0, 1 } })
        group["mk" .. index] = id
    end
    cnd_MkGroups_Update(group)
end
sideMarkers(0, 1)
sideMarkers(1, 5)

-- The castles' definitions, by the names the castle builder asks for: the standard brick of each
-- castle, the long bricks (the plain castle's footing; the gatehouse's pillars and lintel in the
-- prison and fire castles), the doors of the gatehouse and the towers. A castle's bricks are
-- knocked about by the shots but never break of themselves.
local kBricks = {
    multi_smash_brick_0 = "fx/fx_multi_brick_0",
    multi_smash_brick_prison_0 = "fx/fx_multi_brick_prison_0",
    multi_smash_brick_fire_0 = "fx/fx_multi_brick_fire_0",
    multi_smash_brick_long_0 = "fx/fx_multi_brick_long_0",
    multi_smash_brick_long_prison_0 = "fx/fx_multi_brick_long_prison_0",
    multi_smash_brick_long_prison_1 = "fx/fx_multi_brick_long_prison_1",
    multi_smash_brick_long_fire_0 = "fx/fx_multi_brick_long_fire_0",
    multi_smash_brick_long_fire_1 = "fx/fx_multi_brick_long_fire_1",
    multi_smash_doors = "fx/fx_multi_doors",
    -- A tower shows "<effectName>_target" once it is made one of its side's targets.
    multi_smash_tower_worst_0 = "fx/fx_multi_tower_0",
    multi_smash_tower_prison_0 = "fx/fx_multi_tower_prison_0",
    multi_smash_tower_fire_0 = "fx/fx_multi_tower_fire_0",
}
for name, effect in pairs(kBricks) do
    cNewGoProps({ name = name, effectName = effect })
end

-- The weapons: the effect's name says which is the catapult.
cNewGoProps({ name = "multi_weapon_catapult", effectName = "fx/fx_multi_catapult" })
cNewGoProps({ name = "multi_weapon_crossbow", effectName = "fx/fx_multi_crossbow" })

-- The ammunition, by kind: 0 plain, 1 gold, 2 cow, 3 fire; rocks for the catapult, bolts for the
-- crossbow.
for kind = 0, 3 do
    cNewGoProps({ name = "multi_smash_ammo_rock_" .. kind, effectName = "fx/fx_multi_rock_" .. kind })
    cNewGoProps({ name = "multi_smash_ammo_bolt_" .. kind, effectName = "fx/fx_multi_bolt_" .. kind })
end

-- The balloons: the balloon picks its own effect by its reward; one hit pops it.
cNewGoProps({ name = "multi_smash_powerup", hitPoints = 1, fxDeath = "fx/fx_multi_balloon_pop" })

-- The side actors, one per character of the set-up menu, all on the keeper's body (the sample's
-- walker, with its jaw); they stand on their side's base and speak its lines.
for _, name in ipairs({ "multi_actor_brolk_knight", "multi_actor_barb", "multi_actor_lirra", "multi_actor_cyclops",
                        "multi_actor_dwarves" }) do
    cNewGoProps({ name = name, resourceName = "sample_walker" })
end

-- The match's themes: a round's three battle themes and the jingles of a won and a lost round,
-- made of the sample's two phrases ("streams.res").
castleSmashMusicThemes = {}
for _, row in ipairs({ { "castle_attack_1", "verse" }, { "castle_attack_2", "refrain" },
                       { "castle_attack_3", "verse" }, { "mp_win", "refrain" }, { "mp_lose", "verse" } }) do
    castleSmashMusicThemes[#castleSmashMusicThemes + 1] = {
        id = row[1], fadeTransition = true, fadeIn = 0.5, fadeOut = 0.5,
        segments = { { id = row[2], resource = "music/sample_" .. row[2] } },
    }
end

function onLevelStart(levelName)
    dprint("levelscript: " .. levelName .. " started")
    loadMusicThemes("castleSmashMusicThemes")
    print("castle smash: the field " .. tostring(levelName) .. " is set")
end
