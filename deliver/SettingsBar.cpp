/*
 * Maps a DeliveryChoice onto combo boxes, two level sliders and a folder chooser, and back again.
 * setChoice fills the controls without notifications. Every user edit goes through changed, which
 * snaps the sliders to a listed standard's values, updates which controls are enabled and then
 * calls onChange. getChoice rebuilds the choice from the selected items: the standard, format and
 * bitrate from item ids set up in the constructor, and the preset from its text.
 */
#include "deliver/SettingsBar.h"

#include "delivery/Standards.h"
#include "gui/OlventColours.h"
#include "gui/OlventFonts.h"
#include "presets/PresetManager.h"

namespace tavrin::deliver
{
namespace
{
// Id of the custom target-and-ceiling item, kept apart from the standards, which take ids from 1
// to their count.
constexpr int kCustomStandard = 1000;
constexpr int kDefaultsPreset = 1;
constexpr int kLabelWidth = 64;

const char* const kFormatNames[] = { "WAV", "FLAC", "MP3", "M4A (AAC)", "Opus" };

// Sets a level control to step in tenths between low and high, edited through its text box or
// through buttons that cannot be dragged; the unit follows the number after a space.
void setUpLevel (juce::Slider& slider, double low, double high, const juce::String& unit)
{
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 72, 26);
    slider.setRange (low, high, 0.1);
    slider.setTextValueSuffix (" " + unit);
    slider.setIncDecButtonsMode (juce::Slider::incDecButtonsNotDraggable);
}

// Names of the preset files directly in the default preset folder, not in subfolders, in natural
// order so that "Mix 2" comes before "Mix 10".
juce::StringArray userPresetNames()
{
    juce::StringArray names;
    for (const auto& file : PresetManager::getDefaultDirectory().findChildFiles (juce::File::findFiles, false,
                                                                                 "*" + PresetManager::extension))
        names.add (file.getFileNameWithoutExtension());
    names.sortNatural();
    return names;
}
} // namespace

SettingsBar::SettingsBar()
{
    const auto& standards = render::deliveryStandards();
    // Standard i gets id i + 1 because ComboBox ids must be non-zero, and setChoice and getChoice
    // convert with the same offset. Each item shows its target and ceiling rounded to whole
    // numbers, as in "Title  (-14 LUFS, -1 dBTP)".
    for (size_t i = 0; i < standards.size(); ++i)
        standardBox.addItem (juce::String (standards[i].title) + "  (" + juce::String (standards[i].targetLufs, 0) + " LUFS, "
                                 + juce::String (standards[i].ceilingDbtp, 0) + " dBTP)",
                             (int) i + 1);
    standardBox.addItem ("Target and ceiling", kCustomStandard);
    setUpLevel (targetSlider, -50.0, -5.0, "LUFS");
    setUpLevel (ceilingSlider, -20.0, 0.0, "dBTP");
    fillPresets();
    // Format names are matched to outputFormats by position, and format i gets id i + 1.
    for (int i = 0; i < outputFormats().size(); ++i)
        formatBox.addItem (kFormatNames[i], i + 1);
    // A bitrate's id is its kbps value itself, so getChoice reads the bitrate straight from the
    // selected id and setChoice selects by it.
    for (const int kbps : bitrates())
        bitrateBox.addItem (juce::String (kbps) + " kbps", kbps);
    folderLabel.setFont (robotoFont (14.0f));
    folderLabel.setMinimumHorizontalScale (0.6f);

    for (auto* c : std::initializer_list<juce::Component*> { &standardBox, &targetSlider, &ceilingSlider, &presetBox,
                                                              &folderButton, &folderLabel, &formatBox, &bitrateBox })
        addAndMakeVisible (c);
    // Every box and slider reports user edits through changed; setChoice uses
    // dontSendNotification, so filling the controls never triggers it.
    for (auto* box : { &standardBox, &presetBox, &formatBox, &bitrateBox })
        box->onChange = [this] { changed(); };
    for (auto* slider : { &targetSlider, &ceilingSlider })
        slider->onValueChange = [this] { changed(); };
    folderButton.onClick = [this] { chooseFolder(); };
}

void SettingsBar::fillPresets()
{
    // Ids run on from 2 through the factory presets and then the user presets, and headings take
    // no id. Presets are found again by their text, not by their id.
    presetBox.addItem ("Processor defaults", kDefaultsPreset);
    presetBox.addSectionHeading ("Factory presets");
    int id = kDefaultsPreset + 1;
    for (const auto& [name, xml] : PresetManager::defaultPresets())
        presetBox.addItem (name, id++);
    const auto user = userPresetNames();
    if (! user.isEmpty())
        presetBox.addSectionHeading ("User presets");
    for (const auto& name : user)
        presetBox.addItem (name, id++);
}

