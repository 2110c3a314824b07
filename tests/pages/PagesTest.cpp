/*
 * Builds each page against a prepared processor and checks layout at base size, text formatting,
 * and how pages follow parameter and state changes. Automation is applied from a short-lived
 * second thread, after which the tests check that the page has not changed yet. The change then
 * lands either through an explicit apply call on the page or through the page's own timer while
 * the message loop is pumped. Further tests destroy a page before automating, to catch listeners
 * left behind, and build the full editor to check that stored levels choices are loaded and
 * reloaded.
 */
#include "PageTestUtils.h"

#include "gui/CodecTab.h"
#include "gui/LoudnessTab.h"
#include "gui/OlventColours.h"
#include "gui/ProcessingTab.h"
#include "processor/PluginProcessor.h"
#include "processor/StateIDs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

using namespace tavrin::test;
using Rect = juce::Rectangle<int>;

namespace
{
constexpr int kPageWidth = 990;
constexpr int kPageHeight = 583;

// Prepares the processor for stereo at 48 kHz with 512-sample blocks before any page is built on
// it.
std::unique_ptr<TavrinQ7AudioProcessor> makeProcessor()
{
    auto p = std::make_unique<TavrinQ7AudioProcessor>();
    p->setPlayConfigDetails (2, 2, 48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    return p;
}

juce::RangedAudioParameter& parameter (TavrinQ7AudioProcessor& p, const juce::String& id)
{
    // The id must name an existing parameter, because the returned pointer is dereferenced
    // directly.
    return *p.getValueTreeState().getParameter (id);
}

// Sets a parameter as host automation does: on a thread of its own, which it then leaves.
void automateFromAnotherThread (TavrinQ7AudioProcessor& p, const juce::String& id, float plainValue)
{
    auto& param = parameter (p, id);
    // The lambda captures by reference, which holds because join() returns before param goes out
    // of scope. The plain value is mapped into 0..1 through the parameter's own range.
    std::thread host ([&] { param.setValueNotifyingHost (param.convertTo0to1 (plainValue)); });
    host.join();
}

// Runs the message loop until done() holds or five seconds have passed (a loaded machine is slow).
bool pumpUntil (const std::function<bool()>& done)
{
    // Dispatches in 5 ms slices and checks done() between them. The final done() call decides the
    // result even after the deadline has passed.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The editor's tabbed body.
juce::TabbedComponent* findTabs (juce::Component& c)
{
    // Searches depth-first and returns the first TabbedComponent found, or nullptr if there is
    // none.
    if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&c))
        return tabs;
    for (auto* child : c.getChildren())
        if (auto* tabs = findTabs (*child))
            return tabs;
    return nullptr;
}

template <typename Page>
struct PageFixture
{
    // The processor is declared before the page, so it is built first and destroyed after the page
    // that refers to it.
    std::unique_ptr<TavrinQ7AudioProcessor> processor = makeProcessor();
    std::unique_ptr<Page> page = std::make_unique<Page> (*processor);

    PageFixture() { page->setSize (kPageWidth, kPageHeight); }
};
} // namespace

