/*
 * Exercises the preset manager against a temporary preset folder. It covers listing factory and
 * user presets, loading them by name, by file or by value tree, and what a load changes. The
 * fixture points the manager's default directory at a fresh folder before building the processor
 * and restores it afterwards, so the order in SetUp and TearDown matters. A load is checked
 * through parameter values, state tree properties, the manager's bound values, listener events and
 * the fullUpdatePending flag. The failure cases assert that nothing changes at all.
 */
#include "ProcessorTestUtils.h"
#include "processor/ExternalParameters.h"
#include "processor/StateIDs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace tavrin;
using namespace tavrin::test;

namespace
{
// Logs each listener callback as a string, prefixed by the tag, so the order across several
// listeners can be checked in one list.
struct Recorder : PresetManager::Listener
{
    explicit Recorder (juce::StringArray& log, juce::String tagToUse = {}) : events (log), tag (std::move (tagToUse)) {}
    void presetLoadingStarted() override { events.add (tag + "started"); }
    void presetLoadingFinished() override { events.add (tag + "finished"); }
    void currentPresetChanged (const juce::String& name) override { events.add (tag + "changed " + name); }

    // Holds a reference to the caller's array, so a recorder must not outlive it.
    juce::StringArray& events;
    juce::String tag;
};

// A user preset file with the given root tag, "currentPreset" and PARAM children.
juce::String presetText (const juce::String& params, const juce::String& root = "TAVRINQ9s_PRESET",
                         const juce::String& storedName = "Stored")
{
    // Values are spliced in unescaped, so ids and names must not contain quotes. The view
    // attributes (sizeRatio 2.0, levelsToggleB 1) differ from the tree's defaults, so tests can
    // see whether a load copies them.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " version=\"1.0.21\" currentPreset=\"" + storedName
           + "\" currentPresetDirectory=\"/nowhere/" + storedName + ".tprst\" isDefaultPreset=\"0\" sizeRatio=\"2.0\""
           + " selectedTab=\"0\" bypassToggle=\"0\" levelsToggleA=\"0\" levelsToggleB=\"1\">" + params + "</" + root + ">\n";
}

juce::String param (const juce::String& id, const juce::String& value)
{
    // Always writes a value attribute, so a PARAM child without one has to be written by hand.
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default directory is shared static state. It is saved here and restored in TearDown
        // so later tests do not see the temporary folder.
        savedFolder = PresetManager::getDefaultDirectory();
        root = makeTempFolder ("tavrin-presets");
        presetFolder = root.getChildFile ("Presets");
        elsewhere = root.getChildFile ("Elsewhere");
        PresetManager::setDefaultDirectory (presetFolder);
        // The processor is built after the directory change so its manager uses the temporary
        // folder. The test never creates the Presets folder itself, yet expects it to exist here.
        processor = std::make_unique<TavrinQ7AudioProcessor>();
        ASSERT_TRUE (presetFolder.isDirectory());
        ASSERT_TRUE (elsewhere.createDirectory());
    }

    void TearDown() override
    {
        // The processor is destroyed first, so its manager is gone before the directory is reset
        // and the folder deleted.
        processor.reset();
        PresetManager::setDefaultDirectory (savedFolder);
        root.deleteRecursively();
    }

    PresetManager& manager() { return processor->getPresetManager(); }
    juce::ValueTree tree() { return processor->getValueTreeState().state; }
    // Reads the plain, not normalised, value through the tree state's raw atomic.
    float value (const juce::String& id) { return processor->getValueTreeState().getRawParameterValue (id)->load(); }
    juce::String treeXml() { return processor->getValueTreeState().copyState().toXmlString(); }

    juce::File write (const juce::File& folder, const juce::String& fileName, const juce::String& text)
    {
        const auto f = folder.getChildFile (fileName);
        // A failed write is reported without stopping the test, and the file is still returned.
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    }

    juce::File savedFolder, root, presetFolder, elsewhere;
    std::unique_ptr<TavrinQ7AudioProcessor> processor;
};
} // namespace

TEST_F (PresetManagerTest, FactoryNamesSortedWithoutRegardToCase)
{
    // Sorting ignores case: "default_" sits between "CG_" and "Heavy_", whereas a byte-wise sort
    // would put it after every capitalised name.
    const juce::StringArray expected { "CG_Smooth_-10LUFS", "CG_Smooth_-16LUFS", "default_-16LUFS", "Heavy_-10LUFS",
                                       "Heavy_-16LUFS", "Hi_Energy_-10LUFS", "Hi_Energy_-16LUFS", "Light_-10LUFS",
                                       "Light_-16LUFS", "Low_-10LUFS", "Low_-16LUFS", "Medium_-10LUFS", "Medium_-16LUFS",
                                       "TalkShow_Hot_-10LUFS", "TalkShow_Hot_-16LUFS", "TalkShow_Natural_-10LUFS",
                                       "TalkShow_Natural_-16LUFS" };
    EXPECT_EQ (manager().getDefaultPresets(), expected);
}

