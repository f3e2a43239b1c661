-- The sample's combat data, run by "lua/init": the tuning every fighter shares, the hero's three
-- punches and his spin, the shared hit, the goblins' swipe, his one combo and one special move and
-- theirs, the practice goblin he spars with, the walker's character row (its species is in
-- "lua/init"), and the ice dragon of the arena: its character row, its two swipes and its
-- species.

-- The tuning block, with the character a level starts the player as when it names none.
combat_data_stuff = {
    default_starting_char = "sample_hero",
    base_hp = 100,
    charge_time = 0.5,
    auto_target_radius = 6,
    vertradius = 2,
    base_dizzy_time = 4,
    combo_maxtime = 0.6,
}

-- Knockback strength of attack levels 1 to 5, then launch strength of the same levels.
pushback_strength_table = {
    lvl1 = 2, lvl2 = 4, lvl3 = 7, lvl4 = 10, lvl5 = 14,
    launch_lvl1 = 3, launch_lvl2 = 5, launch_lvl3 = 8, launch_lvl4 = 11, launch_lvl5 = 15,
}

-- One row of hit points and base damage per fighter. The practice goblin falls to one combo of the
-- hero's three punches; the walker is on a side of its own.
characterdata_list = {
    sample_hero = { name = "sample_hero", hp = 300, basedmg = 4, jumpcount = 2, jumpimpulse = 1.3, alignment = 1 },
    practice_goblin = { name = "practice_goblin", hp = 20, basedmg = 2, alignment = 3, attributes = { 1 } },
    sample_walker = { name = "sample_walker", hp = 50, basedmg = 1, alignment = 2 },
    -- The arena's ice dragon: the battle's health starts at its hp and its stages advance as the
    -- hero's blows bring it down to 80 %, then 30 %, then nothing.
    icedragon = { name = "icedragon", hp = 1000, basedmg = 10, alignment = 2 },
}

-- The hero's punches are worth style ("style"): the whole combo scores 20, rank 2 of the style
-- meter, whose badge shows on the HUD for eight seconds after each blow.
combatattackdata_list = {
    { char = "sample_hero", name = "attack_1", right_arm = true, atklvl = 1, damage = 1.0, hitstop = 0,
      style = 4 },
    { char = "sample_hero", name = "attack_2", right_arm = true, atklvl = 2, damage = 1.25, style = 6 },
    -- The combo's last punch is its finishing blow (hit type 23), which the level's first quest counts.
    { char = "sample_hero", name = "attack_3", right_arm = true, atklvl = 3, damage = 1.75, hitstop = 6,
      hitstopout = 4, hittype = { 23 }, style = 10 },
    { char = "sample_hero", name = "hero_spin", type = "", right_arm = true, left_arm = true, atklvl = 2,
      damage = 2.0, hittype = { 10 } },
    { char = "generic", name = "med_hit", atklvl = 2, damage = 1.0 },
    -- What the level's hazards strike with: the gate's blade hits with it, its damage its own.
    { char = "generic", name = "unblockable_hit", atklvl = 3, damage = 1.0 },
    -- The goblins' one blow, which only a goblin that fights (the sentry) ever swings.
    { char = "practice_goblin", name = "attack_1", right_arm = true, atklvl = 1, damage = 1.0 },
    -- The ice dragon's two claw attacks, each named after its clip: a swipe of the right claw
    -- and a double swipe of both, each striking as hard as its "damage" within its clip's
    -- window. The dragon's other attacks have no data here, so it only ever swipes.
    { char = "icedragon", name = "attack_swipe", right_arm = true, atklvl = 2, damage = 10 },
    { char = "icedragon", name = "attack_doubleswipe", right_arm = true, left_arm = true, atklvl = 2,
      damage = 8 },
}

combodefs = {
    { name = "hero_combo", characters = { "sample_hero" }, range = 2,
      strings = { "attack_1", "attack_2", "attack_3" } },
    { name = "goblin_swipe", characters = { "practice_goblin" }, range = 2, strings = { "attack_1" } },
}

combat_special_moves = {
    sample_hero = {
        { part0 = { attack = "hero_spin", inputs = { 1 }, priority = 1 } },
    },
}

-- The practice goblin the level places ahead of the hero: he stands his ground and takes the
-- hero's blows; his body is "characters/practice_goblin.res", and he rings like metal when struck.
cNewSpecies({
    name = "practice_goblin",
    controlType = "CombatControl",
    contactType = 1,
    boundRadius = 1,
    baseCollisionRadius = 0.35,
    anchorZ = -0.35,
    turnSpeed = 360,
    walkSpeed = 1.5,
    runSpeed = 3,
    physics = {
        mass = 60,
        gravityCoefficient = 1,
        maxGroundSpeed = 4,
        maxSpeed = 20,
    },
})

-- The arena's ice dragon: an actor of this resource is the battle's boss, its control the
-- dragon's own ("IceDragonControl"), which faces the hero, swipes at him when he comes close and
-- takes his blows on its collision parts. Its body is "characters/icedragon.res"; its physics
-- frame is a ball of this radius, its body's origin at its feet that far below the ball's centre.
cNewSpecies({
    name = "icedragon",
    controlType = "IceDragonControl",
    boundRadius = 3,
    baseCollisionRadius = 1.2,
    anchorZ = -1.2,
    turnSpeed = 120,
    walkSpeed = 1,
    runSpeed = 2,
    physics = {
        mass = 2000,
        gravityCoefficient = 1,
        maxGroundSpeed = 2,
        maxSpeed = 20,
    },
})