void SettingsBar::setChoice (const DeliveryChoice& c)
{
    const auto* standard = render::findStandard (c.standard);
    const auto& standards = render::deliveryStandards();
    // The standard's position in the list, taken by pointer difference, plus one gives its id;
    // when findStandard gives null, the custom item is selected.
    standardBox.setSelectedId (standard != nullptr ? (int) (standard - standards.data()) + 1 : kCustomStandard,
                               juce::dontSendNotification);
    targetSlider.setValue (standard != nullptr ? standard->targetLufs : c.targetLufs, juce::dontSendNotification);
    ceilingSlider.setValue (standard != nullptr ? standard->ceilingDbtp : c.ceilingDbtp, juce::dontSendNotification);
    // Stays on the defaults unless an item's text equals the saved preset name; if several items
    // match, the last one wins because the loop does not stop at a match.
    presetBox.setSelectedId (kDefaultsPreset, juce::dontSendNotification);
    for (int i = 0; i < presetBox.getNumItems(); ++i)
        if (c.preset.isNotEmpty() && presetBox.getItemText (i) == c.preset)
            presetBox.setSelectedItemIndex (i, juce::dontSendNotification);
    formatBox.setSelectedId (outputFormats().indexOf (c.format) + 1, juce::dontSendNotification);
    bitrateBox.setSelectedId (c.bitrateKbps, juce::dontSendNotification);
    folder = c.outputFolder;
    folderLabel.setText (folder.getFullPathName(), juce::dontSendNotification);
    updateEnablement();
}

DeliveryChoice SettingsBar::getChoice() const
{
    DeliveryChoice c;
    const int standard = standardBox.getSelectedId();
    const auto& standards = render::deliveryStandards();
    if (standard >= 1 && standard <= (int) standards.size())
        c.standard = standards[(size_t) standard - 1].name;
    else
        c.standard = {};
    c.targetLufs = targetSlider.getValue();
    c.ceilingDbtp = ceilingSlider.getValue();
    // Processor defaults are stored as an empty preset name, which setChoice turns back into the
    // defaults item.
    c.preset = presetBox.getSelectedId() == kDefaultsPreset ? juce::String() : presetBox.getText();
    c.outputFolder = folder;
    c.format = outputFormats()[formatBox.getSelectedId() - 1];
    c.bitrateKbps = bitrateBox.getSelectedId();
    return c;
}

void SettingsBar::updateEnablement()
{
    const bool custom = standardBox.getSelectedId() == kCustomStandard;
    targetSlider.setEnabled (custom);
    ceilingSlider.setEnabled (custom);
    // The bitrate applies only to a lossy format, so lossiness is asked of the choice as it
    // stands.
    bitrateBox.setEnabled (getChoice().isLossy());
}

void SettingsBar::changed()
{
    // For a listed standard, the sliders follow its values silently, so they do not call back into
    // changed; for the custom item they keep what the user set.
    if (const auto* s = render::findStandard (getChoice().standard))
    {
        targetSlider.setValue (s->targetLufs, juce::dontSendNotification);
        ceilingSlider.setValue (s->ceilingDbtp, juce::dontSendNotification);
    }
    updateEnablement();
    if (onChange)
        onChange();
}

void SettingsBar::chooseFolder()
{
    // The chooser is held in a member so it outlives the asynchronous dialog; an empty result
    // means the user cancelled, and the folder stays as it was.
    chooser = std::make_unique<juce::FileChooser> ("Output folder", folder);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [this] (const juce::FileChooser& fc) {
                              if (fc.getResult() == juce::File())
                                  return;
                              folder = fc.getResult();
                              folderLabel.setText (folder.getFullPathName(), juce::dontSendNotification);
                              changed();
                          });
}

void SettingsBar::paint (juce::Graphics& g)
{
    g.fillAll (olventColours::lightBlack);
    g.setFont (robotoFont (14.0f));
    g.setColour (olventColours::grey);
    auto rows = getLocalBounds().reduced (10, 8);
    // The two row labels sit 36 pixels apart, matching the 30-pixel rows and 6-pixel gap of
    // resized.
    const auto labels = { std::pair { 0, "Standard" }, std::pair { 1, "Output" } };
    for (const auto& [row, text] : labels)
        g.drawText (text, rows.withHeight (30).translated (0, row * 36).withWidth (kLabelWidth), juce::Justification::centredLeft);
    // The Preset and Format labels fill 50 pixels of the 60-pixel gaps that resized leaves before
    // those boxes.
    g.drawText ("Preset", presetBox.getBounds().withX (presetBox.getX() - 56).withWidth (50), juce::Justification::centredRight);
    g.drawText ("Format", formatBox.getBounds().withX (formatBox.getX() - 56).withWidth (50), juce::Justification::centredRight);
}

void SettingsBar::resized()
{
    auto area = getLocalBounds().reduced (10, 8);
    auto top = area.removeFromTop (30).withTrimmedLeft (kLabelWidth);
    area.removeFromTop (6);
    auto bottom = area.removeFromTop (30).withTrimmedLeft (kLabelWidth);

    standardBox.setBounds (top.removeFromLeft (300));
    top.removeFromLeft (10);
    targetSlider.setBounds (top.removeFromLeft (150));
    top.removeFromLeft (6);
    ceilingSlider.setBounds (top.removeFromLeft (150));
    top.removeFromLeft (60);
    presetBox.setBounds (top.removeFromLeft (std::min (top.getWidth(), 280)));

    folderButton.setBounds (bottom.removeFromLeft (130));
    // The bottom row fills from both ends: the folder button on the left, bitrate and then format
    // on the right, and the path label takes what remains, inset by 6 pixels.
    bitrateBox.setBounds (bottom.removeFromRight (110));
    bottom.removeFromRight (6);
    formatBox.setBounds (bottom.removeFromRight (130));
    bottom.removeFromRight (60);
    folderLabel.setBounds (bottom.reduced (6, 0));
}
} // namespace tavrin::deliver
