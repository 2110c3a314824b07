/*
 * Builds the host parameter layout from the index tables and converts decibels to linear gain.
 */
#include "ExternalParameters.h"

#include <cmath>

namespace tavrin
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int i = 0; i < kNumExternalParams; ++i)
    {
        const auto idx = static_cast<size_t> (i);
        // The version hint is the index plus one, so index 0 carries hint 1. A kind other than the
        // two listed adds no parameter.
        const juce::ParameterID id { tavParamIDs[idx], i + 1 };
        if (tavParamType[idx] == continuousParam)
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, tavParamIDs[idx], tavParamRanges[idx], tavParamDefaults[idx]));
        else if (tavParamType[idx] == switchParam)
            layout.add (std::make_unique<juce::AudioParameterBool> (id, tavParamIDs[idx], tavParamDefaults[idx] != 0.0f));
    }
    return layout;
}

float dbToGain (float decibels) noexcept
{
    // The negated test also sends NaN to 0; -100 itself gives 0, and -6 gives about 0.501.
    if (! (decibels > -100.0f))
        return 0.0f;
#if defined(__GLIBC__)
    // exp10f on glibc and pow elsewhere both compute 10^(v/20).
    return ::exp10f (0.05f * decibels);
#else
    return std::pow (10.0f, 0.05f * decibels);
#endif
}
} // namespace tavrin
