// Loads the built VST3 and LV2 bundles through the framework's own plug-in hosting.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

namespace
{
const juce::StringArray kParameterIds {
    "Drive", "Freeze Gate Threshold", "Density", "Detail", "Lows", "Highs", "Tavrin Bass", "Gate to Zero",
    "LUFS Target", "LUFS Drive", "AES Loudness Mode", "60 second Window", "True Peak dBFS", "Master Out",
    "CODEC", "Mono Bass"
};

juce::File artefacts()
{
    return juce::File (TAVRIN_ARTEFACTS_DIR);
}

// The VST3 host keeps the plug-in's order; the LV2 host lists parameters sorted by URI (the
// bundle's own order is checked by the jalv test).
enum class Order { asDeclared, any };

void checkInstance (juce::AudioPluginInstance& plugin, Order order)
{
    EXPECT_EQ (plugin.getName(), "TavrinQ7s");

    // Our sixteen; the format wrapper adds its own host-bypass switch.
    juce::StringArray names;
    for (auto* p : plugin.getParameters())
        if (p != plugin.getBypassParameter())
            names.add (p->getName (100));
    EXPECT_LE (plugin.getParameters().size(), kParameterIds.size() + 1);
    if (order == Order::any)
        names.sort (false);
    auto expected = kParameterIds;
    if (order == Order::any)
        expected.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));

    plugin.setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (3);
    double energy = 0.0;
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
    EXPECT_GT (energy, 0.0);
    // The model's path delay. The LV2 host learns it from the latency port once audio has run.
    EXPECT_EQ (plugin.getLatencySamples(), 1378);
    plugin.releaseResources();
}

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

TEST (PluginHosting, Lv2BundleLoadsListsParametersAndProcesses)
{
    juce::LV2PluginFormat format;
    const auto folder = artefacts().getChildFile ("LV2");
    ASSERT_TRUE (folder.getChildFile ("TavrinQ7s.lv2/manifest.ttl").existsAsFile());
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false);
    ASSERT_TRUE (uris.contains (TAVRIN_LV2_URI)) << uris.joinIntoString (" ");
    auto plugin = instantiate (format, TAVRIN_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    checkInstance (*plugin, Order::any);
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
