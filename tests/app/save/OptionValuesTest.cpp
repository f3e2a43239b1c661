/*
 * Covers the options menu from the named values up to the effects of leaving it. Two tables drive
 * setValue, incDecValue and canIncDecValue directly on the manager, one row for each rule. The
 * later tests add a script state with a few dialogue lines and check the texts shown for values
 * and keys, the mouse scale, the display mode and the change of language. The input manager, the
 * HUD and the menu pictures are shared objects outside the fixture's profile, so tests that change
 * them depend on the order of resets and loads.
 */
#include "app/Application.h"
#include "app/states/LoadingState.h"
#include "app/states/MenuState.h"
#include "core/ResourceManager.h"
#include "platform/input/KeyCodes.h"
#include "tests/app/save/SaveFixture.h"
#include "tests/support/ResourceFiles.h"
#include "tools/resbuild/ResourceFileWriter.h"
#include "tools/resbuild/SurfaceWriter.h"
#include "ui/hud/Hud.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// SET goes through setValue, the other two through incDecValue with up as true or false.
enum OptionCall { SET, STEP_UP, STEP_DOWN };

// One call on one option: the field before it, the call, and the field and message after it.
struct OptionCase {
    const char* what;
    const char* name;
    // A pointer to member lets a row name the field to prepare and check. The resolution rows use
    // pendingResolution, because setting the option changes the choice and not the mode in use.
    u32 Profile::*field;
    u32 initial;
    OptionCall call;
    s32 value; // for SET
    u32 expected;
    // Empty when the manager knows the option for this call, even if the value stays as it was;
    // ERROR when it does not.
    const char* message;
};

// Steps are 5 wide, but the ends differ. Music at 95 goes up to 100, while at 98 the step would
// pass 100 and is not taken; the mouse at 98 stops at 100 instead. A set value outside the range
// leaves a volume unchanged, but is cut to the last choice for the resolution. The mouse is set in
// whole steps, so 75 to 60 takes three and 75 to 77 takes none.
const OptionCase kOptionCases[] = {
    {"fx down from 3 gives 0", "volumeFX", &Profile::volumeFX, 3, STEP_DOWN, 0, 0, ""},
    {"music up from 98 stays", "volumeMusic", &Profile::volumeMusic, 98, STEP_UP, 0, 98, ""},
    {"music up from 95 reaches 100", "volumeMusic", &Profile::volumeMusic, 95, STEP_UP, 0, 100, ""},
    {"music set to 101 changes nothing", "volumeMusic", &Profile::volumeMusic, 75, SET, 101, 75, ""},
    {"music set to -1 changes nothing", "volumeMusic", &Profile::volumeMusic, 75, SET, -1, 75, ""},
    {"fx set to 40", "volumeFX", &Profile::volumeFX, 75, SET, 40, 40, ""},
    {"subtitles toggle", "subtitles", &Profile::subtitles, 1, STEP_DOWN, 0, 0, ""},
    {"subtitles set non-zero", "subtitles", &Profile::subtitles, 0, SET, 7, 1, ""},
    {"resolution stops at the last mode", "resolution", &Profile::pendingResolution, 0, SET, 9, 2, ""},
    {"resolution up at the top", "resolution", &Profile::pendingResolution, 2, STEP_UP, 0, 2, ""},
    {"resolution down", "resolution", &Profile::pendingResolution, 2, STEP_DOWN, 0, 1, ""},
    {"mouse to 77 stays at 75", "mousesensitivity", &Profile::mousesensitivity, 75, SET, 77, 75, ""},
    {"mouse to 60 in three steps", "mousesensitivity", &Profile::mousesensitivity, 75, SET, 60, 60, ""},
    {"mouse down from 3 stops at 0", "mousesensitivity", &Profile::mousesensitivity, 3, STEP_DOWN, 0, 0, ""},
    {"mouse up from 98 stops at 100", "mousesensitivity", &Profile::mousesensitivity, 98, STEP_UP, 0, 100,
     ""},
    {"difficulty to 0 while locked", "difficulty", &Profile::difficulty, 1, SET, 0, 1, ""},
    {"difficulty to 4 stops at 3", "difficulty", &Profile::difficulty, 1, SET, 4, 3, ""},
    {"difficulty down while locked", "difficulty", &Profile::difficulty, 1, STEP_DOWN, 0, 1, ""},
    {"video quality set", "videoquality", &Profile::videoquality, 2, SET, 0, 0, ""},
    {"video quality is not stepped", "videoquality", &Profile::videoquality, 1, STEP_UP, 0, 1, "ERROR"},
    {"sound quality set past the top", "soundquality", &Profile::soundQuality, 0, SET, 5, 2, ""},
    {"sound quality is not stepped", "soundquality", &Profile::soundQuality, 1, STEP_DOWN, 0, 1, "ERROR"},
    {"language set", "language", &Profile::language, 99, SET, 3, 3, ""},
    {"language is not stepped", "language", &Profile::language, 99, STEP_UP, 0, 99, "ERROR"},
    {"unknown name", "volume", &Profile::volumeMusic, 75, SET, 10, 75, "ERROR"},
};