TEST_F (PresetManagerTest, EmbeddedTextsCarryTheSharedAttributesAndSixteenParamsInOrder)
{
    const juce::StringArray order { "Tavrin Bass", "Density", "Detail", "Drive", "Freeze Gate Threshold", "Gate to Zero",
                                    "Highs", "Lows", "LUFS Drive", "AES Loudness Mode", "60 second Window",
                                    "LUFS Target", "Master Out", "True Peak dBFS", "CODEC", "Mono Bass" };
    // Seventeen embedded texts, one for each factory name listed in the previous test.
    ASSERT_EQ (PresetManager::defaultPresets().size(), 17u);
    for (const auto& [name, text] : PresetManager::defaultPresets())
    {
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << name;
        EXPECT_EQ (xml->getTagName(), "TAVRINQ9s_PRESET");
        // Each embedded text carries its own version attribute, which a load copies into the tree,
        // as the next test checks.
        EXPECT_EQ (xml->getStringAttribute ("version"), "0.5.39");
        EXPECT_EQ (xml->getStringAttribute ("currentPreset"), name);
        EXPECT_TRUE (xml->getStringAttribute ("currentPresetDirectory").endsWith ("/" + name + ".tprst"));
        EXPECT_EQ (xml->getStringAttribute ("isDefaultPreset"), "1");
        EXPECT_EQ (xml->getStringAttribute ("sizeRatio"), "1.0");
        EXPECT_EQ (xml->getStringAttribute ("bypassToggle"), "0");
        EXPECT_EQ (xml->getStringAttribute ("levelsToggleA"), "0");
        EXPECT_EQ (xml->getStringAttribute ("levelsToggleB"), "1");
        juce::StringArray ids;
        // Ids are collected in document order, so the comparison checks order as well as
        // membership.
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            ids.add (child->getStringAttribute ("id"));
        EXPECT_EQ (ids, order) << name;
    }
    // Value texts as stored.
    EXPECT_TRUE (PresetManager::defaultPresets().at ("Light_-10LUFS").contains (R"(<PARAM id="Highs" value="-1"/>)"));
    // Values are checked as the stored text, including a negative zero written as "-0.0".
    EXPECT_TRUE (PresetManager::defaultPresets().at ("default_-16LUFS").contains (R"(<PARAM id="LUFS Drive" value="-0.0"/>)"));
}

