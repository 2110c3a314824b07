#include "CodecTab.h"

CodecTab::CodecTab (TavrinQ7AudioProcessor& p) : processor (p)
{
    juce::ignoreUnused (processor);
}