TEST (ProcessingTab, LayoutAtBaseSize)
{
    PageFixture<ProcessingTab> f;
    auto& page = *f.page;
    EXPECT_EQ (page.getLevels().getBounds(), Rect (5, 30, 207, 374));
    EXPECT_EQ (page.getPauseLamp().getBounds(), Rect (267, 328, 218, 56));
    EXPECT_EQ (page.getFreezeLamp().getBounds(), Rect (505, 328, 218, 56));
    // bandX holds one x for each band meter, 102 pixels apart, so it must grow with
    // bandMeterCount. The fifth gain-reduction meter, index 4, has bounds of its own.
    const int bandX[] = { 229, 331, 433, 535 };
    for (int i = 0; i < ProcessingTab::bandMeterCount; ++i)
        EXPECT_EQ (page.getGRMeter (i).getBounds(), Rect (bandX[i], 42, 88, 286)) << i;
    EXPECT_EQ (page.getGRMeter (4).getBounds(), Rect (638, 45, 122, 299));
    EXPECT_EQ (page.getMultiMeter().getBounds(), Rect (778, 39, 207, 365));
    EXPECT_EQ (page.getLogo().getBounds(), Rect (43, 411, 114, 164));
    // There are five knob columns 131 pixels apart. Each label sits directly under its
    // 100-pixel-tall slider.
    const int knobX[] = { 172, 303, 434, 565, 696 };
    for (int i = 0; i < ProcessingTab::knobCount; ++i)
    {
        EXPECT_EQ (page.getKnob (i).slider.getBounds(), Rect (knobX[i], 444, 131, 100)) << i;
        EXPECT_EQ (page.getKnob (i).label.getBounds(), Rect (knobX[i], 544, 131, 34)) << i;
    }
    EXPECT_EQ (page.getCodecButton().getBounds(), Rect (854, 436, 90, 43));
    EXPECT_EQ (page.getDetailButton().getBounds(), Rect (854, 503, 90, 43));

    // Inside the levels panel: meter, freeze marker beside it, toggle under it.
    auto& levels = page.getLevels();
    // These bounds are relative to the levels panel, not to the page.
    EXPECT_EQ (levels.getMeter().getBounds(), Rect (69, 7, 138, 346));
    EXPECT_EQ (levels.getFreezeSlider().getBounds(), Rect (51, 7, 18, 346));
    EXPECT_EQ (levels.getToggle().getBounds(), Rect (0, 353, 207, 21));
}

TEST (LoudnessTab, LayoutAtBaseSize)
{
    PageFixture<LoudnessTab> f;
    auto& page = *f.page;
    EXPECT_EQ (page.getLevels().getBounds(), Rect (5, 30, 207, 403));
    const int meterX[] = { 222, 383, 544 };
    for (int i = 0; i < LoudnessTab::loudnessMeterCount; ++i)
        EXPECT_EQ (page.getLoudnessMeter (i).getBounds(), Rect (meterX[i], 49, 161, 301)) << i;
    EXPECT_EQ (page.getResetButton().getBounds(), Rect (383, 381, 161, 55));
    EXPECT_EQ (page.getGRMeter (0).getBounds(), Rect (740, 49, 107, 288));
    EXPECT_EQ (page.getGRMeter (1).getBounds(), Rect (855, 49, 107, 288));
    EXPECT_EQ (page.getReading (0).getBounds(), Rect (733, 337, 236, 40));
    EXPECT_EQ (page.getReading (1).getBounds(), Rect (733, 377, 236, 40));
    EXPECT_EQ (page.getLogo().getBounds(), Rect (16, 440, 121, 135));
    // Slots: "LUFS Target", "LUFS Drive", mode, window, "True Peak dBFS", "Master Out".
    const int knobX[] = { 149, 290, 713, 854 };
    for (int i = 0; i < LoudnessTab::knobCount; ++i)
    {
        EXPECT_EQ (page.getKnob (i).slider.getBounds(), Rect (knobX[i], 469, 117, 81)) << i;
        EXPECT_EQ (page.getKnob (i).label.getBounds(), Rect (knobX[i], 550, 117, 28)) << i;
    }
    EXPECT_EQ (page.getModeButton().getBounds(), Rect (431, 469, 117, 109));
    EXPECT_EQ (page.getWindowButton().getBounds(), Rect (572, 469, 117, 109));
}

TEST (CodecTab, LayoutAtBaseSize)
{
    PageFixture<CodecTab> f;
    auto& page = *f.page;
    const int rowY[] = { 145, 200, 255, 310 };
    // The choice rows are stacked 55 pixels apart, each as tall as its row.
    for (int i = 0; i < CodecTab::choiceCount; ++i)
        EXPECT_EQ (page.getChoice (i).getBounds(), Rect (153, rowY[i], 684, 55)) << i;
    EXPECT_EQ (page.getMonoBassButton().getBounds(), Rect (153, 392, 684, 41));
    EXPECT_EQ (page.getLogo().getBounds(), Rect (10, 506, 970, 67));
}

