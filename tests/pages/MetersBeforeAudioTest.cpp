// Every meter on the three pages reads as silence does until the first block arrives: in a
// Standalone without an audio device (never prepared) and in a host that prepared the processor
// but has not run its transport.
#include "PageTestUtils.h"

#include "gui/CodecTab.h"
#include "gui/LoudnessTab.h"
#include "gui/OlventFreezeSlider.h"
#include "gui/ProcessingTab.h"
#include "gui/meters/OlventGRMeter.h"
#include "gui/meters/OlventLUFSReading.h"
#include "gui/meters/OlventLabelledGateMeter.h"
#include "gui/meters/OlventLevelsMeter.h"
#include "gui/meters/OlventLoudnessMeter.h"
#include "gui/meters/OlventLoudnessMultiMeter.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavrin::test;

namespace
{
constexpr int kPageWidth = 990;
constexpr int kPageHeight = 583;
constexpr int kBlock = 512;

enum class Before { unprepared, prepared };

const char* describe (Before b)
{
    return b == Before::unprepared ? "never prepared" : "prepared, no block yet";
}

std::unique_ptr<TavrinQ7AudioProcessor> makeProcessor (Before before)
{
    auto p = std::make_unique<TavrinQ7AudioProcessor>();
    if (before == Before::prepared)
    {
        p->setPlayConfigDetails (2, 2, 48000.0, kBlock);
        p->prepareToPlay (48000.0, kBlock);
    }
    return p;
}

// Prepared, then one block of silence.
std::unique_ptr<TavrinQ7AudioProcessor> makeSilentProcessor()
{
    auto p = makeProcessor (Before::prepared);
    juce::AudioBuffer<float> block (2, kBlock);
    block.clear();
    juce::MidiBuffer midi;
    p->processBlock (block, midi);
    return p;
}

// One poll of a meter component, as its timer runs it; returns the meter's kind, or nullptr for anything else.
const char* pollMeter (juce::Component& c)
{
    if (auto* m = dynamic_cast<OlventLevelsMeter*> (&c)) { m->poll(); return "levels"; }
    if (auto* m = dynamic_cast<OlventLoudnessMultiMeter*> (&c)) { m->poll(); return "loudness bar"; }
    if (auto* m = dynamic_cast<OlventLoudnessMeter*> (&c)) { m->poll(); return "loudness meter"; }
    if (auto* m = dynamic_cast<OlventGRMeter*> (&c)) { m->poll(); return "gain reduction"; }
    if (auto* m = dynamic_cast<OlventLUFSReading*> (&c)) { m->resetHold(); m->poll(); return "loudness read-out"; }
    return nullptr;
}

// The freeze-gate and pause indicators: they show the gate's state, not a level.
bool pollIndicator (juce::Component& c)
{
    if (auto* lamp = dynamic_cast<OlventLabelledGateMeter*> (&c)) { lamp->poll(); return true; }
    if (auto* marker = dynamic_cast<OlventFreezeSlider*> (&c)) { marker->pollState(); return true; }
    return false;
}

struct Reading
{
    juce::String name;
    juce::Image image;
};

// Polls every meter and indicator on the page once; returns each meter's picture, in tree order.
std::vector<Reading> readMeters (juce::Component& c, std::vector<juce::Component*>& indicators)
{
    std::vector<Reading> readings;
    if (const auto* kind = pollMeter (c))
        readings.push_back ({ kind, snapshot (c) });
    else if (pollIndicator (c))
        indicators.push_back (&c);
    for (auto* child : c.getChildren())
        for (auto& r : readMeters (*child, indicators))
            readings.push_back (std::move (r));
    return readings;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

template <typename Page>
void expectMetersReadAsSilence (const char* pageName, size_t meterCount, size_t indicatorCount)
{
    SCOPED_TRACE (pageName);
    auto silent = makeSilentProcessor();
    Page silentPage (*silent);
    silentPage.setSize (kPageWidth, kPageHeight);
    std::vector<juce::Component*> silentIndicators;
    const auto reference = readMeters (silentPage, silentIndicators);
    ASSERT_EQ (reference.size(), meterCount);
    EXPECT_EQ (silentIndicators.size(), indicatorCount);

    for (const auto before : { Before::unprepared, Before::prepared })
    {
        SCOPED_TRACE (describe (before));
        auto p = makeProcessor (before);
        Page page (*p);
        page.setSize (kPageWidth, kPageHeight);
        std::vector<juce::Component*> indicators;
        const auto readings = readMeters (page, indicators);
        ASSERT_EQ (readings.size(), meterCount);
        for (size_t i = 0; i < readings.size(); ++i)
            EXPECT_TRUE (sameImage (readings[i].image, reference[i].image)) << i << " " << readings[i].name;
    }
}
} // namespace

TEST (MetersBeforeAudio, EveryMeterOnThePagesReadsAsAFirstBlockOfSilence)
{
    // Levels, five gain-reduction meters, the loudness bar; the freeze marker and two lamps.
    expectMetersReadAsSilence<ProcessingTab> ("PROCESSING", 7, 3);
    // Levels, three loudness meters, two gain-reduction meters, two read-outs; the freeze marker.
    expectMetersReadAsSilence<LoudnessTab> ("LOUDNESS", 8, 1);
    expectMetersReadAsSilence<CodecTab> ("CODEC", 0, 0);
}

TEST (MetersBeforeAudio, LoudnessShowsAnEmptyBarAndMinusInf)
{
    for (const auto before : { Before::unprepared, Before::prepared })
    {
        SCOPED_TRACE (describe (before));
        auto p = makeProcessor (before);
        std::vector<juce::Component*> indicators;

        ProcessingTab processing (*p);
        processing.setSize (kPageWidth, kPageHeight);
        readMeters (processing, indicators);
        auto& multi = processing.getMultiMeter();
        EXPECT_EQ (multi.getReadout().getDisplayText(), "-Inf");
        const auto segments = multi.getBar().segments();
        EXPECT_EQ (segments.longTerm + segments.shortTerm + segments.momentary, 0);
        for (int i = 0; i <= ProcessingTab::bandMeterCount; ++i)
            EXPECT_EQ (processing.getGRMeter (i).getValueText(), "+0.0") << i;

        LoudnessTab loudness (*p);
        loudness.setSize (kPageWidth, kPageHeight);
        readMeters (loudness, indicators);
        for (int i = 0; i < LoudnessTab::loudnessMeterCount; ++i)
            EXPECT_EQ (loudness.getLoudnessMeter (i).getReadout().getDisplayText(), "-Inf") << i;
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE (loudness.getReading (i).getText().contains ("-Inf")) << loudness.getReading (i).getText();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ (loudness.getGRMeter (i).getValueText(), "+0.0") << i;

        // The gate has not acted yet: its lamps stay dark until audio runs.
        EXPECT_EQ (processing.getFreezeLamp().getState(), 0);
        EXPECT_EQ (processing.getPauseLamp().getState(), 0);
    }
}
