/*
 * Draws the wordmark drawable, when one was created, fitted and centred in the bounds; clicks pass
 * through to whatever lies beneath.
 */
#include "TavrinLogo.h"

#include "Artwork.h"

TavrinLogo::TavrinLogo() : wordmark (createWordmarkDrawable())
{
    setInterceptsMouseClicks (false, false);
}

TavrinLogo::~TavrinLogo() = default;

void TavrinLogo::paint (juce::Graphics& g)
{
    if (wordmark != nullptr)
        wordmark->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
