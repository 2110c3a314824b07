#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TavrinQ7AudioProcessor;

// One page of the editor's tabbed body; its controls and meters are not built yet.
class ProcessingTab : public juce::Component
{
public:
    explicit ProcessingTab (TavrinQ7AudioProcessor& processor);

private:
    TavrinQ7AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessingTab)
};
