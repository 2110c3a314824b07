/*
 * Checks the parameter layer from the host's side down to the model. It covers the sixteen host
 * parameters in table order, how defaults and changed values reach the model's atomic inputs, the
 * decibel conversion, the codec snapshot and the internal tree properties. Values reach the model
 * only when a block is processed, and only changed ones are rewritten unless a full update is
 * pending. That is why several tests process a cleared block before reading the model.
 */
#include "ProcessorTestUtils.h"
#include "processor/ExternalParameters.h"
#include "processor/StateIDs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavrin;
using namespace tavrin::test;

TEST (Parameters, HostSeesSixteenParametersNamedByIdInTableOrder)
{
    TavrinQ7AudioProcessor p;
    // The processor's own getParameters() returns its snapshot; the host sees the base class list.
    const auto& params = static_cast<juce::AudioProcessor&> (p).getParameters();
    ASSERT_EQ (params.size(), 16);
    for (int i = 0; i < 16; ++i)
    {
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), tavParamIDs[(size_t) i]);
        EXPECT_EQ (params[i]->getName (100), tavParamIDs[(size_t) i]);
        // Version hints run from 1 to 16, so each parameter's hint is its table index plus one.
        EXPECT_EQ (params[i]->getVersionHint(), i + 1);
        const bool isSwitch = tavParamType[(size_t) i] == switchParam;
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (params[i]) != nullptr, isSwitch) << i;
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        // getDefaultValue is normalised, so converting it back must give the plain default listed
        // in the table.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), tavParamDefaults[(size_t) i]) << i;
    }
}

TEST (Parameters, DefaultsReachTheModel)
{
    TavrinQ7AudioProcessor p;
    const auto& P = p.getTavrinProcessor().getModel().P;
    // The comparison is exact: the expected gain is a float exp10f result widened to double, e.g.
    // -16 dB gives 10^-0.8 ≈ 0.158.
    EXPECT_EQ (P.targetLoudnessGain.load(), (double) exp10f (0.05f * -16.0f));
    EXPECT_EQ (P.driveGain.load(), (double) exp10f (0.05f * 25.0f));
    EXPECT_EQ (P.densityFactor.load(), (double) 0.55f);
    EXPECT_EQ (P.detailFactor.load(), (double) 0.33f);
    EXPECT_EQ (P.lowsGain.load(), 1.0);
    EXPECT_EQ (P.highsGain.load(), 1.0);
    EXPECT_EQ (P.gateThresholdGain.load(), (double) exp10f (0.05f * -55.0f));
    EXPECT_EQ (P.masterGain.load(), 1.0);
    EXPECT_EQ (P.ceilingGain.load(), (double) exp10f (0.05f * -1.0f));
    // The toleranced double pow cross-check ties the float formula to the true decibel value,
    // where -1 dB ≈ 0.891.
    EXPECT_NEAR (P.ceilingGain.load(), std::pow (10.0, -1.0 / 20.0), 1e-7);
    // The codec index is written by the audio thread; before the first block it keeps its shipped value.
    EXPECT_EQ (P.codecChoice.load(), 1.0);

    auto prepared = makePreparedProcessor();
    // Preparation alone already brings the model's codec index to 0.
    EXPECT_EQ (prepared->getTavrinProcessor().getModel().P.codecChoice.load(), 0.0);
}

TEST (Parameters, DbToGain)
{
    EXPECT_EQ (dbToGain (0.0f), 1.0f);
    // Levels at or below -100 dB give exactly zero, and NaN gives zero instead of spreading. -99.9
    // dB lies just above the cutoff and gives 10^-4.995 ≈ 1.0116e-5.
    EXPECT_EQ (dbToGain (-100.0f), 0.0f);
    EXPECT_EQ (dbToGain (-140.0f), 0.0f);
    EXPECT_EQ (dbToGain (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_NEAR (dbToGain (-99.9f), 1.0116e-5f, 1e-8f);
    EXPECT_NEAR (dbToGain (20.0f), 10.0f, 1e-5f);
}

TEST (Parameters, CodecSnapsToIntervalAndTruncatesInSnapshot)
{
    TavrinQ7AudioProcessor p;
    setParameter (p, "CODEC", 2.7f);
    // The parameter snaps to whole steps (2.7 becomes 3), while the snapshot stores an int; 1.2
    // snaps to 1.
    EXPECT_EQ (p.getParameters().codec, 3);
    setParameter (p, "CODEC", 1.2f);
    EXPECT_EQ (p.getParameters().codec, 1);
}

TEST (Parameters, ChangedDecibelParametersReachTheModelAtTheNextBlock)
{
    auto p = makePreparedProcessor (64);
    auto& P = p->getTavrinProcessor().getModel().P;
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;

    setParameter (*p, "Drive", 26.0f);
    setParameter (*p, "Master Out", -6.0f);
    setParameter (*p, "CODEC", 2.0f);
    block.clear();
    p->processBlock (block, midi);
    EXPECT_EQ (P.driveGain.load(), (double) exp10f (0.05f * 26.0f));
    EXPECT_EQ (P.masterGain.load(), (double) exp10f (0.05f * -6.0f));
    EXPECT_EQ (P.codecChoice.load(), 2.0);

    // An unchanged value is not rewritten...
    P.driveGain.store (123.0);
    block.clear();
    p->processBlock (block, midi);
    EXPECT_EQ (P.driveGain.load(), 123.0);

    // ...until a preset change asks for a full update.
    p->currentPresetChanged ("default_-16LUFS");
    EXPECT_TRUE (p->fullUpdatePending.load());
    block.clear();
    p->processBlock (block, midi);
    EXPECT_FALSE (p->fullUpdatePending.load());
    EXPECT_EQ (P.driveGain.load(), (double) exp10f (0.05f * 26.0f));
}

TEST (Parameters, InternalParamsAddOnlyWhatIsMissing)
{
    TavrinQ7AudioProcessor p;
    auto tree = p.getValueTreeState().state;
    EXPECT_EQ (tree.getProperty (IDs::version).toString(), "1.0.21");
    EXPECT_EQ (tree.getProperty (IDs::currentPreset).toString(), "default_-16LUFS");
    EXPECT_TRUE ((bool) tree.getProperty (IDs::levelsToggleB));
    EXPECT_FALSE ((bool) tree.getProperty (IDs::bypassToggle));

    tree.setProperty (IDs::levelsToggleB, false, nullptr);
    tree.setProperty (IDs::bypassToggle, true, nullptr);
    // initInternalParams leaves the edited levelsToggleB at false, and it copies bypassToggle into
    // the atomic bypassed flag.
    p.initInternalParams();
    EXPECT_FALSE ((bool) tree.getProperty (IDs::levelsToggleB));
    EXPECT_TRUE (p.bypassed.load());
}
