-- The front end's menus and the game's texts. "gotoMenu_Main" builds the main menu, "Play" and
-- "Credits", over the main backdrop and registers its two buttons for the mouse; "Play" launches
-- the sample level, "Credits" slides to the credits' backdrop and rolls a few lines up the screen,
-- and any key or the roll's end comes back to the main menu. "dialogueLines" holds the texts the
-- program reads by key: the menus', the HUD's and the pause menu's, the quests', the level
-- titles' and the levels' help lines.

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

-- A modal root: the game's name, and a list of the two buttons. The mouse's main menu has no
-- back function; its buttons are regions 0 and 1, the first hovered.
function gotoMenu_Main()
    gotoMenu_None()
    menu_SetBckGnd_Image_Index(0)
    frontEndMenu = createWidget("root", {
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
                              params = { offset = makeVector(0, -0.05, 0) } },
                buttons = {
                    menuButton("front_play", frontEndPlay),
                    menuButton("front_credits", frontEndCredits),
                },
            },
        },
    })
    print("menus: main menu")
    mainMouseEventContainer()
    local list = frontEndMenu and frontEndMenu:getChild(1)
    if list then
        for index = 0, 1 do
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
