/*
 * Exercises the tree of audio buses, where volume and pitch are sums of offsets. Contributions add
 * their offsets to the bus they are attached to and take them back when destroyed or moved, and
 * effective values add up a bus and its parents. The buses are shared between tests, so each test
 * has to leave them as it found them, through the contributions' destructors or by undoing its
 * changes.
 */
#include "audio/AudioBus.h"

#include "audio/ReverbState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(AudioBus, ContributionsAddUpAndLeaveWithTheirOwners)
{
    AudioBus* music = AudioBus::get(BUS_MUSIC);
    // Held by pointer so that one owner can be ended mid-test: -10 and -20 make -30, and -20
    // remains after the reset.
    auto first = std::make_unique<AudioBusContribution>();
    AudioBusContribution second;
    first->attach(music);
    second.attach(music);
    first->setVolume(-10.0f);
    second.setVolume(-20.0f);
    first->setPitch(0.5f);
    EXPECT_FLOAT_EQ(music->volume, -30.0f);
    EXPECT_FLOAT_EQ(music->pitch, 0.5f);
    first.reset();
    EXPECT_FLOAT_EQ(music->volume, -20.0f);
    EXPECT_FLOAT_EQ(music->pitch, 0.0f);
}

TEST(AudioBus, AVolumeIsClampedAndAnEqualValueChangesNothing)
{
    AudioBus* background = AudioBus::get(BUS_BACKGROUND);
    AudioBusContribution contribution;
    contribution.attach(background);
    contribution.setVolume(-5000.0f);
    EXPECT_FLOAT_EQ(contribution.volume, -1000.0f);
    EXPECT_FLOAT_EQ(background->volume, -1000.0f);
    background->volume += 1.0f; // a stray change shows whether the next set touched the bus
    contribution.setVolume(-1000.0f);
    EXPECT_FLOAT_EQ(background->volume, -999.0f);
    // Takes the stray change back, so the bus total matches its contributions again.
    background->volume -= 1.0f;
    // The value is held at 1000, and the bus moves by the difference: -1000 + 2000 is 1000.
    contribution.setVolume(2000.0f);
    EXPECT_FLOAT_EQ(background->volume, 1000.0f);
}

TEST(AudioBus, ReattachingMovesTheOffsets)
{
    AudioBus* effects = AudioBus::get(BUS_EFFECTS);
    AudioBus* dialog = AudioBus::get(BUS_DIALOG);
    AudioBusContribution stays, moves;
    stays.attach(effects);
    moves.attach(effects);
    stays.setVolume(-3.0f);
    moves.setVolume(-7.0f);
    moves.setPitch(-1.0f);
    // Attaching elsewhere takes both offsets off the old bus, from -10 back to -3, and puts them
    // on the new one.
    moves.attach(dialog);
    EXPECT_FLOAT_EQ(effects->volume, -3.0f);
    EXPECT_FLOAT_EQ(effects->pitch, 0.0f);
    EXPECT_FLOAT_EQ(dialog->volume, -7.0f);
    EXPECT_FLOAT_EQ(dialog->pitch, -1.0f);
}

TEST(AudioBus, EffectiveValuesSumTheParentChain)
{
    AudioBusLink link;
    link.master().setVolume(-3.0f);
    link.child(BUS_SPECIAL_EFFECTS).setVolume(-6.0f);
    link.master().setPitch(0.25f);
    link.child(BUS_SPECIAL_EFFECTS).setPitch(0.5f);
    EXPECT_FLOAT_EQ(AudioBus::effectiveVolume(AudioBus::get(BUS_SPECIAL_EFFECTS)), -9.0f);
    EXPECT_FLOAT_EQ(AudioBus::effectivePitch(AudioBus::get(BUS_SPECIAL_EFFECTS)), 0.75f);
    // The interface bus has no offset of its own here, so just the master's -3 is left.
    EXPECT_FLOAT_EQ(AudioBus::effectiveVolume(AudioBus::get(BUS_INTERFACE)), -3.0f);
    EXPECT_FLOAT_EQ(AudioBus::effectiveVolume(nullptr), 0.0f);
}

TEST(AudioBus, AnIndexOutsideTheTreeNamesTheEffectsBus)
{
    EXPECT_EQ(AudioBus::get(6), AudioBus::get(BUS_EFFECTS));
    EXPECT_EQ(AudioBus::get(15), AudioBus::get(BUS_EFFECTS));
    EXPECT_EQ(AudioBus::get(-1), AudioBus::get(BUS_EFFECTS));
    AudioBusLink link;
    EXPECT_EQ(&link.child(9), &link.child(BUS_EFFECTS));
    for (int i = 0; i < kAudioChildBuses; ++i)
        EXPECT_EQ(AudioBus::get(i)->parent, AudioBus::root());
}

TEST(AudioBus, PlayingCountsMoveWithTheBus)
{
    AudioBus* dialog = AudioBus::get(BUS_DIALOG);
    AudioBus* music = AudioBus::get(BUS_MUSIC);
    dialog->addPlaying(2);
    EXPECT_EQ(AudioBus::root()->playingCount, 2);
    // The playing count travels with the bus: music gains 2, while the root stays at 2 because
    // music lies below it. The old parent and count are restored by the end.
    AudioBus::setParent(dialog, music);
    EXPECT_EQ(music->playingCount, 2);
    EXPECT_EQ(AudioBus::root()->playingCount, 2);
    AudioBus::setParent(dialog, AudioBus::root());
    EXPECT_EQ(music->playingCount, 0);
    dialog->addPlaying(-2);
    EXPECT_EQ(AudioBus::root()->playingCount, 0);
}

TEST(AudioBus, TheReverbFlagMarksTheReverbStateChanged)
{
    ReverbState::instance().changed = 0;
    AudioBus::setReverbEnabled(AudioBus::get(BUS_DIALOG), false);
    EXPECT_EQ(AudioBus::get(BUS_DIALOG)->reverbEnabled, 0);
    EXPECT_EQ(ReverbState::instance().changed, 1);
    // Reverb is switched back on and the mark cleared again, since both are shared state that
    // later tests would see.
    AudioBus::setReverbEnabled(AudioBus::get(BUS_DIALOG), true);
    ReverbState::instance().changed = 0;
}

} // namespace
