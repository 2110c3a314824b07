/*
 * Holds parallel tables indexed 0 to 15 giving each host parameter its ID, display label, range,
 * suffix, kind, default and accessibility text. createParameterLayout reads them by index, and an
 * index also fixes the parameter's version hint. Changing or inserting a parameter therefore means
 * editing every table at the same position.
 */
#pragma once

#include "CodecChoices.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The sixteen host-automatable parameters, by external index 0..15.
namespace tavrin
{
// Sizes every table. A std::array initialiser with fewer entries still compiles, filling the rest
// with empty strings or zeros, so each table must be extended together.
constexpr int kNumExternalParams = 16;

// There is no value 1; the layout builder tests only these two values.
enum ParamKind : int
{
    continuousParam = 0,
    switchParam = 2
};

// Each string serves as both the parameter's ID and its name in the layout, so renaming one
// changes the ID that the stored state is matched by.
inline const std::array<juce::String, kNumExternalParams> tavParamIDs {
    "Drive", "Freeze Gate Threshold", "Density", "Detail", "Lows", "Highs", "Tavrin Bass", "Gate to Zero",
    "LUFS Target", "LUFS Drive", "AES Loudness Mode", "60 second Window", "True Peak dBFS", "Master Out",
    "CODEC", "Mono Bass"
};

// Labels can differ from IDs: "LUFS Drive" shows as "SENSITIVITY", and indices 10 and 11 differ as
// well, so match by index rather than text.
inline const std::array<juce::String, kNumExternalParams> tavParamLabels {
    "DRIVE", "FREEZE", "DENSITY", "DETAIL", "LOWS", "HIGHS", "TAVRIN BASS", "GATE TO ZERO",
    "LUFS TARGET", "SENSITIVITY", "LUFS DUAL MONO MODE", "LUFS MUSIC MODE", "TRUE PEAK dBFS", "MASTER OUT",
    "CODEC", "MONO BASS"
};

// Fields are start, end, interval and skew. Interval 0 is continuous and skew 1 is linear;
// Density's interval of 25 allows only 0, 25, 50, 75 and 100. The switches' ranges are not used by
// the layout builder.
inline const std::array<juce::NormalisableRange<float>, kNumExternalParams> tavParamRanges {
    juce::NormalisableRange<float> { 0.0f, 35.0f, 0.5f, 1.0f },
    juce::NormalisableRange<float> { -60.0f, 0.0f, 1.0f, 1.0f },
    juce::NormalisableRange<float> { 0.0f, 100.0f, 25.0f, 1.0f },
    juce::NormalisableRange<float> { 0.0f, 100.0f, 1.0f, 1.0f },
    juce::NormalisableRange<float> { -6.0f, 6.0f, 0.1f, 1.0f },
    juce::NormalisableRange<float> { -6.0f, 6.0f, 0.1f, 1.0f },
    juce::NormalisableRange<float> { 0.0f, 1.0f, 0.0f, 1.0f },
    juce::NormalisableRange<float> { 0.0f, 1.0f, 0.0f, 1.0f },
    juce::NormalisableRange<float> { -25.0f, -10.0f, 0.1f, 1.0f },
    juce::NormalisableRange<float> { -5.0f, 5.0f, 0.1f, 1.0f },
    juce::NormalisableRange<float> { 0.0f, 1.0f, 0.0f, 1.0f },
    juce::NormalisableRange<float> { 0.0f, 1.0f, 0.0f, 1.0f },
    juce::NormalisableRange<float> { -3.0f, 0.0f, 0.1f, 1.0f },
    juce::NormalisableRange<float> { -20.0f, 0.0f, 0.1f, 1.0f },
    juce::NormalisableRange<float> { 0.0f, static_cast<float> (kCodecChoiceCount - 1), 1.0f, 1.0f },
    juce::NormalisableRange<float> { 0.0f, 1.0f, 0.0f, 1.0f },
};

// Index 9's suffix carries a leading space, unlike the dB and % suffixes.
inline const std::array<juce::String, kNumExternalParams> tavParamSuffix {
    "dB", "dB", "%", "%", "dB", "dB", "", "", "", " LU", "", "", "dB", "dB", "", ""
};

// Five switches (indices 6, 7, 10, 11, 15) and eleven continuous parameters.
inline const std::array<int, kNumExternalParams> tavParamType {
    continuousParam, continuousParam, continuousParam, continuousParam, continuousParam, continuousParam,
    switchParam, switchParam, continuousParam, continuousParam, switchParam, switchParam,
    continuousParam, continuousParam, continuousParam, switchParam
};

// Each default must lie in its range and on its interval. Among the switches only index 7, Gate to
// Zero, starts on.
inline const std::array<float, kNumExternalParams> tavParamDefaults {
    25.0f, -55.0f, 50.0f, 33.0f, 0.0f, 0.0f, 0.0f, 1.0f, -16.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f
};

// One sentence per index, in the same order as the IDs.
inline const std::array<juce::String, kNumExternalParams> tavAccessibilityDescriptions {
    "Sets audio processing compression depth.",
    "Sets the Freeze Gate threshold.",
    "Sets the amount of processing thickness applied to program audio.",
    "Sets how deep the Tavrin AI will dig to provide spectral consistency from source to source.",
    "Sets the overall amount of Low Frequency energy.",
    "Sets the overall amount of High Frequency energy.",
    "When engaged, Bass energy is treated by Tavrin AI to provide punch and percussion detail in low frequency content.",
    "Gating behavior can be set to freeze when below threshold, or to a Gate to Zero style behavior.",
    "Allows users to define the LUFS target for intended applications.",
    "If the user wishes to have the LUFS leveler work harder , or less, this control allows for the adjustment of this trade-off.",
    "Toggles between AES / ITU mode and Dual Mono mode",
    "Toggles between 60 Sec. Integration and 30 Seconds Integration.",
    "1770 LUFS control can be set to conform to the specs of the target services.",
    "Sets the output master level.",
    "Changes the CODEC used in Tavrin's processing.",
    "Processes low-end audio information in mono"
};

// Builds the parameter layout from the tables, in index order, with version hints 1..16.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// 10^(v/20) in single precision for v > -100, exactly 0 otherwise.
float dbToGain (float decibels) noexcept;
} // namespace tavrin
