/*
 * Shows the current preset name in a bar with expand, previous and next arrows, and builds the
 * preset menu each time it is opened. The name label follows the preset manager through its
 * listener callback. Menu items and file choosers act later, asynchronously, so each of their
 * callbacks checks that the component still exists. The mouse handlers also receive events from
 * the child components, which gives the expand arrow and the name label a shared hover and click
 * area.
 */
#include "PresetManagerComponent.h"

#include "../OlventColours.h"
#include "../OlventFonts.h"

namespace tavrin
{
namespace
{
constexpr float kNamePoints = 15.0f;
constexpr int kExpandWidthMax = 37;
const juce::Colour kHoverTint = olventColours::grey.withAlpha ((juce::uint8) 0x1a);
} // namespace

PresetManagerComponent::PresetManagerComponent (PresetManager& manager) : presetManager (manager)
{
    previousButton.onClick = [this] { stepPreset (false); };
    nextButton.onClick = [this] { stepPreset (true); };
    expandButton.onClick = [this] { showPopup(); };

    // The label starts from the manager's current value, and later changes arrive through
    // currentPresetChanged.
    nameLabel.setText (presetManager.currentPreset.toString(), juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setFont (robotoFont (kNamePoints));
    nameLabel.setColour (juce::Label::textColourId, olventColours::brightGrey);

    setTitle ("Preset Manager Dropdown");
    previousButton.setTitle ("Previous preset");
    nextButton.setTitle ("Next preset");
    expandButton.setTitle ("Expand preset menu");
    nameLabel.setTitle ("Current preset name label");
    for (auto* c : std::initializer_list<juce::Component*> { this, &nameLabel, &previousButton, &nextButton, &expandButton })
        c->setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (expandButton);

    // Listening with children included routes mouse events over the label and the arrows to the
    // handlers here.
    addMouseListener (this, true);
    presetManager.addListener (this);
}

PresetManagerComponent::~PresetManagerComponent()
{
    // The listener and mouse hook are removed here, paired with their registration in the
    // constructor.
    presetManager.removeListener (this);
    removeMouseListener (this);
    fileChooser.reset();
}

void PresetManagerComponent::currentPresetChanged (const juce::String& name)
{
    nameLabel.setText (name, juce::dontSendNotification);
}

//==============================================================================
juce::Rectangle<int> PresetManagerComponent::getNameArea() const
{
    const int a = lookAndFeel.inset;
    // Inside the inset, the first 70% of the width is the name area, matching the expand arrow
    // plus label laid out in resized.
    const int inner = juce::jmax (0, getWidth() - 2 * a);
    const int d = juce::jmin (inner, (int) (0.7 * inner));
    return { a, a, d, juce::jmax (0, getHeight() - 2 * a) };
}

void PresetManagerComponent::resized()
{
    const int a = lookAndFeel.inset;
    const int inner = juce::jmax (0, getWidth() - 2 * a);
    // With width 200 and inset 4: inner is 192 and d is 134. Expand takes 4 to 41 and the label 41
    // to 138. Previous and next take 28 px each, and 2 px stay free at the right.
    const int d = juce::jmin (inner, (int) (0.7 * inner));
    const int m = juce::jmin (d, kExpandWidthMax);
    const int h = juce::jmax (0, getHeight() - 2 * a);

    expandButton.setBounds (a, a, m, h);
    nameLabel.setBounds (a + m, a, d - m, h);

    const int q = (int) (0.15 * inner);
    // The arrows get 15% each, capped by whatever width remains after the name area.
    const int p = juce::jmin (inner - d, q);
    previousButton.setBounds (a + d, a, p, h);
    nextButton.setBounds (a + d + p, a, juce::jmin (inner - d - p, q), h);
}

void PresetManagerComponent::paint (juce::Graphics& g)
{
    const int a = lookAndFeel.inset;
    g.setColour (olventColours::lightBlack);
    g.fillRect (a, a, juce::jmax (0, getWidth() - 2 * a), juce::jmax (0, getHeight() - 2 * a));

    if (lookAndFeel.hover)
    {
        g.setColour (kHoverTint);
        // The hover tint sits 2 px inside the background.
        g.fillRect (juce::Rectangle<float> ((float) (a + 2), (float) (a + 2),
                                            (float) juce::jmax (0, getWidth() - 2 * a - 4),
                                            (float) juce::jmax (0, getHeight() - 2 * a - 4)));
    }
}

//==============================================================================
void PresetManagerComponent::setHover (bool shouldHover)
{
    lookAndFeel.hover = shouldHover;
    // The expand arrow turns white together with the bar, even when the mouse is over the label.
    expandButton.hover = shouldHover;
    expandButton.repaint();
    repaint();
}

void PresetManagerComponent::mouseEnter (const juce::MouseEvent& e)
{
    // Child events are converted to this component's coordinates before the test.
    setHover (getNameArea().contains (e.getEventRelativeTo (this).getPosition()));
}

void PresetManagerComponent::mouseExit (const juce::MouseEvent&)
{
    setHover (false);
}

void PresetManagerComponent::mouseDown (const juce::MouseEvent& e)
{
    // A press on the expand arrow arrives here and also triggers the arrow's onClick, which is why
    // showPopup guards against opening twice.
    if (getNameArea().contains (e.getEventRelativeTo (this).getPosition()))
        showPopup();
}

//==============================================================================
void PresetManagerComponent::stepPreset (bool forward)
{
    const bool isDefault = (bool) presetManager.isDefaultPreset.getValue();
    const auto list = isDefault ? presetManager.getDefaultPresets() : presetManager.getUserPresets();
    if (list.isEmpty())
        return;

    const int count = list.size();
    // indexOf gives -1 when the current name is not in the list, so forward loads the first preset
    // and backward loads the last. Both directions wrap: with 3 presets, forward from index 2 goes
    // to 0.
    const int k = list.indexOf (presetManager.currentPreset.toString());
    juce::String name;
    if (forward)
        name = k < count - 1 ? list[k + 1] : list[0];
    else
        name = k >= 1 ? list[k - 1] : list[count - 1];

    if (isDefault)
        presetManager.loadDefaultPreset (name);
    else
        presetManager.loadPreset (name);
}

//==============================================================================
juce::PopupMenu PresetManagerComponent::getDefaultPresetsMenu()
{
    const bool isDefault = (bool) presetManager.isDefaultPreset.getValue();
    const auto current = presetManager.currentPreset.toString();
    juce::Component::SafePointer<PresetManagerComponent> safeThis (this);

    juce::PopupMenu menu;
    for (const auto& name : presetManager.getDefaultPresets())
        menu.addItem (name, true, isDefault && name == current, [safeThis, name] {
            if (safeThis != nullptr)
                safeThis->presetManager.loadDefaultPreset (name);
        });
    return menu;
}

juce::PopupMenu PresetManagerComponent::getUserPresetsMenu()
{
    const bool isDefault = (bool) presetManager.isDefaultPreset.getValue();
    const auto current = presetManager.currentPreset.toString();
    juce::Component::SafePointer<PresetManagerComponent> safeThis (this);

    juce::PopupMenu menu;
    for (const auto& name : presetManager.getUserPresets())
        menu.addItem (name, true, ! isDefault && name == current, [safeThis, name] {
            if (safeThis != nullptr)
                safeThis->presetManager.loadPreset (name);
        });

    // An empty user list gets a disabled placeholder so the submenu is not empty.
    if (menu.getNumItems() == 0)
        menu.addItem ("No user presets", false, false, nullptr);
    return menu;
}

juce::PopupMenu PresetManagerComponent::createMenu()
{
    juce::Component::SafePointer<PresetManagerComponent> safeThis (this);
    // Wraps a member function so that a menu item calls it only while the bar still exists.
    auto whenAlive = [safeThis] (void (PresetManagerComponent::*action)()) {
        return [safeThis, action] {
            if (safeThis != nullptr)
                (safeThis.getComponent()->*action)();
        };
    };

    auto menu = menuTemplate;
    menu.addSubMenu ("Default Presets", getDefaultPresetsMenu());
    menu.addSubMenu ("User Presets", getUserPresetsMenu());
    menu.addSeparator();
    menu.addItem ("Save preset", whenAlive (&PresetManagerComponent::savePreset));
    menu.addItem ("Load preset", whenAlive (&PresetManagerComponent::loadPreset));
    menu.addSeparator();
    menu.addItem ("Reload current preset from disk", whenAlive (&PresetManagerComponent::reloadCurrentPreset));
    menu.addItem ("Open presets folder", [] {
        const auto folder = PresetManager::getDefaultDirectory();
        // The folder is only opened when it exists, and starting it as a process hands it to the
        // system to open.
        if (folder.isDirectory())
            folder.startAsProcess();
    });
    return menu;
}

void PresetManagerComponent::showPopup()
{
    // A press on the expand arrow reaches both the bar and the arrow: one menu is enough.
    if (menuOpen)
        return;

    // The flag is set before the asynchronous show and is cleared only by the finished callback.
    menuOpen = true;
    auto menu = createMenu();
    menu.setLookAndFeel (&lookAndFeel);
    // forComponent passes a null bar to the callback if the component is gone by the time the menu
    // closes.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        juce::ModalCallbackFunction::forComponent (popupMenuFinishedCallback, this));
}

void PresetManagerComponent::popupMenuFinishedCallback (int, PresetManagerComponent* bar)
{
    // The result is ignored because every item carries its own action. Closing any still-open
    // menus ends submenus along with the main one.
    if (bar != nullptr && bar->menuOpen)
    {
        bar->menuOpen = false;
        juce::PopupMenu::dismissAllActiveMenus();
    }
}

//==============================================================================
void PresetManagerComponent::savePresetTo (const juce::File& file)
{
    // The manager announces no change for a save; the bar shows the new name at once.
    if (presetManager.savePresetToFile (file))
        nameLabel.setText (presetManager.currentPreset.toString(), juce::dontSendNotification);
}

void PresetManagerComponent::savePreset()
{
    const auto start = PresetManager::getDefaultDirectory().getChildFile (presetManager.currentPreset.toString());
    // The chooser is kept in a member so that it lives while its asynchronous dialog is open. A
    // later save or load replaces it.
    fileChooser = std::make_unique<juce::FileChooser> ("Enter Preset Name", start, "*" + PresetManager::extension);

    juce::Component::SafePointer<PresetManagerComponent> safeThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis] (const juce::FileChooser& chooser) {
                                  if (safeThis != nullptr)
                                      safeThis->savePresetTo (chooser.getResult());
                              });
}

void PresetManagerComponent::loadPreset()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Choose an existing TavrinQ7s preset", juce::File(),
                                                       "*" + PresetManager::extension);

    juce::Component::SafePointer<PresetManagerComponent> safeThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis] (const juce::FileChooser& chooser) {
                                  const auto result = chooser.getResult();
                                  // A cancelled dialog returns a file with an empty path, which is
                                  // skipped.
                                  if (safeThis != nullptr && result.getFullPathName().isNotEmpty())
                                      safeThis->presetManager.loadPresetFromFile (result);
                              });
}

void PresetManagerComponent::reloadCurrentPreset()
{
    // Default presets are reloaded by name, and user presets from their stored path, but only if
    // that path is absolute; otherwise nothing happens.
    if ((bool) presetManager.isDefaultPreset.getValue())
    {
        presetManager.loadDefaultPreset (presetManager.currentPreset.toString());
        return;
    }

    const auto path = presetManager.currentPresetDirectory.toString();
    if (juce::File::isAbsolutePath (path))
        presetManager.loadPresetFromFile (juce::File (path));
}
} // namespace tavrin