// The faces of the levels toggles and of the adjustment buttons lie whole inside their slots:
// all four outline edges are drawn, so none is cut off by the component's bounds.
TEST (Pages, ButtonFacesFitTheirSlots)
{
    PageFixture<ProcessingTab> processing;
    PageFixture<LoudnessTab> loudness;
    struct Case
    {
        const char* name;
        juce::Component& page;
        juce::Component& button;
        Rect face; // in the button's own coordinates
    };
    const Case cases[] = {
        // 95 x 25 in a 207 x 21 slot: as high as the slot, centred across it.
        { "Input", *processing.page, processing.page->getLevels().getToggle(), Rect (56, 0, 95, 21) },
        // 95 x 25 in a 207 x 50 slot: whole, centred.
        { "Output", *loudness.page, loudness.page->getLevels().getToggle(), Rect (56, 12, 95, 25) },
        // 95 x 43 in 90 x 43: as wide as the slot, like "CODEC Off" above it.
        { "Detail", *processing.page, processing.page->getDetailButton(), Rect (0, 0, 90, 43) },
        { "CODEC Off", *processing.page, processing.page->getCodecButton(), Rect (0, 0, 90, 43) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Only OlventTextButton reports face bounds. Other buttons get just the pixel check below.
        if (auto* textButton = dynamic_cast<OlventTextButton*> (&c.button))
        {
            EXPECT_EQ (textButton->getFaceBounds(), c.face);
        }

        const auto image = snapshot (c.page);
        // Maps the face from the button's coordinates into the page's, so it can be sampled in the
        // page snapshot.
        const auto face = c.page.getLocalArea (&c.button, c.face);
        const auto centre = face.getCentre();
        // Samples the midpoint of each of the four edges. getBottom() and getRight() are
        // exclusive, hence the - 1 to stay on the outline.
        const juce::Point<int> edges[] = { { centre.x, face.getY() }, { centre.x, face.getBottom() - 1 },
                                           { face.getX(), centre.y }, { face.getRight() - 1, centre.y } };
        for (const auto& e : edges)
            EXPECT_TRUE (sameRgb (pixel (image, e.x, e.y), olventColours::blueGrey))
                << e.toString() << " " << pixel (image, e.x, e.y).toDisplayString (true);
    }
}

// A knob reads "0.0", never "-0.0", however close below zero its value is; no legal value of
// any knob reads as a negative zero.
TEST (Pages, KnobTextsShowNoNegativeZero)
{
    PageFixture<ProcessingTab> processing;
    PageFixture<LoudnessTab> loudness;
    std::vector<std::pair<juce::String, juce::Slider*>> knobs;
    for (int i = 0; i < ProcessingTab::knobCount; ++i)
        knobs.push_back ({ "PROCESSING knob " + juce::String (i), &processing.page->getKnob (i).slider });
    for (int i = 0; i < LoudnessTab::knobCount; ++i)
        knobs.push_back ({ "LOUDNESS knob " + juce::String (i), &loudness.page->getKnob (i).slider });

    auto isNegativeZero = [] (const juce::String& text) {
        // Takes the leading run of digits, minus signs and dots. For example, "-0.0 dB" gives
        // "-0.0", which counts as negative zero, while "-0.5" does not.
        const auto number = text.initialSectionContainingOnly ("-0123456789.");
        return number.startsWithChar ('-') && number.containsOnly ("-0.");
    };
    for (auto& [name, knob] : knobs)
    {
        SCOPED_TRACE (name.toStdString());
        // Only knobs whose range includes zero get the near-zero check: -0.04 and -0.0 must format
        // exactly as 0.0 does.
        if (knob->getMinimum() <= 0.0 && knob->getMaximum() >= 0.0)
        {
            for (const double v : { -0.04, -0.0, 0.0 })
                EXPECT_EQ (knob->getTextFromValue (v), knob->getTextFromValue (0.0)) << v;
        }
        // An interval of 0 means the knob is continuous, so it is sampled every 0.01. The 1e-9
        // slack keeps accumulated rounding from skipping the maximum.
        const double step = knob->getInterval() > 0.0 ? knob->getInterval() : 0.01;
        for (double v = knob->getMinimum(); v <= knob->getMaximum() + 1.0e-9; v += step)
            EXPECT_FALSE (isNegativeZero (knob->getTextFromValue (v))) << v << ": " << knob->getTextFromValue (v);
    }
}

TEST (ProcessingTab, MultiMeterWindowFollowsTarget)
{
    auto processor = makeProcessor();
    // The target is set before the page exists, so the window must open around -20 (-24 to -16).
    parameter (*processor, "LUFS Target").setValueNotifyingHost (parameter (*processor, "LUFS Target").convertTo0to1 (-20.0f));
    ProcessingTab page (*processor);
    EXPECT_EQ (page.getMultiMeter().getScaleFloor(), -24.0f); // opens round the current target
    EXPECT_EQ (page.getMultiMeter().getScaleTop(), -16.0f);

    automateFromAnotherThread (*processor, "LUFS Target", -23.0f);
    // The automation arrived on another thread, and the page still shows the old target until
    // applyPendingChanges() runs on this thread.
    EXPECT_EQ (page.getMultiMeter().getTarget(), -20.0f); // nothing applied off the message thread
    page.applyPendingChanges();                           // one tick
    EXPECT_EQ (page.getMultiMeter().getTarget(), -23.0f);
    EXPECT_EQ (page.getMultiMeter().getScaleFloor(), -27.0f);
    EXPECT_EQ (page.getMultiMeter().getScaleTop(), -19.0f);
    EXPECT_EQ (page.getMultiMeter().getReadout().target, -23.0f);

    // The page's own timer does the same.
    automateFromAnotherThread (*processor, "LUFS Target", -14.0f);
    // This time no apply call is made: pumping the message loop lets the page's timer apply -14.
    EXPECT_TRUE (pumpUntil ([&] { return page.getMultiMeter().getTarget() == -14.0f; }));
}

TEST (ProcessingTab, GateToZeroRestoresBandScalesOnTheTimer)
{
    PageFixture<ProcessingTab> f;
    auto& page = *f.page;
    for (int i = 0; i < ProcessingTab::bandMeterCount; ++i)
        page.getGRMeter (i).setScale (-20.0f, 20.0f);

    automateFromAnotherThread (*f.processor, "Gate to Zero", 0.0f);
    // Only meter 0 is checked before the apply call; it still has the scale set above.
    EXPECT_EQ (page.getGRMeter (0).getScaleMin(), -20.0f);
    page.applyPendingChanges();
    for (int i = 0; i < ProcessingTab::bandMeterCount; ++i)
        EXPECT_EQ (page.getGRMeter (i).getScaleMin(), -40.0f) << i;
    // Meter 4 is not a band meter. It ends with its own minimum of -10.
    EXPECT_EQ (page.getGRMeter (4).getScaleMin(), -10.0f);
}

TEST (LoudnessTab, TargetReachesAllMetersOnTheNextTick)
{
    auto processor = makeProcessor();
    parameter (*processor, "LUFS Target").setValueNotifyingHost (parameter (*processor, "LUFS Target").convertTo0to1 (-20.0f));
    LoudnessTab page (*processor);
    for (int i = 0; i < LoudnessTab::loudnessMeterCount; ++i)
        EXPECT_EQ (page.getLoudnessMeter (i).getTarget(), -20.0f) << i; // from the first paint

    automateFromAnotherThread (*processor, "LUFS Target", -23.0f);
    EXPECT_EQ (page.getLoudnessMeter (0).getTarget(), -20.0f);
    page.applyPendingTarget();
    for (int i = 0; i < LoudnessTab::loudnessMeterCount; ++i)
    {
        const auto& meter = page.getLoudnessMeter (i);
        EXPECT_EQ (meter.getTarget(), -23.0f) << i;
        EXPECT_EQ (meter.getBar().target, -23.0f) << i;
        EXPECT_EQ (meter.getReadout().target, -23.0f) << i;
        // Applying a new target also clears the hold count in both the bar and the readout of
        // every meter.
        EXPECT_EQ (meter.getBar().holdCount, 0) << i;
        EXPECT_EQ (meter.getReadout().holdCount, 0) << i;
    }

    automateFromAnotherThread (*processor, "LUFS Target", -18.0f);
    EXPECT_TRUE (pumpUntil ([&] { return page.getLoudnessMeter (2).getTarget() == -18.0f; }));
}

TEST (LoudnessTab, ModeButtonsFollowAutomation)
{
    PageFixture<LoudnessTab> f;
    auto& page = *f.page;
    struct Case
    {
        const char* id;
        OlventTextButton& button;
    };
    // Each case sets its parameter to on and back to off from another thread. The button's toggle
    // state may only change once the message loop runs.
    for (const auto& c : { Case { "AES Loudness Mode", page.getModeButton() }, Case { "60 second Window", page.getWindowButton() } })
    {
        EXPECT_FALSE (c.button.getToggleState()) << c.id;
        automateFromAnotherThread (*f.processor, c.id, 1.0f);
        EXPECT_FALSE (c.button.getToggleState()) << c.id; // not touched off the message thread
        EXPECT_TRUE (pumpUntil ([&] { return c.button.getToggleState(); })) << c.id;
        automateFromAnotherThread (*f.processor, c.id, 0.0f);
        EXPECT_TRUE (pumpUntil ([&] { return ! c.button.getToggleState(); })) << c.id;
    }
    // Each button maps its on and off states to fixed words.
    EXPECT_EQ (page.getModeButton().getOnWords(), juce::StringArray ("Bypass"));
    EXPECT_EQ (page.getModeButton().getOffWords(), juce::StringArray ("Active"));
    EXPECT_EQ (page.getWindowButton().getOnWords(), juce::StringArray ("Dynamic"));
    EXPECT_EQ (page.getWindowButton().getOffWords(), juce::StringArray ("Tight"));
}

TEST (LoudnessTab, ResetDropsTheHeldValues)
{
    PageFixture<LoudnessTab> f;
    auto& page = *f.page;
    // Half a second of noise gives the momentary meter a reading; the silence after it takes it away.
    auto run = [&f] (float level, int blocks) {
        // A new Random with seed 7 on each call makes every run produce the same noise.
        juce::Random random (7);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < 512; ++n)
                    block.setSample (ch, n, level * (2.0f * random.nextFloat() - 1.0f));
            // Blocks are processed directly on the test thread. 48 blocks of 512 samples at 48 kHz
            // is about half a second.
            f.processor->processBlock (block, midi);
        }
    };
    run (0.3f, 48);
    std::array<float, LoudnessTab::loudnessMeterCount> held {};
    for (int i = 0; i < LoudnessTab::loudnessMeterCount; ++i)
    {
        page.getLoudnessMeter (i).poll();
        // One poll gives each meter its held value before the silence.
        held[(size_t) i] = page.getLoudnessMeter (i).getHeld();
    }
    // Without a reading on meter 0, the drop checked below could not happen.
    ASSERT_GT (held[0], OlventLoudnessMeter::noReading);
    run (0.0f, 48);

    // After the silence, a click on reset must lower the held values. Those values are only
    // observed after the message loop runs.
    page.getResetButton().triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return page.getLoudnessMeter (0).getHeld() < held[0]; }));
    for (int i = 0; i < LoudnessTab::loudnessMeterCount; ++i)
        EXPECT_LE (page.getLoudnessMeter (i).getHeld(), held[(size_t) i]);
}