TEST_F (PresetManagerTest, EachFactoryPresetSetsItsRowAfterSnappingAndKeepsTheViewSettings)
{
    struct Row
    {
        const char* name;
        // Plain values expected after a load, in the column order of the rows below.
        float drive, freeze, density, detail, lows, highs, bass, gateToZero, target, lufsDrive, window60;
    };
    // Density as loaded: snapped to its step of 25.
    const Row rows[] = {
        { "CG_Smooth_-10LUFS", 22.5f, -53, 25, 50, 0, 0, 1, 0, -10, 0, 1 },
        { "CG_Smooth_-16LUFS", 22.5f, -53, 25, 50, 0, 0, 1, 0, -16, 0, 1 },
        { "default_-16LUFS", 25, -55, 50, 33, 0, 0, 0, 1, -16, 0, 0 },
        { "Heavy_-10LUFS", 25, -55, 75, 40, 2, 0.5f, 0, 1, -10, 0, 0 },
        { "Heavy_-16LUFS", 25, -55, 75, 40, 2, 0.5f, 0, 1, -16, 0, 0 },
        { "Hi_Energy_-10LUFS", 25, -55, 75, 76, 2, -0.5f, 1, 1, -10, 0, 1 },
        { "Hi_Energy_-16LUFS", 25, -55, 75, 76, 2, -0.5f, 1, 1, -16, 0, 1 },
        { "Light_-10LUFS", 21.5f, -60, 25, 8, 0, -1, 0, 1, -10, -1, 0 },
        { "Light_-16LUFS", 21.5f, -60, 25, 8, 0, -1, 0, 1, -16, -1, 0 },
        { "Low_-10LUFS", 25, -55, 25, 33, 0, 0, 0, 1, -10, -5, 0 },
        { "Low_-16LUFS", 25, -55, 25, 33, 0, 0, 0, 1, -16, -5, 0 },
        { "Medium_-10LUFS", 20, -55, 50, 10, 0.5f, -1, 0, 1, -10, 0, 0 },
        { "Medium_-16LUFS", 20, -55, 50, 10, 0.5f, -1, 0, 1, -16, 0, 0 },
        { "TalkShow_Hot_-10LUFS", 27, -53, 75, 38, 0.5f, 0, 0, 1, -10, 0, 0 },
        { "TalkShow_Hot_-16LUFS", 27, -53, 75, 38, 0.5f, 0, 0, 1, -16, 0, 0 },
        { "TalkShow_Natural_-10LUFS", 21, -53, 50, 51, 0, -1.5f, 0, 1, -10, 0, 1 },
        { "TalkShow_Natural_-16LUFS", 21, -53, 50, 51, 0, -1.5f, 0, 1, -16, 0, 1 },
    };
    ASSERT_EQ (std::size (rows), manager().getDefaultPresets().size());

    // View settings that no preset carries.
    tree().setProperty (IDs::sizeRatio, 1.5, nullptr);
    tree().setProperty (IDs::selectedTab, 1, nullptr);
    tree().setProperty (IDs::bypassToggle, true, nullptr);
    tree().setProperty (IDs::levelsToggleA, true, nullptr);
    tree().setProperty (IDs::levelsToggleB, false, nullptr);
    // Every factory preset carries all sixteen parameters, so each load must return these three to
    // their defaults of 0.
    setParameter (*processor, "Master Out", -7.0f);
    setParameter (*processor, "CODEC", 2.0f);
    setParameter (*processor, "Mono Bass", 1.0f);

    for (const auto& r : rows)
    {
        // Cleared before each load, so the final check proves this load set the flag.
        processor->fullUpdatePending.store (false);
        manager().loadDefaultPreset (r.name);
        SCOPED_TRACE (r.name);
        const std::pair<const char*, float> expected[] = {
            { "Drive", r.drive }, { "Freeze Gate Threshold", r.freeze }, { "Density", r.density }, { "Detail", r.detail },
            { "Lows", r.lows }, { "Highs", r.highs }, { "Tavrin Bass", r.bass }, { "Gate to Zero", r.gateToZero },
            { "LUFS Target", r.target }, { "LUFS Drive", r.lufsDrive }, { "AES Loudness Mode", 0 },
            { "60 second Window", r.window60 }, { "True Peak dBFS", -1 }, { "Master Out", 0 }, { "CODEC", 0 },
            { "Mono Bass", 0 },
        };
        for (const auto& [id, v] : expected)
            EXPECT_NEAR (value (id), v, 1e-5f) << id;

        EXPECT_EQ ((double) tree().getProperty (IDs::sizeRatio), 1.5);
        EXPECT_EQ ((int) tree().getProperty (IDs::selectedTab), 1);
        EXPECT_TRUE ((bool) tree().getProperty (IDs::bypassToggle));
        EXPECT_TRUE ((bool) tree().getProperty (IDs::levelsToggleA));
        EXPECT_FALSE ((bool) tree().getProperty (IDs::levelsToggleB));
        // The tree takes the preset text's own version instead of keeping the processor's.
        EXPECT_EQ (tree().getProperty (IDs::version).toString(), "0.5.39");
        EXPECT_EQ (tree().getProperty (IDs::currentPreset).toString(), r.name);
        EXPECT_EQ (processor->getProgramName (0), r.name);
        // The directory string is copied from the preset text as stored; it is not built from the
        // temporary folder.
        EXPECT_EQ (tree().getProperty (IDs::currentPresetDirectory).toString(),
                   juce::String ("/Users/Shared/OlventAudio/TavrinQ7s/Presets/") + r.name + ".tprst");
        EXPECT_TRUE ((bool) manager().isDefaultPreset.getValue());
        EXPECT_EQ (manager().currentPreset.toString(), r.name);
        // A factory load asks for a full model update at the next block.
        EXPECT_TRUE (processor->fullUpdatePending.load());
    }
}

