/*
 * Lays out and drives the editor: a header holding the title menu, preset bar, emblem and bypass
 * button, three tabbed pages, and a version line at the foot. The selected tab and the bypass and
 * levels settings live in the processor's state tree. When that tree is replaced,
 * valueTreeRedirected runs loadNewState on the message thread to reread them. HeaderLayout is
 * computed in both paint and resized, so painted and placed header items line up. The about window
 * is owned here and shows a member panel carrying the version text.
 */
#include "GUI.h"

#include "AboutAlertWindow.h"
#include "Artwork.h"
#include "OlventColours.h"
#include "OlventFonts.h"
#include "../processor/PluginProcessor.h"
#include "../processor/StateIDs.h"

namespace
{
constexpr int kHeaderMargin = 17;
constexpr int kHeaderBandMax = 48;
constexpr int kFooterHeight = 18;
constexpr int kBodyTopGap = 18;
constexpr int kTitleWidthMax = 185;
constexpr int kBypassWidthMax = 95;
constexpr int kEmblemSpace = 79;
constexpr int kPresetBarWidthMax = 325;
constexpr int kEmblemRightInset = 115;
constexpr int kLoudnessPageHeight = 685;
constexpr int kAboutPanelWidth = 310;
constexpr int kAboutPanelHeight = 100;
constexpr float kTitlePoints = 22.0f;
constexpr float kVersionPoints = 18.0f;

// Header geometry of a view of width w and height h.
struct HeaderLayout
{
    // strip is the width between the two header margins; presetX is in view coordinates.
    int strip;
    int headerBand;
    int itemHeight;
    int titleWidth;
    int bypassWidth;
    int presetX;
    int presetWidth;

    // Items are fitted to the right of the title. At 1000 x 700: strip 966, band 48, item height
    // 38, title 185, bypass 95, and 607 remain after the 79-pixel emblem gap. The preset bar is
    // then 325 wide at x 484, leaving x 809 to 888 for the emblem, with the bypass button from
    // 888.
    HeaderLayout (int w, int h)
    {
        strip = juce::jmax (0, w - 2 * kHeaderMargin);
        // The band is at most 48; on a view shorter than the footer plus 48 it gets only what the
        // footer leaves.
        headerBand = juce::jmin (h - juce::jmin (h, kFooterHeight), kHeaderBandMax);
        itemHeight = juce::jmax (0, headerBand - 10);
        titleWidth = juce::jmin (strip, kTitleWidthMax);
        bypassWidth = juce::jmin (strip - titleWidth, kBypassWidthMax);
        int rest = strip - titleWidth - bypassWidth;
        rest -= juce::jmin (rest, kEmblemSpace);
        presetWidth = juce::jmin (rest, kPresetBarWidthMax);
        presetX = titleWidth + rest - presetWidth + kHeaderMargin;
    }
};
} // namespace

GUI::GUI (TavrinQ7AudioProcessor& p)
    : processor (p),
      presetBar (p.getPresetManager()),
      processingTab (p),
      loudnessTab (p),
      codecTab (p)
{
    // The loudness and codec pages are sized before being added as tabs.
    loudnessTab.setSize (viewWidth, kLoudnessPageHeight);
    codecTab.setSize (viewWidth, kLoudnessPageHeight);

    bypassButton.setTitle ("Bypass");
    bypassButton.setDescription ("Bypasses TavrinQ7 algorithm");
    bypassButton.onClick = [this] { bypassClicked(); };

    // Listening to the combo box lets the about item open the about window.
    titleMenu.setLookAndFeel (&lookAndFeel);
    titleMenu.getComboBox().addListener (this);

    aboutPanel.setSize (kAboutPanelWidth, kAboutPanelHeight);

    initTabs();

    emblem = createEmblemDrawable();

    // The button starts from the processor's live flag rather than the tree, and without
    // triggering its click handler.
    bypassButton.setToggleState (processor.bypassed.load(), juce::dontSendNotification);

    addAndMakeVisible (presetBar);
    addAndMakeVisible (bypassButton);
    addAndMakeVisible (titleMenu);

    updateVersionString();
    syncLevelsFeed();

    // Listening for tree redirection lets a state restore refresh the view.
    stateTree().addListener (this);

    setSize (viewWidth, viewHeight);
    processingTab.setVisible (true);
}