TEST (LevelsPanel, ToggleChoosesFeedAndHidesFreezeMarker)
{
    struct Case
    {
        tavrin::tab_type tab;
        const juce::Identifier& property;
    };
    for (const auto& c : { Case { tavrin::processingTab, IDs::levelsToggleA }, Case { tavrin::loudnessTab, IDs::levelsToggleB } })
    {
        auto processor = makeProcessor();
        auto& tree = processor->getValueTreeState().state;
        OlventLevels levels (*processor, c.tab);
        levels.setSize (207, 374);
        // The toggle mirrors the stored property, and the freeze marker is shown only while the
        // toggle is off.
        const bool before = tree.getProperty (c.property);
        EXPECT_EQ (levels.getToggle().getToggleState(), before);
        EXPECT_EQ (levels.getFreezeSlider().isVisible(), ! before); // the marker belongs to the input

        levels.getToggle().triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return levels.getToggle().getToggleState() != before; }));
        // A click flips three things together: the processor's levelsShowOutput, the tree
        // property, and the marker's visibility.
        EXPECT_EQ (processor->levelsShowOutput.load(), ! before);
        EXPECT_EQ ((bool) tree.getProperty (c.property), ! before);
        EXPECT_EQ (levels.getFreezeSlider().isVisible(), before);

        tree.setProperty (c.property, before, nullptr);
        // Writing the property directly does nothing to the panel until loadButtonState() re-reads
        // it.
        levels.loadButtonState();
        EXPECT_EQ (levels.getToggle().getToggleState(), before);
        EXPECT_EQ (levels.getFreezeSlider().isVisible(), ! before);
    }
}

