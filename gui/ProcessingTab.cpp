#include "ProcessingTab.h"

ProcessingTab::ProcessingTab (TavrinQ7AudioProcessor& p) : processor (p)
{
    juce::ignoreUnused (processor);
}
