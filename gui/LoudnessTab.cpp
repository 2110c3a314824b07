/*
 * Binds the loudness page to its processor; nothing else is set up here.
 */
#include "LoudnessTab.h"

LoudnessTab::LoudnessTab (TavrinQ7AudioProcessor& p) : processor (p)
{
    juce::ignoreUnused (processor);
}