TEST_F (PresetManagerTest, PresetLoadRewritesEveryModelInputAtTheNextBlock)
{
    auto prepared = makePreparedProcessor (64);
    auto& P = prepared->getTavrinProcessor().getModel().P;
    // Unchanged by the preset, so only the full update rewrites it.
    P.masterGain.store (123.0);
    P.gateThresholdGain.store (123.0);
    prepared->getPresetManager().loadDefaultPreset ("CG_Smooth_-10LUFS");

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    prepared->processBlock (block, midi);
    EXPECT_FALSE (prepared->fullUpdatePending.load());
    EXPECT_EQ (P.masterGain.load(), 1.0);
    // The preset's freeze threshold is -53 dB, so the model holds that gain instead of 123.
    EXPECT_EQ (P.gateThresholdGain.load(), (double) dbToGain (-53.0f));
    EXPECT_EQ (P.driveGain.load(), (double) dbToGain (22.5f));
    // A density of 25 maps to the factor 25/100 + 0.05 = 0.30, computed in float.
    EXPECT_EQ (P.densityFactor.load(), (double) (25.0f / 100.0f + 0.05f));
    EXPECT_EQ (P.targetLoudnessGain.load(), (double) dbToGain (-10.0f));
}

TEST_F (PresetManagerTest, UserPresetValuesSnapClampAndFallBackToDefaults)
{
    setParameter (*processor, "Detail", 61.0f);
    setParameter (*processor, "Lows", 3.0f);
    // The file puts Density off its grid, Drive above its range, Freeze off its step, Lows without
    // a value, and an unknown id "Volume" that must be ignored. Detail and Lows were first moved
    // off their defaults, so the results separate "reset to default" from "unchanged".
    write (presetFolder, "Snap.tprst",
           presetText (param ("Density", "41.0") + param ("Drive", "100") + param ("Freeze Gate Threshold", "-53.4")
                       + "<PARAM id=\"Lows\"/>" + param ("Volume", "3")));
    manager().loadPreset ("Snap");
    // 41 snaps to the nearest step of 25, giving 50; Drive's 100 clamps to 35; -53.4 rounds to
    // -53.
    EXPECT_EQ (value ("Density"), 50.0f);
    EXPECT_EQ (value ("Drive"), 35.0f);
    EXPECT_EQ (value ("Freeze Gate Threshold"), -53.0f);
    EXPECT_EQ (value ("Lows"), 0.0f);    // child without a value: default
    EXPECT_EQ (value ("Detail"), 61.0f); // no child: unchanged
    EXPECT_EQ (manager().currentPreset.toString(), "Snap");
}

TEST_F (PresetManagerTest, ListenersHearStartedFinishedChangedInOrderOfAdding)
{
    juce::StringArray events;
    // first is added twice, but the log shows one "a" entry per event, so a duplicate add has no
    // effect.
    Recorder first (events, "a "), second (events, "b ");
    manager().addListener (&first);
    manager().addListener (&second);
    manager().addListener (&first);
    manager().loadDefaultPreset ("Heavy_-16LUFS");
    // Every listener hears started before any hears finished. changed comes last and carries the
    // preset name.
    const juce::StringArray expected { "a started", "b started", "a finished", "b finished",
                                       "a changed Heavy_-16LUFS", "b changed Heavy_-16LUFS" };
    EXPECT_EQ (events, expected);
    manager().removeListener (&first);
    manager().removeListener (&second);
}

TEST_F (PresetManagerTest, FileFromAnotherFolderIsImportedWhenThePresetFolderLacksIt)
{
    // The stored name "Other name" differs from the file name, so the test shows which of the two
    // the load uses.
    const auto source = write (elsewhere, "My.tprst", presetText (param ("Drive", "31.0"), "TAVRINQ9s_PRESET", "Other name"));
    juce::StringArray events;
    Recorder recorder (events);
    manager().addListener (&recorder);

    manager().loadPresetFromFile (source);

    const auto copy = presetFolder.getChildFile ("My.tprst");
    EXPECT_TRUE (copy.existsAsFile());
    EXPECT_EQ (copy.loadFileAsString(), source.loadFileAsString());
    EXPECT_EQ (value ("Drive"), 31.0f);
    // The preset is named after its file, not its currentPreset attribute, and its directory
    // points at the imported copy.
    EXPECT_EQ (manager().currentPreset.toString(), "My");
    EXPECT_EQ (manager().currentPresetDirectory.toString(), copy.getFullPathName());
    EXPECT_FALSE ((bool) manager().isDefaultPreset.getValue());
    EXPECT_EQ (manager().getUserPresets(), juce::StringArray ("My"));
    EXPECT_EQ (events, juce::StringArray ("started", "finished", "changed My"));
    manager().removeListener (&recorder);
}

TEST_F (PresetManagerTest, FileFromAnotherFolderWithASameNamedPresetIsLoadedInPlace)
{
    // A same-named user preset already exists, so nothing is imported and the source is loaded
    // from where it is.
    const auto mine = write (presetFolder, "My.tprst", presetText (param ("Drive", "10.0")));
    const auto source = write (elsewhere, "My.tprst", presetText (param ("Drive", "31.0")));

    manager().loadPresetFromFile (source);

    EXPECT_EQ (value ("Drive"), 31.0f);
    // The existing user file keeps its own contents.
    EXPECT_TRUE (mine.loadFileAsString().contains ("\"10.0\""));
    EXPECT_EQ (manager().currentPreset.toString(), "My");
    EXPECT_EQ (manager().currentPresetDirectory.toString(), source.getFullPathName());
}

