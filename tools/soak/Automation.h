#pragma once

#include <juce_core/juce_core.h>

class TavrinQ7AudioProcessor;

namespace tavrin::soak
{
// Moves the parameters as a restless host would, once per block: each continuous parameter
// jumps to a random value in its range with probability 1/2, "CODEC" switches with probability
// 1/20, the switches flip with probability 1/50, and the plug-in's bypass toggles about every
// 400 blocks, as the editor's button does.
class Automation
{
public:
    Automation (TavrinQ7AudioProcessor& processor, juce::int64 seed);

    void step();

    bool isBypassed() const noexcept { return bypassed; }

    // Bound on the output's peak implied by the ceiling and the master gain now in effect.
    float outputBound() const noexcept;

private:
    TavrinQ7AudioProcessor& processor;
    juce::Random random;
    bool bypassed = false;
};
} // namespace tavrin::soak
