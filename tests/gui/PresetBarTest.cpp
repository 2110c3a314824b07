#include "GuiTestUtils.h"

#include "processor/StateIDs.h"

#include <gtest/gtest.h>

using namespace tavrin::test;
using tavrin::PresetManagerComponent;

namespace
{
struct MenuRow
{
    juce::String text;
    bool separator = false;
    bool enabled = true;
    bool ticked = false;
    bool submenu = false;
};

std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.text, item.isSeparator, item.isEnabled, item.isTicked, item.subMenu != nullptr });
    }
    return rows;
}

const juce::PopupMenu* submenuNamed (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == name)
            return it.getItem().subMenu.get();
    return nullptr;
}

struct PresetBarFixture : ::testing::Test
{
    TavrinQ7AudioProcessor processor;
    std::unique_ptr<TavrinQ7AudioProcessorEditor> editor = openEditor (processor);
    PresetManagerComponent& bar = editor->getView().getPresetBar();
    tavrin::PresetManager& manager = processor.getPresetManager();
};
} // namespace

TEST_F (PresetBarFixture, LayoutAtHeaderSize)
{
    EXPECT_EQ (bar.getExpandButton().getBounds(), juce::Rectangle<int> (1, 1, 37, 36));
    EXPECT_EQ (bar.getNameLabel().getBounds(), juce::Rectangle<int> (38, 1, 189, 36));
    EXPECT_EQ (bar.getPreviousButton().getBounds(), juce::Rectangle<int> (227, 1, 48, 36));
    EXPECT_EQ (bar.getNextButton().getBounds(), juce::Rectangle<int> (275, 1, 48, 36));

    // The menu opens from the expand arrow and the name, not from the step arrows.
    const auto nameArea = bar.getNameArea();
    EXPECT_TRUE (nameArea.contains (bar.getExpandButton().getBounds()));
    EXPECT_TRUE (nameArea.contains (bar.getNameLabel().getBounds()));
    EXPECT_FALSE (nameArea.intersects (bar.getPreviousButton().getBounds()));
    EXPECT_FALSE (nameArea.intersects (bar.getNextButton().getBounds()));
}

TEST_F (PresetBarFixture, ShowsTheCurrentPresetNameAndAccessibleTitles)
{
    EXPECT_EQ (bar.getNameLabel().getText(), "default_-16LUFS");
    EXPECT_EQ (bar.getTitle(), "Preset Manager Dropdown");
    EXPECT_EQ (bar.getPreviousButton().getTitle(), "Previous preset");
    EXPECT_EQ (bar.getNextButton().getTitle(), "Next preset");
    EXPECT_EQ (bar.getExpandButton().getTitle(), "Expand preset menu");
}

TEST_F (PresetBarFixture, MenuLayout)
{
    const auto menu = bar.createMenu();
    const auto rows = rowsOf (menu);
    const std::vector<std::pair<juce::String, bool>> expected {
        { "Default Presets", false }, { "User Presets", false }, { "", true }, { "Save preset", false },
        { "Load preset", false }, { "", true }, { "Reload current preset from disk", false },
        { "Open presets folder", false },
    };
    ASSERT_EQ (rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].text, expected[i].first) << i;
        EXPECT_EQ (rows[i].separator, expected[i].second) << i;
    }
    EXPECT_TRUE (rows[0].submenu);
    EXPECT_TRUE (rows[1].submenu);
}

TEST_F (PresetBarFixture, SavingMakesAUserPresetThatTheMenuTicks)
{
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Live.tprst");

    processor.getValueTreeState().getParameter ("Drive")->setValueNotifyingHost (0.2f);
    bar.savePresetTo (file);

    auto tree = processor.getValueTreeState().state;
    EXPECT_EQ (tree.getProperty (IDs::currentPreset).toString(), "Live");
    EXPECT_EQ (tree.getProperty (IDs::currentPresetDirectory).toString(), file.getFullPathName());
    EXPECT_FALSE ((bool) tree.getProperty (IDs::isDefaultPreset));
    EXPECT_EQ (tree.getProperty (IDs::version).toString(), "1.0.21");

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TAVRINQ9s_PRESET");
    auto* drive = xml->getChildByAttribute ("id", "Drive");
    ASSERT_NE (drive, nullptr);
    EXPECT_FLOAT_EQ ((float) drive->getDoubleAttribute ("value"), 7.0f);

    // Nothing is ticked under the factory presets once a user preset is current.
    const auto menu = bar.createMenu();
    for (const auto& row : rowsOf (*submenuNamed (menu, "Default Presets")))
        EXPECT_FALSE (row.ticked) << row.text;

    folder.deleteRecursively();
}

TEST_F (PresetBarFixture, CancelledSaveChangesNothing)
{
    const auto before = processor.getValueTreeState().state.createCopy();
    bar.savePresetTo (juce::File());
    EXPECT_TRUE (processor.getValueTreeState().state.isEquivalentTo (before));
}
