#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One bar of the levels meter: a translucent peak bar, a solid RMS bar over it and a
// held-peak line coloured by how close it came to full scale.
class SingleChannelPaint : public juce::Component
{
public:
    static constexpr float minDb = -60.0f;
    static constexpr float maxDb = 10.0f;
    static constexpr float silentDb = minDb - 1.0f;

    // Stores the readings and raises the held line to the peak.
    void setLevels (float peakDb, float rmsDb);
    // Drops the held line to the bottom; the next peak above it lifts it again.
    void resetHold();

    float getPeak() const noexcept { return peak; }
    float getRms() const noexcept { return rms; }
    float getHold() const noexcept { return hold; }

    // Held-line colour for a held peak.
    static juce::Colour holdColour (float holdDb);

    void paint (juce::Graphics&) override;

private:
    float peak = silentDb;
    float rms = silentDb;
    float hold = silentDb;
};
