/*
 * Checks the processor's saved-state round trip: getStateInformation produces JUCE's binary XML
 * envelope around the parameter tree, and setStateInformation restores it. Each test builds a
 * block, either from a live processor or by wrapping hand-written XML with wrap, and feeds it
 * through restore. It then compares the tree text, the plain parameter values and the model's
 * drive gain. Together the tests pin down how restore treats a root tag in other case, missing
 * properties, unknown or reordered parameters, unusable blocks and a stored bypass toggle.
 */
#include "ProcessorTestUtils.h"
#include "processor/ExternalParameters.h"
#include "processor/StateIDs.h"

#include <gtest/gtest.h>

using namespace tavrin;
using namespace tavrin::test;

namespace
{
// Parses the text and packs it with copyXmlToBinary, giving the same envelope the first test finds
// in a saved block, so hand-written documents reach setStateInformation as a host would pass them;
// the text has to be well-formed XML.
juce::MemoryBlock wrap (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    const auto xml = juce::parseXML (xmlText);
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void restore (TavrinQ7AudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Serialises the whole tree, properties and parameter children alike, so two processors can be
// compared with one string equality.
juce::String treeXml (TavrinQ7AudioProcessor& p)
{
    return p.getValueTreeState().copyState().toXmlString();
}

// Reads the parameter's plain, unnormalised value through its atomic, e.g. 30.5 for Drive after
// setParameter with 30.5f.
float plainValue (TavrinQ7AudioProcessor& p, const juce::String& id)
{
    return p.getValueTreeState().getRawParameterValue (id)->load();
}
} // namespace

TEST (SessionState, SavedBlockIsTheTreeInTheBinaryXmlEnvelopeAndRestoresExactly)
{
    TavrinQ7AudioProcessor source;
    // Both kinds of state are set, parameters and internal tree properties, so the round trip
    // covers each.
    setParameter (source, "Drive", 30.5f);
    setParameter (source, "Density", 75.0f);
    setParameter (source, "Mono Bass", 1.0f);
    auto tree = source.getValueTreeState().state;
    tree.setProperty (IDs::sizeRatio, 1.5, nullptr);
    tree.setProperty (IDs::selectedTab, 1, nullptr);
    tree.setProperty (IDs::currentPreset, "Evening news", nullptr);

    juce::MemoryBlock block;
    source.getStateInformation (block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    // The header takes 8 bytes and a zero follows the text, so a block of 9 bytes or fewer would
    // hold no text.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // Bytes 4 to 7 carry the text length as a little-endian integer: the block size less the
    // 8-byte header and the trailing zero, e.g. a 1009-byte block holds 1000 bytes of text.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    // Without a length, fromUTF8 reads up to the trailing zero checked above.
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // The XML is written on one line, with no carriage return or newline anywhere.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // The internal properties come first, in the order they were added.
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TAVRINQ9s_PRESET");
    const char* order[] = { "version", "currentPreset", "currentPresetDirectory", "isDefaultPreset", "sizeRatio",
                            "selectedTab", "bypassToggle", "levelsToggleA", "levelsToggleB" };
    ASSERT_EQ (xml->getNumAttributes(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (xml->getAttributeName (i), order[i]);
    // Sixteen child elements are expected below the root.
    EXPECT_EQ (xml->getNumChildElements(), 16);

    TavrinQ7AudioProcessor target;
    restore (target, block);
    // The restored tree must match as text, internal properties included, not only the parameter
    // values.
    EXPECT_EQ (treeXml (target), treeXml (source));
    for (const auto& id : tavParamIDs)
        EXPECT_EQ (plainValue (target, id), plainValue (source, id)) << id;
    // The restore reaches the model too: its drive gain equals dbToGain of the restored Drive
    // value exactly, compared as the double that float converts to.
    EXPECT_EQ (target.getTavrinProcessor().getModel().P.driveGain.load(), (double) dbToGain (30.5f));
}

TEST (SessionState, RootDifferingOnlyInCaseIsAcceptedAndKeepsTheTreeType)
{
    TavrinQ7AudioProcessor p;
    restore (p, wrap (R"(<tavrinq9s_preset currentPreset="Lower"><PARAM id="Drive" value="10.0"/></tavrinq9s_preset>)"));
    EXPECT_EQ (plainValue (p, "Drive"), 10.0f);
    EXPECT_EQ (p.getValueTreeState().state.getProperty (IDs::currentPreset).toString(), "Lower");
    // The tree keeps its own upper-case type rather than the tag read, so a later save writes the
    // canonical root.
    EXPECT_EQ (p.getValueTreeState().state.getType(), IDs::TAVRINQ9s_PRESET);
}

TEST (SessionState, RestoreFillsMissingPropertiesAndMatchesParametersById)
{
    TavrinQ7AudioProcessor p;
    // Detail and the bypass flag are set beforehand so the test can tell which values the restore
    // replaces.
    setParameter (p, "Detail", 77.0f);
    p.bypassed.store (true);
    restore (p, wrap (R"(<TAVRINQ9s_PRESET levelsToggleA="1" selectedTab="1">
                           <PARAM id="Highs" value="-1.5"/>
                           <PARAM id="No Such Knob" value="3"/>
                           <PARAM id="Drive" value="12.0"/>
                         </TAVRINQ9s_PRESET>)"));
    const auto tree = p.getValueTreeState().state;
    // Properties the document lacks come back with defaults (the version string, the default
    // preset name, levelsToggleB), while the two given properties keep the document's values.
    EXPECT_EQ (tree.getProperty (IDs::version).toString(), "1.0.21");
    EXPECT_EQ (tree.getProperty (IDs::currentPreset).toString(), "default_-16LUFS");
    EXPECT_TRUE ((bool) tree.getProperty (IDs::levelsToggleA));
    EXPECT_TRUE ((bool) tree.getProperty (IDs::levelsToggleB));
    EXPECT_EQ ((int) tree.getProperty (IDs::selectedTab), 1);
    // bypassToggle is absent, so it reads false, and the bypassed flag follows the property,
    // clearing the true stored above.
    EXPECT_FALSE ((bool) tree.getProperty (IDs::bypassToggle));
    EXPECT_FALSE (p.bypassed.load());

    // Parameters are matched by id, not position: the unknown id is passed over and Drive still
    // applies although listed after it.
    EXPECT_FLOAT_EQ (plainValue (p, "Highs"), -1.5f);
    EXPECT_EQ (plainValue (p, "Drive"), 12.0f);
    EXPECT_EQ (plainValue (p, "Detail"), 77.0f); // not in the document: keeps its value
    EXPECT_EQ (p.getTavrinProcessor().getModel().P.driveGain.load(), (double) dbToGain (12.0f));
}

// Each case starts with Drive at 20, levelsToggleB removed, bypassToggle set and the model's drive
// gain overwritten with 123, so afterwards the test can tell which init steps ran.
TEST (SessionState, UnusableBlocksChangeNothingButStillRunBothInitSteps)
{
    juce::MemoryBlock valid;
    {
        TavrinQ7AudioProcessor other;
        setParameter (other, "Drive", 5.0f);
        other.getStateInformation (valid);
    }
    // Copies the valid block and overwrites its second 32-bit word, the length field;
    // swapIfBigEndian keeps the stored bytes little-endian on any host.
    auto withLength = [&valid] (uint32_t length) {
        auto b = valid;
        static_cast<uint32_t*> (b.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return b;
    };
    // Seven blocks that must be refused: no bytes, the bare 8-byte header, unrelated text, half a
    // valid block, a zero length field, a well-formed document with a foreign root tag, and a
    // correct header over text that is not XML.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "garbage", juce::MemoryBlock ("this is not a state blob at all", 31) },
        { "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "zero length", withLength (0) },
        { "foreign root", wrap (R"(<OTHER_PLUGIN><PARAM id="Drive" value="5.0"/></OTHER_PLUGIN>)") },
        { "not xml", [] { juce::MemoryBlock b; b.append ("VC2!", 4); uint32_t n = juce::ByteOrder::swapIfBigEndian (4u); b.append (&n, 4); b.append ("<<<\0", 4); return b; }() },
    };

    for (const auto& [name, block] : cases)
    {
        TavrinQ7AudioProcessor p;
        setParameter (p, "Drive", 20.0f);
        auto tree = p.getValueTreeState().state;
        tree.removeProperty (IDs::levelsToggleB, nullptr);
        tree.setProperty (IDs::bypassToggle, true, nullptr);
        p.getTavrinProcessor().getModel().P.driveGain.store (123.0);
        const auto before = treeXml (p);

        restore (p, block);

        // After a refused block Drive keeps 20, yet levelsToggleB is back, bypassed follows the
        // stored bypassToggle and the drive gain is recomputed from Drive in place of 123: both
        // init steps still ran.
        EXPECT_EQ (plainValue (p, "Drive"), 20.0f) << name;
        EXPECT_TRUE ((bool) tree.getProperty (IDs::levelsToggleB)) << name;
        EXPECT_TRUE (p.bypassed.load()) << name;
        EXPECT_EQ (p.getTavrinProcessor().getModel().P.driveGain.load(), (double) dbToGain (20.0f)) << name;
        // Removing the refilled property again makes the tree match the snapshot taken before the
        // restore, so any other change shows in the comparison.
        tree.removeProperty (IDs::levelsToggleB, nullptr);
        EXPECT_EQ (treeXml (p), before) << name;
    }

    // A length field beyond the block: the bytes present are parsed.
    TavrinQ7AudioProcessor p;
    // The length field claims four times the block's size; the text present still parses and Drive
    // 5 from the saved block arrives.
    restore (p, withLength ((uint32_t) valid.getSize() * 4));
    EXPECT_EQ (plainValue (p, "Drive"), 5.0f);
}

TEST (SessionState, BypassToggleInRestoredStateEngagesBypassAtTheNextBlock)
{
    auto p = makePreparedProcessor (512);
    restore (*p, wrap (R"(<TAVRINQ9s_PRESET bypassToggle="1"/>)"));
    // The restored property sets the bypassed flag at once, before any block is processed.
    EXPECT_TRUE (p->bypassed.load());

    const auto input = noiseBuffer (2, 16384);
    juce::MidiBuffer midi;
    const auto output = runBlocks (input, 512, [&] (juce::AudioBuffer<float>& b) { p->processBlock (b, midi); });
    // After the mixer's ramp the output is the input, delayed by the latency.
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 8192; n < input.getNumSamples(); ++n)
            ASSERT_EQ (output.getSample (ch, n), input.getSample (ch, n - TavrinQ7AudioProcessor::latencySamples)) << n;
}
