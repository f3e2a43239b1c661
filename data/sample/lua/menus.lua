-- The front end's menus and the game's texts. "gotoMenu_Main" builds the main menu, "Play",
-- "Credits" and "Castle smash", over the main backdrop and registers its three buttons for the
-- mouse; "Play" launches the sample level, "Credits" slides to the credits' backdrop and rolls a
-- few lines up the screen (any key or the roll's end comes back to the main menu), and "Castle
-- smash" goes to the match set-up state, whose menu is "gotoMenu_MultiPlayer_1" (below).
-- "dialogueLines" holds the texts the program reads by key: the menus', the HUD's and the pause
-- menu's, the quests', the level titles', the levels' help lines and the castle-smash match's
-- (its characters' names, its HUD's notices and its overlay's captions).

dialogueLines = dialogueLines or {}

local function lines(texts)
    local section = {}
    for key, text in pairs(texts) do
        section[key] = { text = text }
    end
    return section
end

dialogueLines.sec_menus = lines({
    -- The front end.
    front_title = "Brolkhaven",
    front_play = "Play",
    front_credits = "Credits",
    front_castle_smash = "Castle smash",
    -- The castle-smash set-up menu: its title, its eight rows, their values and its help lines.
    smash_title = "Castle smash",
    smash_row_0 = "Player 1",
    smash_row_1 = "Player 1's castle",
    smash_row_2 = "Player 2",
    smash_row_3 = "Player 2's castle",
    smash_row_4 = "Field",
    smash_row_5 = "Game",
    smash_row_6 = "Rounds",
    smash_row_7 = "Targets to defend",
    smash_row_7_time = "Time limit",
    smash_castle_0 = "Plain",
    smash_castle_1 = "Prison",
    smash_castle_2 = "Fire",
    smash_map_0 = "The meadow",
    smash_map_1 = "The heath",
    smash_map_2 = "The ember field",
    smash_game_0 = "Castle destruction",
    smash_game_1 = "Points race",
    smash_help = "Stick: choose   Square: change   Cross: start   Triangle: back",
    smash_help_pads = "Player 2 plays on the second pad",
    -- The castle-smash characters' names.
    multichar_0 = "The Knight",
    multichar_1 = "The Barbarian",
    multichar_2 = "The Ranger",
    multichar_3 = "The Cyclops",
    multichar_4 = "The Dwarves",
    -- The castle-smash HUD: its notices (a target down, a tower rebuilt) and the one-player
    -- controls panel.
    menus_159 = "Target down!",
    menus_160 = "Your target is down!",
    menus_161 = "Tower rebuilt!",
    menus_162 = "Their tower is rebuilt!",
    menus_376 = "Switch weapon",
    menus_377 = "Turn",
    -- The castle-smash overlay: the match's title, the round, the rounds, a round's start, its
    -- winner, the button prompt and the one-player game's end prompts.
    menus_290 = "Castle Smash",
    menus_291 = "Round %d",
    menus_292 = "Best of %d",
    menus_293 = "Fire!",
    menus_294 = "%s wins!",
    menus_297 = "Continue",
    menus_298 = "Try again",
    -- The pause menu: its title, its three entries, its two questions and their answers, and
    -- the quest log's heading.
    menus_39 = "Paused",
    menus_42 = "Resume",
    menus_41 = "Quit to the menu",
    menus_304 = "Restart the level",
    menus_305 = "Quit to the menu?",
    menus_308 = "Restart the level?",
    menus_306 = "Yes",
    menus_307 = "No",
    menus_40 = "Quests",
    -- The HUD: the button prompts and the line over a level's location.
    menus_23 = "Pick up",
    menus_24 = "Open",
    menus_25 = "Talk",
    menus_70 = "Jump",
    menus_120 = "Push",
    menus_121 = "Look",
    menus_204 = "Pull",
    menus_205 = "Climb",
    menus_392 = "Use",
    menus_311 = "You are in",
    loc_sample = "The keeper's gate",
    -- The quests: each title with its target, and a quest's count and its done mark.
    menus_ach_completist = "Break %d %s",
    menus_ach_finisher = "Land %d finishing blow",
    menus_ach_fairies = "Free %d fairies",
    menus_ach_trollpower = "Use the troll power %d times",
    menus_ach_explorer = "Find %d chalices",
    menus_ach_perfect = "Finish without a fall",
    menus_ach_kill_pirates = "Defeat %d pirates",
    menus_ach_kill_knights = "Defeat %d knights",
    menus_ach_kill_trees = "Defeat %d trees",
    menus_ach_kill_dwarves = "Defeat %d dwarves",
    menus_ach_brolkamania = "Land %d special moves",
    menus_ach_food = "Find %d meals",
    menus_ach_hooks = "Find %d hooks",
    menus_ach_trophy = "Find %d trophies",
    menus_ach_snowcap = "Find %d snow caps",
    menus_ach_peglegs = "Find %d peg legs",
    menus_ach_poison_apple = "Find %d apples",
    menus_ach_toy = "Find %d toys",
    menus_ach_tix = "Find %d tickets",
    menus_ach_crowns = "Find %d crowns",
    menus_ach_complete_0 = "%d / %d",
    menus_ach_complete_1 = "Done",
    -- The loading screen's hint for the sample level (its menu index, 0).
    hint_0 = "Press Escape to pause and see the level's quests.",
})

-- The level titles, by the key a level script shows.
dialogueLines.sec_levellist = lines({
    sample = "The Sample Keep",
})

-- The sample level's help lines.
dialogueLines.sec_sample = lines({
    help_jump = "Press <X> to jump",
})

-- The puzzle items the HUD's counter shows: the sample's keys, a cyan diamond.
puzzle_items = puzzle_items or {}
puzzle_items.item_key = { icon = "interface/icon_key.tif" }

local function text(key)
    return dialogueLines.sec_menus[key].text
end

-- The main menu's labels: pale lilac, gold while selected.
local kLabelColour = { r = 0.85, g = 0.8, b = 1.0 }
local kSelectedColour = { r = 1.0, g = 0.8, b = 0.2 }

local function menuButton(key, click)
    return { text = text(key), click = click,
             textProperties = { color = kLabelColour, selectedColor = kSelectedColour } }
end

-- The launch's voice line has ended: the main menu goes as the level loads.
g_dismissInfo = {
    dismissOwner = function(now)
        gotoMenu_None()
    end,
}

function frontEndPlay()
    print("menus: play")
    setNextLevelName("levels/sample")
    launchSinglePlayerGame_FromMenu()
end

function frontEndCredits()
    print("menus: credits")
    gotoMenu_None()
    gotoMenu_Credits()
end

-- "Castle smash": the match set-up state ("netmatch") opens its menu, gotoMenu_MultiPlayer_1.
function frontEndCastleSmash()
    print("menus: castle smash")
    gotoMenu_None()
    change_gameState("netmatch")
end

-- A modal root: the game's name, and a list of the three buttons. It has nothing to go back to, so
-- back (Escape, Triangle) does not close it. The mouse's main menu has no back function either; its
-- buttons are regions 0 to 2, the first hovered.
function gotoMenu_Main()
    gotoMenu_None()
    menu_SetBckGnd_Image_Index(0)
    frontEndMenu = createWidget("root", {
        allowCancel = false,
        dismiss = function()
            frontEndMenu = nil
        end,
        table = {
            textlist = {
                { text = text("front_title"), offset = makeVector(0, 0.3, 0), enabled = false,
                  color = { r = 1, g = 1, b = 1 } },
            },
            buttonlist = {
                container = { container_type = "verticalcontainer",
                              params = { offset = makeVector(0, -0.137, 0) } },
                buttons = {
                    menuButton("front_play", frontEndPlay),
                    menuButton("front_credits", frontEndCredits),
                    menuButton("front_castle_smash", frontEndCastleSmash),
                },
            },
        },
    })
    print("menus: main menu")
    mainMouseEventContainer()
    local list = frontEndMenu and frontEndMenu:getChild(1)
    if list then
        for index = 0, 2 do
            registerMouseEvents(list:getChild(index), index, index == 0)
        end
    end
end

-- Whatever menu is up goes: the main menu, or the credits' roll.
function gotoMenu_None()
    if frontEndMenu then
        frontEndMenu:dismiss(false, false)
        frontEndMenu = nil
    end
    if frontEndRoll then
        cCredits_Destroy()
        frontEndRoll = nil
    end
end

local kCreditLines = {
    { "Brolkhaven", "interface/tessmoor handsc bold24", { r = 1, g = 0.8, b = 0.2 } },
    { "The sample game" },
    { "" },
    { "Programming, art and music", "interface/tessmoor handsc bold24", { r = 1, g = 0.8, b = 0.2 } },
    { "Made from code by the game's own tools" },
    { "" },
    { "Thank you for playing" },
}

-- A short roll of centred lines coming in from the bottom; a key or the roll's end ("creditsExit")
-- goes back to the main menu.
function gotoMenu_Credits()
    menu_SetBckGnd_Image_Index(5)
    frontEndRoll = cCredits_Create(600, 0, -300, 300)
    frontEndRoll:setDirection("bottom")
    frontEndRoll:scrollSpeed(60)
    for _, line in ipairs(kCreditLines) do
        frontEndRoll:beginLine(1)
        frontEndRoll:addText({ text = line[1], font = line[2] or "interface/Plain Regular28",
                               color = line[3] or { r = 0.9, g = 0.9, b = 0.95 } })
        frontEndRoll:endLine()
    end
    frontEndRoll:keyPressed(creditsExit)
    frontEndRoll:beginScroll()
end

function creditsExit()
    print("menus: the credits ended")
    gotoMenu_Main()
end

-- The castle-smash set-up menu, which the match set-up state ("netmatch") opens as it enters:
-- the title, the eight option rows as a list of buttons and two help lines. The state keeps the
-- options; each row shows its option's value ("cState_NetMatch_GameSetup_GetOptionValue"). Player
-- 1's up and down (the stick, W and S, the arrow keys) move the selection, which is player 1's row;
-- Square steps the selected option up ("cState_NetMatch_GameSetup_IncDec"), and the state itself
-- steps it down and up on left and right; choose (Cross, Space), which the state reads itself,
-- starts the match; back (Triangle, Escape) goes back to the main menu; with the mouse, pointing at
-- a row chooses it and a click steps it. While the menu is open the menus take Square as their
-- accept button (a click's too), so that Cross is left to the state.
local kSmashRows = 8
-- The menu's children: its three lines of text, then the list of rows.
local kSmashRowList = 3

-- A widget callback's last argument, the widget's script object.
local function lastArgument(...)
    local count = select("#", ...)
    if count == 0 then
        return nil
    end
    return (select(count, ...))
end

-- The state's functions, which exist only in a game that has the set-up state.
local function smashOption(row)
    return cState_NetMatch_GameSetup_GetOptionValue and cState_NetMatch_GameSetup_GetOptionValue(row) or 0
end

local function smashStep(action, player, row)
    if cState_NetMatch_GameSetup_IncDec then
        cState_NetMatch_GameSetup_IncDec(action, player, row)
    end
end

local function smashRowText(row)
    local value = smashOption(row)
    local shown
    if row == 0 or row == 2 then
        local entry = dialogueLines.sec_menus["multichar_" .. value]
        shown = entry and entry.text or tostring(value)
    elseif row == 1 or row == 3 then
        shown = text("smash_castle_" .. value)
    elseif row == 4 then
        shown = text("smash_map_" .. value)
    elseif row == 5 then
        shown = text("smash_game_" .. value)
    elseif row == 7 and smashOption(5) ~= 0 then
        return string.format("%s: %d:%02d", text("smash_row_7_time"), math.floor(value / 60), value % 60)
    else
        shown = tostring(value)
    end
    return string.format("%s: %s", text("smash_row_" .. row), shown)
end

-- The pad's button numbers by the menus' names (UIManager's own defaults), with Accept on Square
-- while the set-up menu is open.
local kUIButtons = { Square = 0, Triangle = 1, Cancel = 1, Cross = 3, Accept = 3, Circle = 4, LShoulder = 6,
                     RShoulder = 7, Start = 10, Select = 11, DUp = 12, DDown = 13, DRight = 14, DLeft = 15 }
function getUIButtonID(name)
    if name == "Accept" and smashSetupOpen then
        return kUIButtons.Square
    end
    return kUIButtons[name]
end

local function smashRowButton(row)
    return { text = smashRowText(row),
             click = function()
                 smashStep(0, 0, row)
                 smashStep(2, 0)
             end,
             textProperties = { color = kLabelColour, selectedColor = kSelectedColour, scale = 0.8 } }
end

function gotoMenu_MultiPlayer_1()
    gotoMenu_None()
    print("menus: castle smash set-up")
    smashSetupOpen = true
    local buttons = {}
    for row = 0, kSmashRows - 1 do
        buttons[#buttons + 1] = smashRowButton(row)
    end
    frontEndMenu = createWidget("root", {
        allowCancel = true,
        dismiss = function(...)
            local root = lastArgument(...)
            smashSetupOpen = false
            frontEndMenu = nil
            if root and root:getProperty("canceled") then
                gotoMenu_Main_WithStateSwitch()
            end
        end,
        table = {
            textlist = {
                { text = text("smash_title"), offset = makeVector(0, 0.42, 0), enabled = false,
                  color = { r = 1, g = 1, b = 1 } },
                { text = text("smash_help"), offset = makeVector(0, -0.4, 0), enabled = false,
                  color = { r = 0.85, g = 0.8, b = 1 }, scale = 0.6 },
                { text = text("smash_help_pads"), offset = makeVector(0, -0.46, 0), enabled = false,
                  color = { r = 0.85, g = 0.8, b = 1 }, scale = 0.6 },
            },
            buttonlist = {
                container = { container_type = "verticalcontainer",
                              params = { offset = makeVector(0, 0.3, 0),
                                         selectedIndexChanged = function(...)
                                             local list = lastArgument(...)
                                             local index = list and list:getProperty("selectedIndex")
                                             if type(index) == "number" and index >= 0 then
                                                 smashStep(0, 0, index)
                                             end
                                         end } },
                buttons = buttons,
            },
        },
    })
    -- The mouse: each row a region, by its row number; the back function leaves the set-up.
    multiplayerMouseEventContainer("gotoMenu_Main_WithStateSwitch")
    local list = frontEndMenu and frontEndMenu:getChild(kSmashRowList)
    if list then
        for row = 0, kSmashRows - 1 do
            registerMouseEvents(list:getChild(row), row, row == 0)
        end
    end
end

-- The pointer is over a row (its number), or has left them all (-1): the row becomes player 1's.
function menuMultiplayer_Select_Widget(row)
    local list = frontEndMenu and smashSetupOpen and frontEndMenu:getChild(kSmashRowList)
    if list and type(row) == "number" and row >= 0 and row < kSmashRows then
        list:setProperty("selectedIndex", row)
        smashStep(0, 0, row)
    end
end

-- An option or a cursor changed: every row shows its value again.
function menuMultiPlayer_1_Update()
    local list = frontEndMenu and smashSetupOpen and frontEndMenu:getChild(kSmashRowList)
    if not list then
        return
    end
    for row = 0, kSmashRows - 1 do
        local button = list:getChild(row)
        if button then
            button:setProperty("text", smashRowText(row))
        end
    end
end

-- Back from the set-up menu to the front end's main menu.
function gotoMenu_Main_WithStateSwitch()
    print("menus: back from castle smash")
    gotoMenu_None()
    change_gameState("menustate")
end
