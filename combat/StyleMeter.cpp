/*
 * Turns hits into a score that repeats add less to, and the score into a rank with a badge, a text
 * and a spoken line. addHit and onPlayerDamaged change the score and display time at once; the
 * rank, grade text and rank line follow in the next tick, which also runs the timers down and ends
 * the loss state. draw only reads the result. When displayTime runs out, the score returns to 0,
 * so the hits that renew it keep a rank alive.
 */
#include "combat/StyleMeter.h"

#include "audio/AudioBus.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatHost.h"
#include "combat/CombatTables.h"
#include "combat/CombatTarget.h"
#include "core/DebugOption.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "render/Draw2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr u32 kInterfaceVoiceFlags = BUS_INTERFACE;
constexpr f32 kPulseTimeLimit = 1.5f;
constexpr f32 kLossShrinkTime = 1.5f;
constexpr f32 kMinFadeAlpha = 0.3f;
constexpr f32 kPulsePi = 3.14f;

const char* const kBuiltInGradeTexts[StyleMeterConfig::kRanks] = {
    "Fearsome!", "Flailing!", "Fortuitous!", "Famous!",  "Dashing!",
    "Doormat!",  "Crazy!",    "Beatific!",   "Amazing!", "HOLY COW YOU ARE THE BEST!"};

s32 bestStyleOfLevel = 0;

std::string languageText(const char* key, const char* fallback)
{
    bool found = false;
    const char* text = getTextByKey(key, &found);
    return found && text ? std::string(text) : std::string(fallback);
}

} // namespace

StyleMeterConfig::StyleMeterConfig()
{
    // Gives every rank a text even before loadConfig has run.
    for (int i = 0; i < kRanks; ++i)
        gradeTexts[i] = kBuiltInGradeTexts[i];
}

StyleMeter& StyleMeter::instance()
{
    static StyleMeter meter;
    return meter;
}

StyleMeter::~StyleMeter()
{
    releaseVoice();
}

s32 StyleMeter::levelBestStyle()
{
    return bestStyleOfLevel;
}

void StyleMeter::loadConfig()
{
    // Everything is gathered in a fresh copy first, so the live settings change in a single move
    // at the end.
    StyleMeterConfig fresh;
    const LuaRef table = combat::globalTable("style_config");
    if (combat::isTable(table)) {
        const StyleMeterConfig defaults;
        table.getVector2("badgePos", fresh.badgePos, defaults.badgePos);
        table.getVector2("halfDims", fresh.halfDims, defaults.halfDims);
        table.getVector2("halfDimsChange", fresh.halfDimsChange, defaults.halfDimsChange);
        fresh.textScale = table.getFloat("textScale", defaults.textScale);
        fresh.textSizeChange = table.getFloat("textSizeChange", defaults.textSizeChange);
        fresh.sinFrequency = table.getFloat("sinFrequency", defaults.sinFrequency);
        fresh.styleTime = table.getFloat("styleTime", defaults.styleTime);
    }

    const ResourceTag textureTag = makeResourceTag("surf");
    char name[96];
    // File and text numbers start at 1 while ranks start at 0: rank 0 takes number 1 and rank 9
    // takes number 10.
    for (int i = 0; i < StyleMeterConfig::kRanks; ++i) {
        std::snprintf(name, sizeof name, "loc/eng/textures/console_only_combo_%d.tif", i + 1);
        fresh.badges[i] = static_cast<gfx::TextureRecord*>(ResourceManager::find(name, textureTag));
        std::snprintf(name, sizeof name, "loc/eng/sounds/console_only_style%d", i + 1);
        fresh.lines[i] =
            static_cast<const SoundDefinition*>(ResourceManager::find(name, kSoundDefinitionTag));
        std::snprintf(name, sizeof name, "dialogueLines.sec_menus.stylestring%d", i + 1);
        fresh.gradeTexts[i] = languageText(name, kBuiltInGradeTexts[i]);
    }
    fresh.lossText = languageText("dialogueLines.sec_menus.style_loss", "Tragic!");

    config = std::move(fresh);
    // The grade text pointed into the old settings' texts.
    if (gradeText)
        gradeText = lost ? config.lossText.c_str() : config.gradeTexts[std::clamp(rank, 0, 9)].c_str();
}