GUI::~GUI()
{
    // Listening stops first so no redirect reaches a half-destroyed view. Then the about window,
    // the tabs and the title menu let go of the look-and-feel members before those members are
    // destroyed.
    stateTree().removeListener (this);
    aboutWindow.reset();
    if (tabs != nullptr)
        tabs->setLookAndFeel (nullptr);
    tabs.reset();
    titleMenu.getComboBox().removeListener (this);
    titleMenu.setLookAndFeel (nullptr);
}

juce::ValueTree& GUI::stateTree() noexcept
{
    return processor.getValueTreeState().state;
}

void GUI::initTabs()
{
    tabs = std::make_unique<OlventTabs> (juce::TabbedButtonBar::TabsAtTop);
    // The false flag leaves each page owned by this view, not by the tab component.
    tabs->addTab ("PROCESSING", olventColours::blueGrey, &processingTab, false);
    tabs->addTab ("LOUDNESS", olventColours::blueGrey, &loudnessTab, false);
    tabs->addTab ("CODEC", olventColours::blueGrey, &codecTab, false);

    tabs->setOutline (0);
    tabs->setColour (juce::TabbedComponent::backgroundColourId, olventColours::lightBlack);
    tabs->setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    // On the bar, where its own drawing looks the colour up; its tab buttons inherit it from there.
    tabs->getTabbedButtonBar().setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colours::transparentBlack);
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        tabs->setTabBackgroundColour (i, olventColours::softblack);
    tabs->setTabBarDepth (tabBarDepth);

    tabs->setLookAndFeel (&tabsLookAndFeel);

    // selectedTabValue is bound to the tree's selectedTab property; a missing property reads as 0,
    // the first tab.
    selectedTabValue.referTo (stateTree().getPropertyAsValue (IDs::selectedTab, nullptr));
    tabs->setCurrentTabIndex ((int) selectedTabValue.getValue(), false);
    syncSelectedTabWithState();

    // Tab clicks write the index back into the tree, so it is kept with the plugin state.
    tabs->onTabChanged = [this] {
        if (tabs != nullptr)
            selectedTabValue = tabs->getCurrentTabIndex();
    };

    // Three titles for the three tabs added above; accessible titles and keyboard focus let the
    // tabs be reached without a mouse.
    const char* const tabTitles[] = { "Processing Tab", "Loudness Tab", "Codec Tab" };
    auto& bar = tabs->getTabbedButtonBar();
    for (int i = 0; i < bar.getNumTabs(); ++i)
    {
        auto* button = bar.getTabButton (i);
        button->setTitle (tabTitles[i]);
        button->setWantsKeyboardFocus (true);
    }
    tabs->setWantsKeyboardFocus (true);
    addAndMakeVisible (*tabs);
}

void GUI::syncSelectedTabWithState()
{
    // Does nothing before initTabs has made the tabs.
    if (tabs == nullptr)
        return;

    // The Value is rebound because after a redirect the old binding still points at the replaced
    // tree.
    selectedTabValue.referTo (stateTree().getPropertyAsValue (IDs::selectedTab, nullptr));
    tabs->setCurrentTabIndex ((int) selectedTabValue.getValue(), false);
}

void GUI::loadNewState()
{
    syncSelectedTabWithState();
    processingTab.getLevels().loadButtonState();
    loudnessTab.getLevels().loadButtonState();
    // The feed is reset only after the level buttons have reloaded their own state.
    syncLevelsFeed();
    // A session restore replaces the tree before the processor copies "bypassToggle" into its flag,
    // so the new tree is read here; a missing property means engaged, as the processor will decide.
    bypassButton.setToggleState ((bool) stateTree().getProperty (IDs::bypassToggle, false),
                                 juce::dontSendNotification);
    repaint();
}

// Tells the processor whether the processing tab's meter is on; a missing property counts as off.
void GUI::syncLevelsFeed()
{
    // The processing tab's levels toggle mirrors "levelsToggleA"; its feed choice goes to the processor.
    processor.toggleLevelsMeter ((bool) stateTree().getProperty (IDs::levelsToggleA, false), tavrin::processingTab);
}

void GUI::updateVersionString()
{
    // JucePlugin_VersionString is the build's version macro; this text is also what the about
    // panel shows.
    versionText = juce::String ("Version ") + JucePlugin_VersionString + " Intel";
    repaint();
}

void GUI::bypassClicked()
{
    // The flag reaches the processor at once, the tree property keeps the choice with the saved
    // state, and the repaint adds or removes the bypass tint.
    const bool bypass = bypassButton.getToggleState();
    processor.bypassed.store (bypass);
    stateTree().setProperty (IDs::bypassToggle, bypass, nullptr);
    repaint();
}