TEST (CodecTab, ChoiceSetsCodecAndProcessingButtonFollows)
{
    PageFixture<CodecTab> f;
    ProcessingTab processing (*f.processor);
    auto& page = *f.page;

    page.getChoice (2).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return page.getChoice (2).getToggleState(); }));
    // Choice index 2 of four choices (0 to 3) is stored as the normalised value 2/3.
    EXPECT_FLOAT_EQ (parameter (*f.processor, "CODEC").getValue(), 2.0f / 3.0f);
    for (int i : { 0, 1, 3 })
        EXPECT_FALSE (page.getChoice (i).getToggleState()) << i;
    // The processing tab, built on the same processor, picks up the codec change and shows the
    // codec's name on its button.
    EXPECT_TRUE (pumpUntil ([&] { return processing.getCodecButton().getButtonText() == "HEAAC"; }));

    // Clicking the choice that is on leaves it on.
    page.getChoice (2).triggerClick();
    pumpFor (100);
    EXPECT_TRUE (page.getChoice (2).getToggleState());
}

TEST (CodecTab, MirrorsAutomationOnTheMessageThread)
{
    PageFixture<CodecTab> f;
    auto& page = *f.page;

    // Count what reaches the host, to see that the mirror sends nothing back.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        // Counts every value change of the Mono Bass parameter. If the page mirrored automation by
        // setting the parameter itself, the count would go above 2.
        std::atomic<int> changes { 0 };
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } counter;
    auto& monoBass = parameter (*f.processor, "Mono Bass");
    monoBass.addListener (&counter);

    // CODEC is given the plain value 3, which is the last choice.
    automateFromAnotherThread (*f.processor, "CODEC", 3.0f);
    automateFromAnotherThread (*f.processor, "Mono Bass", 1.0f);
    EXPECT_TRUE (page.getChoice (0).getToggleState()); // untouched until the message thread runs
    EXPECT_FALSE (page.getMonoBassButton().getToggleState());

    // One reload call applies both pending changes, the codec choice and Mono Bass.
    page.applyPendingReload();
    EXPECT_TRUE (page.getChoice (3).getToggleState());
    for (int i : { 0, 1, 2 })
        EXPECT_FALSE (page.getChoice (i).getToggleState()) << i;
    EXPECT_TRUE (page.getMonoBassButton().getToggleState());

    automateFromAnotherThread (*f.processor, "Mono Bass", 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! page.getMonoBassButton().getToggleState(); }));
    // The extra pump gives any echo time to arrive before the count is read.
    pumpFor (100);
    EXPECT_EQ (counter.changes.load(), 2); // the two automation steps, no echo
    // The listener is removed while counter is still in scope, so the parameter keeps no pointer
    // to it.
    monoBass.removeListener (&counter);

    // Clicking the button still writes Mono Bass through to the parameter.
    page.getMonoBassButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return monoBass.getValue() == 1.0f; }));
}