void StyleMeter::reset()
{
    score = 0.0f;
    rank = 0;
    bestRank = 0;
    displayTime = 0.0f;
    pulseTime = 0.0f;
    recentHits.clear();
    bestStyleOfLevel = 0;
}

void StyleMeter::addHit(const HitRecord& hit)
{
    if (lost)
        return;
    const CombatAttackData* attack = hit.attack;

    bool newChain = false;
    if (hit.attacker) {
        const s32 chainValue = hit.attacker->chainHits;
        // A chain count above the one at the last hit marks a new chain, which frees a repeated
        // attack from its penalty. A hit without an attacker leaves the stored count alone.
        newChain = chainValue > lastChainValue;
        lastChainValue = chainValue;
    }

    const auto sameAttack = [attack](const RecentHit& recent) { return recent.attack == attack; };
    // Counted before this hit is stored, so the hit is not its own repeat.
    const s64 repeats = std::count_if(recentHits.begin(), recentHits.end(), sameAttack);
    // A repeat within the same chain earns points but does not renew the display time.
    if (repeats == 0 || newChain)
        displayTime = config.styleTime;

    // A hit without attack data counts, but is worth nothing.
    f32 points = attack ? attack->style : 0.0f;
    // Each remembered use multiplies the value by 0.4: an attack worth 10 that is already listed
    // twice adds 10 * 0.16 = 1.6.
    if (!newChain && repeats > 0)
        points *= std::pow(0.4f, static_cast<f32>(repeats));
    // A negative "style" in the data takes points away but never below 0.
    score = std::clamp(score + points, 0.0f, kMaxScore);

    // At ten entries the one with the greatest age makes room; among equal ages the earliest
    // stored goes.
    if (recentHits.size() >= static_cast<size_t>(kMaxRecentHits)) {
        auto oldest = recentHits.begin();
        for (auto it = recentHits.begin(); it != recentHits.end(); ++it)
            if (it->age > oldest->age)
                oldest = it;
        recentHits.erase(oldest);
    }
    recentHits.push_back({attack, 0.0f});
}

void StyleMeter::onPlayerDamaged()
{
    // Exactly 50 is not enough to lose the style.
    if (!combatHost::combatInputEnabled() || !(score > kLossScore))
        return;
    score = 0.0f;
    // The rank is left for the next tick, which sees it drop and then switches to the loss text.
    lost = true;
    recentHits.clear();
    displayTime = kLossDisplayTime;
}

void StyleMeter::tick(f32 dt)
{
    // Takes the rank worked out by the previous tick, so a new rank enters the best values one
    // tick after it is reached.
    if (rank > bestRank) {
        bestRank = rank;
        bestStyleOfLevel = rank;
    }

    // Without player control the display and pulse timers stand still, while the recent hits below
    // go on ageing.
    if (combatHost::combatInputEnabled()) {
        if (displayTime > 0.0f) {
            displayTime -= dt;
        } else {
            // The subtraction above may end below 0; this branch then sets exactly 0 on the next
            // tick, which the comparison that ends the loss state relies on.
            displayTime = 0.0f;
            score = 0.0f;
        }
        // The clamp also caps the start value: with styleTime 8 the pulse is set to 4, and the
        // next running tick cuts it to 1.5 seconds.
        if (pulseTime > 0.0f)
            pulseTime = std::clamp(pulseTime - dt, 0.0f, kPulseTimeLimit);
    }

    for (RecentHit& recent : recentHits)
        recent.age += dt;
    recentHits.erase(std::remove_if(recentHits.begin(), recentHits.end(),
                                    [](const RecentHit& recent) { return recent.age >= kRecentHitLifetime; }),
                     recentHits.end());

    // The fraction is cut off before dividing, so 57.9 gives rank 5 and the top score of 99 gives
    // rank 9.
    const s32 r = static_cast<s32>(score) / 10;
    if (r != rank && r <= 9) {
        const bool rankUp = r > rank;
        rank = r;
        // Only a rise starts a pulse and a line; a fall without a loss keeps the earlier text.
        if (rankUp) {
            gradeText = config.gradeTexts[rank].c_str();
            pulseTime = config.styleTime / 2.0f;
            startRankLine();
        } else if (lost) {
            gradeText = config.lossText.c_str();
        }
    }

    if (displayTime == 0.0f)
        lost = false;

    // A finished voice must be let go here, because startRankLine refuses to start another while
    // one is held.
    if (voice && !voice->isPlaying())
        releaseVoice();
}