TEST_F (PresetManagerTest, UserPresetIsNamedByItsFileAndListedWithoutExtension)
{
    write (presetFolder, "zeta.tprst", presetText ({}));
    write (presetFolder, "Alpha.tprst", presetText (param ("Detail", "12"), "TAVRINQ9s_PRESET", "Something else"));
    write (presetFolder, "notes.txt", "not a preset");
    presetFolder.getChildFile ("Sub").createDirectory();
    write (presetFolder.getChildFile ("Sub"), "Nested.tprst", presetText ({}));
    // Only .tprst files directly inside the folder are listed, without extension and sorted
    // without regard to case. The text file, the subfolder and its contents are left out.
    EXPECT_EQ (manager().getUserPresets(), juce::StringArray ("Alpha", "zeta"));

    manager().loadPreset ("Alpha");
    EXPECT_EQ (value ("Detail"), 12.0f);
    EXPECT_EQ (manager().currentPreset.toString(), "Alpha");
    EXPECT_EQ (tree().getProperty (IDs::currentPreset).toString(), "Alpha");
    EXPECT_EQ (manager().currentPresetDirectory.toString(), presetFolder.getChildFile ("Alpha.tprst").getFullPathName());
    EXPECT_EQ ((double) tree().getProperty (IDs::sizeRatio), 1.0); // the file's 2.0 is a view setting
}

TEST_F (PresetManagerTest, FailedLoadsChangeNothingAndTellNoListener)
{
    // Each file fails in its own way: a root tag in the wrong case, malformed XML, a file outside
    // the preset folder, and a directory carrying the preset extension.
    write (presetFolder, "Lower.tprst", presetText (param ("Drive", "3.0"), "tavrinq9s_preset"));
    write (presetFolder, "Broken.tprst", "<TAVRINQ9s_PRESET version=\"1\" <PARAM/>");
    write (elsewhere, "Escape.tprst", presetText (param ("Drive", "3.0")));
    presetFolder.getChildFile ("Folder.tprst").createDirectory();

    juce::StringArray events;
    Recorder recorder (events);
    manager().addListener (&recorder);
    const auto before = treeXml();

    manager().loadDefaultPreset ("No such preset");
    // Factory names are matched with case, even though they are sorted without it.
    manager().loadDefaultPreset ("heavy_-16lufs");
    manager().loadPreset ("");
    manager().loadPreset ("Missing");
    manager().loadPreset ("Lower");
    manager().loadPreset ("Broken");
    manager().loadPreset ("Folder");
    // Relative and absolute paths that leave the preset folder are both refused.
    manager().loadPreset ("../Elsewhere/Escape");
    manager().loadPreset (elsewhere.getChildFile ("Escape").getFullPathName());
    // An empty file, a missing file and a directory are all refused by the file loader.
    manager().loadPresetFromFile ({});
    manager().loadPresetFromFile (elsewhere.getChildFile ("Missing.tprst"));
    manager().loadPresetFromFile (presetFolder);
    // This root tag differs from the expected one only in case.
    auto wrongRoot = juce::ValueTree ("TAVRINQ9S_PRESET");
    manager().loadPresetFromValueTree (wrongRoot, {}, true);

    // Comparing the whole tree as XML catches any partial write, including view properties.
    EXPECT_EQ (treeXml(), before);
    EXPECT_TRUE (events.isEmpty()) << events.joinIntoString (", ");
    // A failed load also leaves the full-update flag clear.
    EXPECT_FALSE (processor->fullUpdatePending.load());
    manager().removeListener (&recorder);
}

TEST_F (PresetManagerTest, BoundValuesFollowARestoredSession)
{
    juce::MemoryBlock block;
    {
        TavrinQ7AudioProcessor other;
        other.getPresetManager().loadDefaultPreset ("Medium_-16LUFS");
        // The state comes from a separate processor, so restoring it must bring the preset name
        // over.
        other.getStateInformation (block);
    }
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (manager().currentPreset.toString(), "Medium_-16LUFS");

    // The bound value stays tied to the restored tree, so writing it updates the tree property.
    manager().currentPreset = "Renamed";
    EXPECT_EQ (tree().getProperty (IDs::currentPreset).toString(), "Renamed");
}
