// Loads the built VST3 and LV2 bundles through the framework's own plug-in hosting.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
// The plug-in's sixteen parameter names in declaration order. checkInstance compares the host's
// list against these, in order for VST3 and sorted for LV2.
const juce::StringArray kParameterIds {
    "Drive", "Freeze Gate Threshold", "Density", "Detail", "Lows", "Highs", "Tavrin Bass", "Gate to Zero",
    "LUFS Target", "LUFS Drive", "AES Loudness Mode", "60 second Window", "True Peak dBFS", "Master Out",
    "CODEC", "Mono Bass"
};

// Root of the built bundles; the tests look under its VST3 and LV2 subfolders.
juce::File artefacts()
{
    return juce::File (TAVRIN_ARTEFACTS_DIR);
}

// The VST3 host keeps the plug-in's order; the LV2 host lists parameters sorted by URI (the
// bundle's own order is checked by the jalv test).
enum class Order { asDeclared, any };

// Checks the name and parameter list, then runs about two seconds of stereo noise through the
// instance at 48 kHz in 512-sample blocks. It requires finite, non-silent output and the expected
// latency. An ASSERT failure inside returns from this function only, and the calling test goes on.
void checkInstance (juce::AudioPluginInstance& plugin, Order order)
{
    EXPECT_EQ (plugin.getName(), "TavrinQ7s");

    // Our sixteen; the format wrapper adds its own host-bypass switch.
    juce::StringArray names;
    // The wrapper's bypass parameter is skipped by pointer, so only the plug-in's own names are
    // compared; getName (100) allows names up to 100 characters.
    for (auto* p : plugin.getParameters())
        if (p != plugin.getBypassParameter())
            names.add (p->getName (100));
    // At most one parameter beyond the sixteen is tolerated, for the bypass switch.
    EXPECT_LE (plugin.getParameters().size(), kParameterIds.size() + 1);
    // For Order::any both lists are sorted case-sensitively before joining, so only the set of
    // names has to match.
    if (order == Order::any)
        names.sort (false);
    auto expected = kParameterIds;
    if (order == Order::any)
        expected.sort (false);
    // Joining with | compares the whole list at once and prints both lists on failure.
    EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));

    // Two inputs, two outputs, 48 kHz and 512-sample blocks, matching the buffer below.
    plugin.setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The fixed seed 3 gives the same noise on every run, uniform between -0.3 and 0.3.
    juce::Random random (3);
    double energy = 0.0;
    // 200 blocks of 512 samples is 102400 samples, about 2.13 s at 48 kHz; processBlock works in
    // place on buffer.
    for (int block = 0; block < 200; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 512; ++n)
                buffer.setSample (ch, n, 0.3f * (2.0f * random.nextFloat() - 1.0f));
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 512; ++n)
            {
                const float s = buffer.getSample (ch, n);
                ASSERT_TRUE (std::isfinite (s));
                energy += (double) s * s;
            }
    }
    // A positive total energy shows that the output was not all zeros.
    EXPECT_GT (energy, 0.0);
    // The model's path delay. The LV2 host learns it from the latency port once audio has run.
    EXPECT_EQ (plugin.getLatencySamples(), 1378);
    plugin.releaseResources();
}

// identifier is a file path for VST3 and a plug-in URI for LV2. The first description found is
// instantiated, and any error text fails the expectation. Returns nullptr when the format finds no
// type.
std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// Returns nullptr instead of failing when the bundle is missing, leaving the caller's ASSERT to
// report it.
std::unique_ptr<juce::AudioPluginInstance> instantiateVst3()
{
    juce::VST3PluginFormat format;
    const auto bundle = artefacts().getChildFile ("VST3/TavrinQ7s.vst3");
    if (! bundle.exists())
        return nullptr;
    return instantiate (format, bundle.getFullPathName());
}