void GUI::comboBoxChanged (juce::ComboBox* box)
{
    // The choice is read before the menu is rebuilt, and only the about item acts here.
    const int selectedId = box->getSelectedId();
    titleMenu.rebuildItems();

    if (selectedId == OlventTitleMenu::aboutItemId)
        openAboutWindow();
}

void GUI::valueTreeRedirected (juce::ValueTree&)
{
    // On the message thread the view updates at once.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        loadNewState();
        return;
    }

    // A host that restores its session on another thread: the view follows on the message thread.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<GUI> (this)] {
        if (safeThis != nullptr)
            safeThis->loadNewState();
    });
}

void GUI::openAboutWindow()
{
    // Replacing the pointer destroys any about window still open.
    aboutWindow.reset (new AboutAlertWindow ("TavrinQ7s by Olvent Audio", {}, juce::MessageBoxIconType::NoIcon, this));
    auto* window = aboutWindow.get();

    aboutPanel.setAboutText (versionText);
    window->setLookAndFeel (&tabsLookAndFeel);
    // The panel is a member of this view, and the window shows it without owning it.
    window->addCustomComponent (&aboutPanel);
    // Ok and Escape both return 0.
    window->addButton ("Ok", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<GUI> safeThis (this);
    juce::Component::SafePointer<juce::Component> safeWindow (window);
    // The last argument leaves deletion to aboutWindow, so on close the window is only hidden; it
    // lives until it is replaced or the view goes.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, safeWindow] (int result) {
                                 // Only the window this view still holds; an older one may report late.
                                 if (safeThis == nullptr || safeWindow == nullptr
                                     || safeThis->aboutWindow.get() != safeWindow.getComponent())
                                     return;
                                 safeThis->aboutWindow->exitModalState (result);
                                 safeThis->aboutWindow->setVisible (false);
                             }),
                             false);
}

void GUI::paint (juce::Graphics& g)
{
    const HeaderLayout header (getWidth(), getHeight());

    g.fillAll (olventColours::darkGrey);

    // The emblem is scaled to at most the width of "Q7s" in the title font.
    const float qWidth = robotoFont (kTitlePoints).getStringWidthFloat ("Q7s");

    const auto versionFont = robotoFont (kVersionPoints);
    g.setFont (versionFont);
    g.setColour (olventColours::brightGrey);
    // The version line sits in a 30-pixel band at the bottom left, as wide as its text.
    g.drawText (versionText,
                juce::Rectangle<float> (30.0f, (float) (getHeight() - 30),
                                        versionFont.getStringWidthFloat (versionText), 30.0f),
                juce::Justification::centredLeft, true);

    if (emblem != nullptr)
    {
        // The emblem's right edge sits 115 pixels in from the strip's right end: with strip 966 it
        // ends at x 868. A narrow strip can limit its width further.
        const int l = header.strip - juce::jmin (header.strip, kEmblemRightInset);
        const float k = juce::jmin (qWidth, (float) l);
        emblem->drawWithin (g, { (float) l - k + (float) kHeaderMargin, 7.0f, k, (float) header.itemHeight },
                            juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
}

void GUI::paintOverChildren (juce::Graphics& g)
{
    // Only a bypassed view gets the tint.
    if (! bypassButton.getToggleState())
        return;

    g.setColour (olventColours::transBlueGrey);
    // Fixed coordinates: y 66 is the tabs' top when the header band is at its 48 maximum, so on a
    // 1000-wide view the tint covers the top 38 pixels of the tab area.
    g.fillRect (5, 66, 990, 38);
}

void GUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const HeaderLayout header (w, h);

    titleMenu.setBounds (kHeaderMargin, 5, header.titleWidth, header.itemHeight);
    bypassButton.setBounds (header.strip - header.bypassWidth + kHeaderMargin, 7, header.bypassWidth, header.itemHeight);
    presetBar.setBounds (header.presetX, 7, header.presetWidth, header.itemHeight);

    // At 1000 x 700 the tabs sit at y 66 with height 682 - 48 - 36 = 598.
    if (tabs != nullptr)
        tabs->setBounds (5, header.headerBand + kBodyTopGap, juce::jmax (0, w - 10),
                         juce::jmax (0, (h - juce::jmin (h, kFooterHeight)) - header.headerBand - 36));
}
