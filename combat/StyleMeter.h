// The style meter: rates how varied the player's fighting is. Every hit a fighter other than the
// player takes adds the "style" points of the attack that landed, less for an attack repeated within
// ten seconds outside a new chain; the score (0..99) gives a rank of 0..9 that a HUD badge shows for
// a while after each hit. Damage to the player while the score is above 50 loses the style: the
// score drops to 0 and the loss badge shows for three seconds.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

namespace gfx {
struct TextureRecord;
}
struct CombatAttackData;
struct HitRecord;
struct SoundDefinition;
class SoundVoice;

// The settings of the script table "style_config", with the resolved badges, lines and texts.
struct StyleMeterConfig {
    static constexpr int kRanks = 10;

    f32 badgePos[2] = {0.7f, 0.8f}; // normalised screen position of the badge
    f32 halfDims[2] = {0.15f, 0.1f};
    f32 halfDimsChange[2] = {0.005f, 0.005f};
    f32 textScale = 0.7f;
    f32 textSizeChange = 0.2f;
    f32 sinFrequency = 2.5f;
    f32 styleTime = 8.0f; // seconds the badge shows after a hit

    gfx::TextureRecord* badges[kRanks] = {};   // rank 0's is the loss badge; null when missing
    const SoundDefinition* lines[kRanks] = {}; // spoken lines; null when missing
    std::string gradeTexts[kRanks];
    std::string lossText = "Tragic!";

    StyleMeterConfig();
};

class StyleMeter {
public:
    struct RecentHit {
        const CombatAttackData* attack = nullptr; // not owned; null for a hit without attack data
        f32 age = 0.0f;                           // seconds
    };

    static constexpr int kMaxRecentHits = 10;
    static constexpr f32 kRecentHitLifetime = 10.0f;
    static constexpr f32 kLossDisplayTime = 3.0f;
    static constexpr f32 kLossScore = 50.0f; // a score above this is lost when the player is hurt
    static constexpr f32 kMaxScore = 99.0f;

    // Made on first use, destroyed at exit.
    static StyleMeter& instance();

    StyleMeter() = default;
    virtual ~StyleMeter();
    StyleMeter(const StyleMeter&) = delete;
    StyleMeter& operator=(const StyleMeter&) = delete;

    // Once a frame while the game is not paused.
    virtual void tick(f32 dt);

    // Reads "style_config" (a missing key keeps its default) and resolves the badges, the spoken
    // lines and the grade texts.
    void loadConfig();
    // At a level's start: score, ranks, timers, recent hits and the level's best style all 0.
    void reset();
    // A fighter other than the player was hit, whoever the attacker; ignored while lost.
    void addHit(const HitRecord& hit);
    // The player lost hit points: above 50 points (and with player control) the style is lost.
    void onPlayerDamaged();
    // The badge, through the 2D sprite batcher; nothing while hidden.
    void draw() const;

    f32 getScore() const { return score; }
    s32 getRank() const { return rank; }
    s32 getBestRank() const { return bestRank; }
    f32 getDisplayTime() const { return displayTime; }
    f32 getPulseTime() const { return pulseTime; }
    bool isLost() const { return lost; }
    const char* getGradeText() const { return gradeText; }
    const std::vector<RecentHit>& getRecentHits() const { return recentHits; }
    const StyleMeterConfig& getConfig() const { return config; }
    StyleMeterConfig& editConfig() { return config; }
    const SoundVoice* getVoice() const { return voice; }

    // The best rank of the current level, for its end screen ("cStyleFromLastLevel").
    static s32 levelBestStyle();

private:
    void startRankLine();
    void releaseVoice();

    std::vector<RecentHit> recentHits; // oldest first
    f32 score = 0.0f;
    s32 rank = 0;
    s32 bestRank = 0;
    s32 lastChainValue = 0;
    f32 displayTime = 0.0f;
    f32 pulseTime = 0.0f;
    const char* gradeText = nullptr;
    bool lost = false;
    SoundVoice* voice = nullptr;
    StyleMeterConfig config;
};