class OptionValueCases : public SaveFixture, public testing::WithParamInterface<OptionCase> {};

TEST_P(OptionValueCases, StepAndSetWithinTheOptionsRules)
{
    const OptionCase& c = GetParam();
    profile().*c.field = c.initial;
    // The old text makes an empty result meaningful: the call itself must have cleared the
    // message.
    manager->message.assign("stale");
    if (c.call == SET)
        manager->setValue(c.name, c.value);
    else
        manager->incDecValue(c.name, c.call == STEP_UP);
    // The member access in c.field binds tighter than the .* operator, so no parentheses are
    // needed.
    EXPECT_EQ(profile().*c.field, c.expected);
    EXPECT_STREQ(manager->message.c_str(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionValueCases, testing::ValuesIn(kOptionCases), caseName<OptionCase>);

// One question to canIncDecValue: the option, its current value, the direction and the answer.
struct CanStepCase {
    const char* what;
    const char* name;
    // Options without a number field of their own, such as rumble, shadows and the unknown name,
    // borrow some other field here, just to have a place for the value.
    u32 Profile::*field;
    u32 value;
    bool up;
    bool expected;
};

// The ranges show at their ends: a volume at 100 cannot go up, the mouse at 95 still can, and the
// resolution stops at 0 and at 2. Subtitles and rumble can always be stepped, since a toggle has
// no end.
const CanStepCase kCanStepCases[] = {
    {"difficulty down locked", "difficulty", &Profile::difficulty, 1, false, false},
    {"difficulty up", "difficulty", &Profile::difficulty, 1, true, true},
    {"fx up at 100", "volumeFX", &Profile::volumeFX, 100, true, false},
    {"music down at 0", "volumeMusic", &Profile::volumeMusic, 0, false, false},
    {"subtitles always", "subtitles", &Profile::subtitles, 0, false, true},
    {"rumble always", "rumble", &Profile::subtitles, 0, true, true},
    {"language never", "language", &Profile::language, 3, true, false},
    {"shadows never", "shadows", &Profile::language, 0, true, false},
    {"3d sound never", "3dsound", &Profile::language, 0, false, false},
    {"resolution up below the top", "resolution", &Profile::pendingResolution, 1, true, true},
    {"resolution up at the top", "resolution", &Profile::pendingResolution, 2, true, false},
    {"resolution down at 0", "resolution", &Profile::pendingResolution, 0, false, false},
    {"quality up at 2", "videoquality", &Profile::videoquality, 2, true, false},
    {"quality down from 1", "soundquality", &Profile::soundQuality, 1, false, true},
    {"mouse up at 95", "mousesensitivity", &Profile::mousesensitivity, 95, true, true},
    {"unknown", "brightness", &Profile::language, 0, true, false},
};

class OptionCanStepCases : public SaveFixture, public testing::WithParamInterface<CanStepCase> {};

TEST_P(OptionCanStepCases, AnswersWhetherAStepIsPossible)
{
    const CanStepCase& c = GetParam();
    profile().*c.field = c.value;
    EXPECT_EQ(manager->canIncDecValue(c.name, c.up), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionCanStepCases, testing::ValuesIn(kCanStepCases),
                         caseName<CanStepCase>);

// Adds the dialogue lines that the texts are built from. The lines are few on purpose: several
// tests ask for one that is not there.
class OptionValues : public SaveScriptFixture {
protected:
    void SetUp() override
    {
        // The base class has to go first, because the script below needs the state it sets up.
        SaveScriptFixture::SetUp();
        // The lines are printf-style formats: %d takes the option's value and %% prints one
        // percent sign, so a volume of 75 reads "75%". The keys have to match the names the
        // manager looks up, including options_costum_brolk_3 as it is spelled.
        ASSERT_EQ(run(R"lua(dialogueLines = {
            sec_menus = {
                options_difficulty_2 = {text = "Normal"},
                options_volume = {text = "%d%%"},
                options_5 = {text = "Costume %d of %d"},
                options_6 = {text = "Vesk %d/%d"},
                options_costum_brolk_3 = {text = "Knight"},
                menus_on = {text = "On"},
                menus_off = {text = "Off"},
            },
            sec_pc = {
                video_resolution = {text = "%d x %d"},
                options_mouse = {text = "Mouse %d"},
                msg_no_key_mapped = {text = "(none)"},
                keyname_DIK_SPACE = {text = "Space"},
                keyname_DIK_E = {text = "E"},
            },
        })lua"),
                  "");
    }

    // Returns a copy, so a result stays valid when the next call produces another text.
    std::string text(const char* name) { return manager->getString(name); }
};

TEST_F(OptionValues, TextsOfTheValues)
{
    // The fixed normal difficulty reads as 2, which leads to the line options_difficulty_2.
    profile().fixedNormalDifficulty = 1;
    EXPECT_EQ(text("difficulty"), "Normal");
    EXPECT_EQ(text("volumeMusic"), "75%");
    EXPECT_EQ(text("subtitles"), "Off");
    profile().subtitles = 1;
    EXPECT_EQ(text("subtitles"), "On");
    EXPECT_EQ(text("rumble"), "On");
    EXPECT_EQ(text("resolution"), "800 x 600");
    EXPECT_EQ(text("mousesensitivity"), "Mouse 75");
    profile().costumeBrolk = 3;
    EXPECT_EQ(text("costumeBrolk"), "Knight");
    // A known option whose line is missing gives an empty text, unlike an option without any text,
    // which gives ERROR.
    profile().costumeBrolk = 4;
    EXPECT_EQ(text("costumeBrolk"), ""); // no such line
    EXPECT_EQ(text("shadows"), "ERROR");
    EXPECT_EQ(text("language"), "ERROR");
    EXPECT_EQ(text("nothing"), "ERROR");
    // The last answer is also left in the manager's message.
    EXPECT_EQ(manager->message.c_str(), std::string("ERROR"));
}

TEST_F(OptionValues, CostumeTitlesCountTheCostumesBought)
{
    // The costume everyone starts with is counted too: nothing bought is 1 of 5, and the four
    // purchases make 5 of 5.
    EXPECT_EQ(text("costumeBrolkTitle"), "Costume 1 of 5");
    for (const char* key : {"costumeBrolk_0", "costumeBrolk_1", "costumeBrolk_2", "costumeBrolk_3"})
        profile().purchase(key, 0);
    EXPECT_EQ(text("costumeBrolkTitle"), "Costume 5 of 5");
    EXPECT_EQ(text("costumeVeskTitle"), "Vesk 1/2");
    profile().purchase("costumeVesk_0", 0);
    EXPECT_EQ(text("costumeVeskTitle"), "Vesk 2/2");
}

TEST_F(OptionValues, KeyTextsNameTheActionsKeys)
{
    // The part after the prefix is an action's name. Its key is looked up, and the key's own name
    // then selects a keyname line, here the one for the space bar.
    EXPECT_EQ(text("keymap_MOVE_JUMP"), "Space");
    EXPECT_EQ(text("keymap2_MOVE_BLOCK"), "E");     // not "keymap_": the alternate key
    EXPECT_EQ(text("keymap2_MOVE_JUMP"), "(none)"); // no alternate key
    // An action with a key but no line for it gives an empty text, while an action that is unknown
    // or has no key gives the "(none)" line.
    EXPECT_EQ(text("keymap_MOVE_DOWN"), "");        // a key whose name has no line
    EXPECT_EQ(text("keymap_NO_ACTION"), "(none)");
    EXPECT_EQ(text("keymap"), "(none)"); // shorter than its prefix
}

TEST_F(OptionValues, ADataFormatAskingForTextIsShownAsItStands)
{
    // The value is a number, but %s and %n would treat their argument as a pointer, so a line with
    // such conversions must not be formatted.
    ASSERT_EQ(run("dialogueLines.sec_menus.options_volume.text = '%s and %n'"), "");
    EXPECT_EQ(text("volumeFX"), "%s and %n");
}

TEST_F(OptionValues, MouseStepsSetTheMouseScale)
{
    ASSERT_EQ(run("cMemCard_incDecValue('mousesensitivity', true)"), "");
    EXPECT_EQ(profile().mousesensitivity, 80u);
    // The results in these tests follow 310 - 3 * sensitivity: 80 gives 70, 0 gives 310 and 40
    // gives 190. A higher sensitivity means a smaller divisor.
    EXPECT_FLOAT_EQ(InputManager::instance()->mouseDragDivisor, 70.0f);
    ASSERT_EQ(run("cMemCard_setValue('mousesensitivity', 0)"), "");
    EXPECT_FLOAT_EQ(InputManager::instance()->mouseDragDivisor, 310.0f);
}

// A key captured in the options menu and a sensitivity stepped there are written to the options
// file and come back into the input manager when the file is loaded at the next start.
TEST_F(OptionValues, ARemappedKeyAndTheMouseSurviveTheOptionsFile)
{
    InputManager& input = *InputManager::instance();
    // The true asks for the first key of the action and not the alternate one. The two empty
    // LuaRefs mean that no script is to be called.
    input.waitForKeyPress("MOVE_JUMP", true, LuaRef(), LuaRef());
    // One byte for each key code; 0x80 marks a key that is held down.
    u8 keys[inputkit::kKeyCodeCount] = {};
    input.captureKey(keys); // nothing held: armed
    keys[inputkit::KEY_E] = 0x80;
    input.captureKey(keys);
    // Capturing takes three passes: nothing held, then the key down, then the key up again. Only
    // after this last one is the wait expected to be over.
    keys[inputkit::KEY_E] = 0;
    input.captureKey(keys);
    ASSERT_FALSE(input.captureWaiting);
    ASSERT_EQ(text("keymap_MOVE_JUMP"), "E");
    ASSERT_EQ(text("keymap2_MOVE_BLOCK"), "(none)"); // E left the block's alternate key
    ASSERT_EQ(run("cMemCard_setValue('mousesensitivity', 40)"), "");
    manager->optionsDirty = 1;
    manager->process(MEMCARD_SAVE);
    ASSERT_EQ(manager->optionsSaveResult, 1);

    // The next start: default keys and scale until the options file is read.
    input.resetKeyMapping();
    // Key table and scale are put back to their defaults, so the checks after the load can pass
    // only with what the options file held.
    input.setMouseSensitivity(75);
    MemcardManager fresh;
    fresh.displayModes = &displays;
    MemcardManager::install(&fresh);
    fresh.process(MEMCARD_LOAD);
    EXPECT_EQ(input.bindingKey(MOVE_JUMP), inputkit::KEY_E);
    // The loss of the alternate key has to be saved too. If only the new key were stored, E would
    // come back as the block's alternate from the default table and serve two actions.
    EXPECT_EQ(input.bindingAlternateKey(MOVE_BLOCK), 0);
    EXPECT_EQ(input.bindingKey(MOVE_BLOCK), inputkit::KEY_TAB) << "the rest keeps the saved table";
    EXPECT_EQ(fresh.getString("keymap_MOVE_JUMP"), std::string("E"));
    EXPECT_EQ(fresh.currentProfile->mousesensitivity, 40u);
    EXPECT_FLOAT_EQ(input.mouseDragDivisor, 190.0f);
    MemcardManager::install(manager.get());
}

TEST_F(OptionValues, TheScreenResolutionIsAppliedFromTheScript)
{
    // The script counts its calls, so the checks below can tell whether the layout was reset.
    ASSERT_EQ(
        run("layoutReset = 0 function dummy_function_will_reset_layout() layoutReset = layoutReset + 1 end"),
        "");
    // Setting the value records the choice; the second call applies it, which switches the
    // display, copies the choice to resolution and resets the layout once.
    ASSERT_EQ(run("cMemCard_setValue('resolution', 2) cMemCard_setScreenResolution()"), "");
    ASSERT_EQ(displays.switches.size(), 1u);
    EXPECT_EQ(displays.switches[0], std::make_pair(1024u, 768u));
    EXPECT_EQ(profile().resolution, 2u);
    EXPECT_EQ(eval("layoutReset"), "1");

    // The choice of 0 is dropped again and pendingResolution returns to the mode in use, 2.
    ASSERT_EQ(run("cMemCard_setValue('resolution', 0) cMemCard_resetScreenResolution()"), "");
    EXPECT_EQ(profile().pendingResolution, 2u);

    displays.modes.clear(); // no mode: nothing to switch to, but the choice is taken
    profile().pendingResolution = 0;
    manager->applyScreenResolution(false);
    // Still the one switch from before, and the layout counter stays at 1 too, although resolution
    // now takes the new choice.
    EXPECT_EQ(displays.switches.size(), 1u);
    EXPECT_EQ(profile().resolution, 0u);
    EXPECT_EQ(eval("layoutReset"), "1");
}

// Records the language calls of the application.
class LanguageApplication : public fw::Application {
public:
    // Notes the call and then passes it on, because the test needs the base class to change the
    // language for real. The other three overrides only take a note, so no font or language files
    // have to exist.
    void setLanguage(s32 id) override
    {
        calls.push_back("setLanguage " + std::to_string(id));
        fw::Application::setLanguage(id);
    }
    void releaseLanguageResources() override { calls.push_back("release"); }
    void loadLanguageResources(s32 flag) override { calls.push_back("load " + std::to_string(flag)); }
    void loadFont() override { calls.push_back("font"); }

    std::vector<std::string> calls;
};

TEST_F(OptionValues, SwitchingTheLanguageReloadsItsTextsAndTheProfile)
{
    LanguageApplication app;
    // The application is a local object, so the global pointer has to be cleared before the test
    // ends.
    g_app = &app;
    app.setLevelName("levels/docks");
    ResourceGroup* group = createResourceGroup(1 << 12, 4);
    app.addResourceGroup(2, group);
    // The record's name contains the language folder, and the change of language is expected to
    // replace it with one under ita.
    group->load("loc/eng/levels/docks.res", false, true);
    resbuild::ResourceFileWriter writer;
    resbuild::SurfaceDescription texel;
    // A single white texel is enough for each picture, since the test checks that they are found
    // and not how they look.
    texel.frames = {{resbuild::argbTexels({0xFFFFFFFF})}};
    writer.add(kMainBackdrop, makeResourceTag("surf"), resbuild::writeSurface(texel));
    writer.add("loc/eng/textures/loading_scroll.tif", makeResourceTag("surf"), resbuild::writeSurface(texel));
    writer.add("loc/eng/textures/quest_complete.tif", makeResourceTag("surf"), resbuild::writeSurface(texel));
    // Emptied first, so that a texture found here later can come only from the change of language.
    Hud::instance().textures[kHudQuestComplete] = nullptr;
    writeResourceFile(kFrontEndFile, writer);
    group->load(kFrontEndFile, false, true);
    // Drops whatever the preparation above recorded, leaving the calls made by the script.
    app.calls.clear();
    // Each of the four text functions adds its name to a list, which shows that all were called
    // and in which order.
    const std::string error = run(R"(texts = {}
        function endoflevel_stats_setText() texts[#texts + 1] = 'stats' end
        function levelList_setText() texts[#texts + 1] = 'list' end
        function parchments_setText() texts[#texts + 1] = 'parchments' end
        function puzzle_items_setText() texts[#texts + 1] = 'puzzle' end
        cMemCard_setLeavingLanguage(1))");
    // The application deletes the game flow it finds published; the fixture owns this one.
    g_gameFlow = nullptr;
    g_app = nullptr;
    // Checked only now because a failed ASSERT leaves the test at once, and the global pointers
    // must be cleared by then.
    ASSERT_EQ(error, "");

    // The profile stores the menu's index, 1, while the application uses its own language number,
    // 2; the two must not be mixed up.
    EXPECT_EQ(profile().language, 1u);
    EXPECT_EQ(app.language, 2); // the menus' second entry is Italian
    EXPECT_EQ(app.calls, (std::vector<std::string>{"setLanguage 2", "release", "load 1", "font"}));
    EXPECT_EQ(group->findRecord("loc/eng/levels/docks.res"), nullptr);
    EXPECT_NE(group->findRecord("loc/ita/levels/docks.res"), nullptr);
    EXPECT_EQ(eval("table.concat(texts, ' ')"), "stats list parchments puzzle");
    // next on an empty table gives nil, so the old language's lines are gone.
    EXPECT_EQ(eval("next(dialogueLines)"), "nil");
    EXPECT_EQ(pushedStates(), std::vector<std::string>{kMemcardLoadAutoState});
    // The pictures that depend on the language are found again.
    EXPECT_NE(backdropTexture(0), nullptr);
    EXPECT_NE(loadingScreen().titleScroll, nullptr);
    EXPECT_NE(Hud::instance().textures[kHudQuestComplete], nullptr) << "the HUD's quest-complete banner";
    // The HUD, the backdrops and the loading screen are shared and now refer to pictures from this
    // group. They are reset before the group is destroyed, so that no later test finds a pointer
    // to a freed texture.
    Hud::instance().textures[kHudQuestComplete] = nullptr;
    menuBackdrops() = MenuBackdrops();
    loadingScreen() = LoadingScreen();
    destroyResourceGroup(group);
}

} // namespace
