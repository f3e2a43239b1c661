/*
 * Turns the stored next level path into a launch. A puppet-show path goes to the movie state;
 * another path reaches the level flow, which must be prepared for the right kind of level before
 * it is asked to launch. The menu launch builds on the single-player launch and then writes the
 * profile's progress and requests a save. The voice-line launch only starts a sound and leaves a
 * task behind, so the level change itself comes later. Questions about chapters and menu places go
 * to optional script globals, whose failure means an unknown level.
 */
#include "app/level/LevelLaunch.h"
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/GameTasks.h"
#include "app/GameValues.h"
#include "app/level/LevelFlow.h"
#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "app/states/LoadingState.h"
#include "app/states/MenuState.h"
#include "app/states/State_Movie.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "script/ScriptCall.h"
#include "script/ScriptNumbers.h"
#include "world/smash/SmashRecord.h"

#include <cstring>

namespace {

bool startsWith(const char* text, const char* prefix)
{
    // Only the prefix's length is compared, so a text shorter than the prefix differs at its
    // terminator and does not match.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A puppet-show path goes to the movie state; true when it did.
bool launchMovie(const char* path)
{
    if (!startsWith(path, kPuppetShowPrefix))
        return false;
    // The name is stored before the state change is requested, so the movie state can find it when
    // it starts.
    setMovieName(path);
    if (g_gameFlow)
        g_gameFlow->changeState("movie", 0.0f, false);
    // True even without a game flow: a movie path must not fall through to the level flow.
    return true;
}

void requestSave()
{
    // The profile is marked for writing before the save state goes on the stack.
    MemcardManager::instance().profileDirty = 1;
    pushGameState("memcard save auto");
}

struct VoiceLineRow {
    f32 below; // r below this picks the row
    const char* sound;
};
// Rows stand in rising order because the first match wins. The bound is exclusive: 0.25 skips the
// first row and takes the second. The last bound lies above the whole range of r, so 1.0 also
// finds a row.
const VoiceLineRow kVoiceLines[] = {
    {0.25f, "loc/eng/sounds/cha_menu_dialogue_4"},
    {0.5f, "loc/eng/sounds/pvk_menu_dialogue_7"},
    {0.75f, "loc/eng/sounds/brl_menu_dialogue_12"},
    {2.0f, "loc/eng/sounds/vsk_menu_dialogue_16"},
};
// The fourth of the five effects buses, silenced while the line plays.
constexpr AudioBusIndex kSilencedEffectsBus = kEffectsVolumeBuses[3];
constexpr u32 kLaunchVoiceGroup = BUS_INTERFACE;

} // namespace

void launchNextLevelMultiPlayer()
{
    const char* path = nextLevelPath();
    LevelFlow& flow = LevelFlow::instance();
    // The movie test comes first, so a movie path is followed even while a level is active;
    // another path is then dropped.
    if (launchMovie(path) || flow.active)
        return;
    flow.prepareLaunch(true);
    flow.launchSmashLevel(path);
}

void launchNextLevelSinglePlayer()
{
    const char* path = nextLevelPath();
    LevelFlow& flow = LevelFlow::instance();
    if (launchMovie(path) || flow.active)
        return;
    if (startsWith(path, kCastleAttackPrefix)) {
        // The match values are written before the launch, so the castle-smash level starts with
        // them in place.
        setupCastleAttackMatch(path);
        flow.prepareLaunch(true);
        flow.launchSmashLevel(path);
    } else {
        flow.prepareLaunch(false);
        flow.launchStoryLevel(path);
    }
}

void launchNextLevelFromMenu()
{
    launchNextLevelSinglePlayer();
    Profile& profile = currentProfile();
    // A profile that was never loaded gets its first save here and keeps its chapter and level
    // untouched.
    if (!profile.beenLoaded() && !profile.demoMode) {
        requestSave();
        return;
    }
    const ScriptArgument args[] = {scriptTextArgument(nextLevelPath()),
                                   scriptTextArgument(nextLevelVersion())};
    ScriptResult result;
    // A level the list does not know answers no table: nothing to record.
    if (!callOptionalGlobal("levelList_getData_FromLevelFile", args, 2, &result) || result.table.empty())
        return;
    const s32 chapter = s32(result.table.getFloat("chapterIndex", 0.0f));
    const s32 level = s32(result.table.getFloat("levelIndex", 0.0f));
    // A missing index reads as 0 and is turned away here, which also keeps negative numbers out of
    // the unsigned fields.
    if (chapter >= 1 && level >= 1) {
        profile.chapNext = u32(chapter);
        profile.lvlNext = u32(level);
        requestSave();
    }
}

// Works in two steps: the level's file name and version give chapter and level, and these give the
// menu index. A failure in either step answers -1.
s32 levelMenuIndex()
{
    if (!g_app)
        return -1;
    const char* version = gameValues().levelVersion.c_str();
    const ScriptArgument fileArgs[2] = {scriptTextArgument(g_app->getLevelName()),
                                        scriptTextArgument(version)};
    ScriptResult place;
    if (!callOptionalGlobal("levelList_getData_FromLevelFile", fileArgs, 2, &place) || place.table.empty())
        return -1;
    const ScriptArgument indexArgs[2] = {
        scriptNumberArgument(scriptInteger(place.table.getFloat("chapterIndex", 0))),
        scriptNumberArgument(scriptInteger(place.table.getFloat("levelIndex", 0)))};
    ScriptResult index;
    if (!callOptionalGlobal("levelList_getMenuIndex_FromIndices", indexArgs, 2, &index))
        return -1;
    return scriptInteger(index.number);
}

void setupCastleAttackMatch(const char* levelPath)
{
    const bool prison = std::strstr(levelPath, "prison") != nullptr;
    const Profile& profile = currentProfile();
    const s32 d = profile.fixedNormalDifficulty ? 2 : s32(profile.difficulty);
    smash::SmashRecord& setup = smash::smashRecord();
    setup.character[0] = 0;
    setup.castleType[0] = prison ? 1 : 0;
    setup.character[1] = 1;
    setup.castleType[1] = prison ? 1 : 0;
    setup.gameType = 2;
    // Each difficulty step takes 25 off the limit, with 2 as the middle. Outside the prison, 1
    // gives 105 + 25 = 130 and 3 gives 105 - 25 = 80; in the prison, 3 gives 160 - 25 = 135.
    setup.timeLimit = u32(f32((prison ? 160 : 105) - (d - 2) * 25));
    s32 count = prison ? 8 : 4;
    if (!profile.fixedNormalDifficulty) {
        if (profile.difficulty >= 3)
            count = prison ? 9 : 5;
        else if (profile.difficulty <= 1)
            count = prison ? 6 : 3;
    }
    setup.targetTowers = u32(count);
    setup.rounds = 1;
}

const char* launchVoiceLine(f32 r)
{
    for (const VoiceLineRow& row : kVoiceLines)
        if (r < row.below)
            return row.sound;
    return kVoiceLines[3].sound;
}

void launchWithVoiceLine()
{
    const char* line = launchVoiceLine(randomFloat(1.0f));
    const void* sound = ResourceManager::find(line, kSoundDefinitionTag);
    // The bus is turned down before the voice starts, so the line is not heard over it.
    SoundVoices::globalLink().child(kSilencedEffectsBus).setVolume(-100.0f);
    SoundVoice* voice = sound ? SoundVoices::startAt(nullptr, soundDefinition(sound), kLaunchVoiceGroup,
                                                     Vec3{0.0f, 0.0f, 0.0f}, 0.0f)
                              : nullptr;
    singlePlayerLaunching = true;
    // The task is created even when the sound was not found, then with a null voice. No pointer to
    // it is kept here.
    new DismissOwnerTask(voice);
}
