#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The product wordmark, drawn centred in the component's bounds at its own proportions.
class TavrinLogo : public juce::Component
{
public:
    TavrinLogo();
    ~TavrinLogo() override;

    void paint (juce::Graphics&) override;

private:
    std::unique_ptr<juce::Drawable> wordmark;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavrinLogo)
};
