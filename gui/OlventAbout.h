#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The about box's panel: emblem top left, version text top right, link to the product page below.
class OlventAbout : public juce::Component
{
public:
    static inline const juce::String productPageUrl { "https://olventaudio.com/products/tavrinq7s" };

    OlventAbout();

    // Shows the version text; taken from the main view when the about box opens.
    void setAboutText (const juce::String& text);
    const juce::String& getAboutText() const noexcept { return aboutText; }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getLabel() noexcept { return label; }
    juce::HyperlinkButton& getLink() noexcept { return link; }

private:
    std::unique_ptr<juce::Drawable> emblem;
    juce::Label label;
    juce::String aboutText;
    juce::HyperlinkButton link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlventAbout)
};