void StyleMeter::startRankLine()
{
    if (voice)
        return;
    const DebugOption* option = findDebugOption("game/debug style system");
    if (option && option->value == 0)
        return;
    // The chance grows with the rank: rank 3 speaks about one time in three, rank 9 practically
    // always.
    if (!(randomRange(0.0f, 1.0f) < static_cast<f32>(rank) / 9.0f))
        return;
    const AudioBus* interfaceBus = AudioBus::get(BUS_INTERFACE);
    // Stays silent while the interface bus is already playing something.
    if (interfaceBus && interfaceBus->playingCount != 0)
        return;
    if (!std::strstr(combatHost::playerCharacterName(), "brolk_"))
        return;
    const SoundDefinition* line = config.lines[rank];
    if (!line)
        return;
    voice = SoundVoices::start(nullptr, line, kInterfaceVoiceFlags);
    if (!voice)
        return;
    if (voice->is3D())
        voice->setPosition({0.0f, 0.0f, 0.0f});
    voice->play(0.0f);
}

void StyleMeter::releaseVoice()
{
    if (!voice)
        return;
    voice->stop();
    voice->release();
    // Clearing the pointer makes a second call harmless and lets the next line start.
    voice = nullptr;
}

void StyleMeter::draw() const
{
    // Rank 0 shows nothing unless the style is lost, since its badge is the loss badge.
    if (!(displayTime > 0.0f) || !(rank > 0 || lost) || !combatHost::combatInputEnabled())
        return;
    gfx::TextureRecord* texture = config.badges[std::clamp(rank, 0, 9)];
    const f32 halfWidth = config.halfDims[0];
    const f32 halfHeight = 0.6f * config.halfDims[1];

    f32 dx = 0.0f;
    f32 dy = 0.0f;
    if (!lost && pulseTime > 0.0f) {
        // The phase comes from displayTime, which counts down, so the badge swings around its
        // normal size as time passes.
        const f32 s = std::sin(config.sinFrequency * displayTime * kPulsePi);
        dx = config.halfDimsChange[0] * s;
        dy = config.halfDimsChange[1] * s;
    } else if (lost && displayTime < kLossShrinkTime) {
        // Over the last 1.5 seconds the loss badge shrinks to nothing: at 0.75 seconds left f is
        // 0.5 and both half sizes are halved.
        const f32 f = (kLossShrinkTime - displayTime) / kLossShrinkTime;
        dx = -halfWidth * f;
        dy = -halfHeight * f;
    }

    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const f32 half = config.styleTime / 2.0f;
    // Fades over the second half of the display time: with styleTime 8, 2 seconds left give alpha
    // 0.5, and below 1.2 seconds it stays at 0.3.
    if (!lost && displayTime < half)
        colour[3] = half > 0.0f ? std::clamp(displayTime / half, kMinFadeAlpha, 1.0f) : 1.0f;

    const f32 size[2] = {halfWidth + dx, halfHeight + dy};
    const u32 flags = 0;
    drawSprite2D(flags, size, texture, config.badgePos[0], config.badgePos[1], colour);
}