namespace
{
// Builds a page in storage that is scribbled over once the page is destroyed, so that a
// listener left behind would call through garbage and crash the test.
template <typename Page>
void automateAfterDestruction (const std::vector<juce::String>& ids)
{
    auto processor = makeProcessor();
    // The storage is static, one block for each Page type, and is aligned and sized to hold
    // exactly one Page.
    alignas (Page) static unsigned char storage[sizeof (Page)];
    // Placement new constructs the page in that storage, and its destructor is then called by
    // hand, without freeing the storage.
    auto* page = new (storage) Page (*processor);
    page->setSize (kPageWidth, kPageHeight);
    page->~Page();
    // Overwrites the destroyed page with a fixed byte pattern, so any call through it reads
    // garbage.
    std::memset (storage, 0xa5, sizeof (storage));

    for (const auto& id : ids)
    {
        // Drives each parameter to its range end from another thread and then back to 0 on this
        // one, to reach any listener still registered.
        automateFromAnotherThread (*processor, id, parameter (*processor, id).getNormalisableRange().end);
        parameter (*processor, id).setValueNotifyingHost (0.0f);
    }
    // Dispatches for 50 ms so that any asynchronous updates queued by the automation run against
    // the overwritten storage.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
} // namespace

TEST (Pages, AutomationAfterCloseReachesNoDestroyedListener)
{
    const std::vector<juce::String> ids { "LUFS Target", "Gate to Zero", "CODEC", "Mono Bass", "AES Loudness Mode",
                                          "60 second Window", "Detail", "Freeze Gate Threshold" };
    automateAfterDestruction<ProcessingTab> (ids);
    automateAfterDestruction<LoudnessTab> (ids);
    automateAfterDestruction<CodecTab> (ids);
    // The test only fails by crashing. SUCCEED() records an explicit pass.
    SUCCEED();
}

TEST (Editor, OpensWithTheStoredLevelsChoices)
{
    auto processor = makeProcessor();
    auto& tree = processor->getValueTreeState().state;
    tree.setProperty (IDs::levelsToggleA, true, nullptr);
    tree.setProperty (IDs::levelsToggleB, false, nullptr);
    // levelsShowOutput starts out different from property A, so the test can see the editor copy A
    // into it.
    processor->levelsShowOutput = false;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto* tabs = findTabs (*editor);
    ASSERT_NE (tabs, nullptr);
    auto* processing = dynamic_cast<ProcessingTab*> (tabs->getTabContentComponent (0));
    auto* loudness = dynamic_cast<LoudnessTab*> (tabs->getTabContentComponent (1));
    ASSERT_TRUE (processing != nullptr && loudness != nullptr);

    // The processing tab's choice goes to the processor; both panels show their stored choice.
    EXPECT_TRUE (processor->levelsShowOutput.load());
    EXPECT_TRUE (processing->getLevels().getToggle().getToggleState());
    EXPECT_FALSE (loudness->getLevels().getToggle().getToggleState());
    // The processing panel shows the output, so its freeze marker is hidden.
    EXPECT_FALSE (processing->getLevels().getFreezeSlider().isVisible());
}

TEST (Editor, SessionRestoreReloadsTheLevelsToggles)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto* tabs = findTabs (*editor);
    ASSERT_NE (tabs, nullptr);
    auto* processing = dynamic_cast<ProcessingTab*> (tabs->getTabContentComponent (0));
    auto* loudness = dynamic_cast<LoudnessTab*> (tabs->getTabContentComponent (1));
    ASSERT_TRUE (processing != nullptr && loudness != nullptr);

    auto tree = processor->getValueTreeState().copyState();
    // Inverting both stored properties guarantees that the restored state differs from what the
    // pages show.
    const bool storedA = ! (bool) tree.getProperty (IDs::levelsToggleA);
    const bool storedB = ! (bool) tree.getProperty (IDs::levelsToggleB);
    tree.setProperty (IDs::levelsToggleA, storedA, nullptr);
    tree.setProperty (IDs::levelsToggleB, storedB, nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
    // Restores the state as a host does on session load: the tree is serialised as XML into binary
    // and passed to setStateInformation.
    processor->setStateInformation (block.getData(), (int) block.getSize());

    // The toggles reload on the message thread, so the loop is pumped until each one shows its
    // stored value.
    EXPECT_TRUE (pumpUntil ([&] { return processing->getLevels().getToggle().getToggleState() == storedA; }));
    EXPECT_TRUE (pumpUntil ([&] { return loudness->getLevels().getToggle().getToggleState() == storedB; }));
    // The processor follows the processing tab's choice, A, and not the loudness tab's.
    EXPECT_EQ (processor->levelsShowOutput.load(), storedA);
    EXPECT_EQ (processing->getLevels().getFreezeSlider().isVisible(), ! storedA);
}