// The program lists a VST 3 host reads through the plug-in's unit interface, one entry of program
// names per list. The framework's own host hides a single-program list, so the test asks the interface.
std::vector<juce::StringArray> vst3ProgramLists (juce::AudioPluginInstance& plugin)
{
    // Visitor that only records the VST3 component pointer; for other formats the pointer stays
    // null and the function returns no lists.
    struct ComponentVisitor : juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    } visitor;
    plugin.getExtensions (visitor);
    if (visitor.component == nullptr)
        return {};

    Steinberg::Vst::IUnitInfo* units = nullptr;
    // queryInterface hands back a counted reference, which is released once all lists are read.
    if (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo_iid, (void**) &units) != Steinberg::kResultOk
        || units == nullptr)
        return {};

    // String128 is a fixed array of UTF-16 code units ending in zero.
    auto text = [] (const Steinberg::Vst::String128 s) {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (s)));
    };
    std::vector<juce::StringArray> lists;
    for (Steinberg::int32 i = 0; i < units->getProgramListCount(); ++i)
    {
        Steinberg::Vst::ProgramListInfo info {};
        if (units->getProgramListInfo (i, info) != Steinberg::kResultOk)
            continue;
        juce::StringArray names;
        for (Steinberg::int32 k = 0; k < info.programCount; ++k)
        {
            Steinberg::Vst::String128 name {};
            // A failed name becomes <failed>, so each list keeps exactly programCount entries.
            names.add (units->getProgramName (info.id, k, name) == Steinberg::kResultOk ? text (name) : "<failed>");
        }
        lists.push_back (names);
    }
    units->release();
    return lists;
}

// The plug-in's own state tree inside the VST3 host's saved state, and the way back.
std::unique_ptr<juce::XmlElement> pluginStateTree (juce::AudioPluginInstance& plugin)
{
    // The VST3 host's state is binary-wrapped XML whose IComponent child holds the component's
    // state in base64. That state is itself binary-wrapped XML: the plug-in's own tree. Returns
    // nullptr if any layer is missing or fails to decode.
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    auto head = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return nullptr;
    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

// Reverses pluginStateTree: it wraps tree as the IComponent child of a VST3PluginState head and
// hands the result to the host. Only the component state is written.
void restorePluginStateTree (juce::AudioPluginInstance& plugin, const juce::XmlElement& tree)
{
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (tree, component);
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock saved;
    juce::AudioProcessor::copyXmlToBinary (head, saved);
    plugin.setStateInformation (saved.getData(), (int) saved.getSize());
}
} // namespace

TEST (PluginHosting, Vst3BundleLoadsListsParametersAndProcesses)
{
    juce::VST3PluginFormat format;
    const auto bundle = artefacts().getChildFile ("VST3/TavrinQ7s.vst3");
    ASSERT_TRUE (bundle.exists()) << bundle.getFullPathName();
    auto plugin = instantiate (format, bundle.getFullPathName());
    ASSERT_NE (plugin, nullptr);
    checkInstance (*plugin, Order::asDeclared);
}

// One program, named after the preset the preset bar shows, on a fresh start and after a session
// restores another preset.
TEST (PluginHosting, Vst3ProgramIsNamedAfterTheCurrentPreset)
{
    auto plugin = instantiateVst3();
    ASSERT_NE (plugin, nullptr);

    // A fresh instance reports default_-16LUFS in its state and has one program list holding only
    // that name.
    auto tree = pluginStateTree (*plugin);
    ASSERT_NE (tree, nullptr);
    EXPECT_EQ (tree->getStringAttribute ("currentPreset"), "default_-16LUFS");
    auto lists = vst3ProgramLists (*plugin);
    ASSERT_EQ (lists.size(), 1u);
    EXPECT_EQ (lists[0].joinIntoString ("|"), "default_-16LUFS");

    // Only the currentPreset attribute is edited and restored, as a session would. The program
    // list must follow the restored name and still hold a single entry.
    tree->setAttribute ("currentPreset", "TalkShow_Natural_-10LUFS");
    restorePluginStateTree (*plugin, *tree);
    tree = pluginStateTree (*plugin);
    ASSERT_NE (tree, nullptr);
    EXPECT_EQ (tree->getStringAttribute ("currentPreset"), "TalkShow_Natural_-10LUFS");
    lists = vst3ProgramLists (*plugin);
    ASSERT_EQ (lists.size(), 1u);
    EXPECT_EQ (lists[0].joinIntoString ("|"), "TalkShow_Natural_-10LUFS");
}

TEST (PluginHosting, Lv2BundleLoadsListsParametersAndProcesses)
{
    juce::LV2PluginFormat format;
    const auto folder = artefacts().getChildFile ("LV2");
    ASSERT_TRUE (folder.getChildFile ("TavrinQ7s.lv2/manifest.ttl").existsAsFile());
    // The search must find the plug-in's URI in the LV2 folder before the test instantiates by
    // that URI; on failure every URI found is printed.
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false);
    ASSERT_TRUE (uris.contains (TAVRIN_LV2_URI)) << uris.joinIntoString (" ");
    auto plugin = instantiate (format, TAVRIN_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    checkInstance (*plugin, Order::any);
}

int main (int argc, char** argv)
{
    // Sets up the framework's GUI and message system for the whole run, before any plug-in is
    // loaded.
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
