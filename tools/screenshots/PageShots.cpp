// Opens the editor in a real window, plays the demo programme through the processor in real
// time on a thread of its own (as a host's audio thread would) and captures each tab page
// twice, a second apart.
//
//   tavrinq7s-page-shots <output folder>
//
// Prints, per page, how many pixels differ between its two captures.

#include "../../processor/PluginProcessor.h"
#include "../render/DemoProgramme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
constexpr int kBlockSize = 512;
constexpr int kSettleMs = 2500;
constexpr int kGapMs = 1000;

// Feeds the looped demo programme through the processor at the pace of real audio.
class AudioFeed : public juce::Thread
{
public:
    AudioFeed (TavrinQ7AudioProcessor& p, juce::AudioBuffer<float> programme)
        : Thread ("audio feed"), processor (p), source (std::move (programme)), block (2, kBlockSize)
    {
    }

    ~AudioFeed() override { stopThread (2000); }

    void run() override
    {
        using clock = std::chrono::steady_clock;
        const auto blockTime = std::chrono::duration<double> (kBlockSize / tavrin::render::kDemoSampleRate);
        auto due = clock::now();
        juce::MidiBuffer midi;
        int position = 0;
        while (! threadShouldExit())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlockSize; ++i)
                    block.setSample (ch, i, source.getSample (ch, (position + i) % source.getNumSamples()));
            position = (position + kBlockSize) % source.getNumSamples();
            processor.processBlock (block, midi);
            due += std::chrono::duration_cast<clock::duration> (blockTime);
            std::this_thread::sleep_until (due);
        }
    }

private:
    TavrinQ7AudioProcessor& processor;
    juce::AudioBuffer<float> source;
    juce::AudioBuffer<float> block;
};

juce::TabbedComponent* findTabs (juce::Component& c)
{
    if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&c))
        return tabs;
    for (auto* child : c.getChildren())
        if (auto* tabs = findTabs (*child))
            return tabs;
    return nullptr;
}

void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The window as the X server shows it when ffmpeg can grab it, else as the window paints itself.
juce::Image capture (juce::Component& window, const juce::File& file)
{
    const auto area = window.getScreenBounds();
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    juce::ChildProcess grab;
    const juce::StringArray command { "ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab",
                                      "-video_size", juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()),
                                      "-i", display + "+" + juce::String (area.getX()) + "," + juce::String (area.getY()),
                                      "-frames:v", "1", file.getFullPathName() };
    if (display.isNotEmpty() && grab.start (command) && grab.waitForProcessToFinish (10000) && grab.getExitCode() == 0)
        if (auto image = juce::ImageFileFormat::loadFrom (file); image.isValid())
            return image;

    auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    juce::FileOutputStream out (file);
    if (out.openedOk())
    {
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    return image;
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();

    TavrinQ7AudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, tavrin::render::kDemoSampleRate, kBlockSize);
    processor.prepareToPlay (tavrin::render::kDemoSampleRate, kBlockSize);

    int result = 0;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        juce::DocumentWindow window ("TavrinQ7s", juce::Colours::black, 0, true);
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);

        AudioFeed feed (processor, tavrin::render::makeDemoProgramme());
        feed.startThread (juce::Thread::Priority::highest);

        auto* tabs = findTabs (*editor);
        const juce::StringArray names { "processing", "loudness", "codec" };
        for (int page = 0; page < names.size(); ++page)
        {
            if (tabs != nullptr)
                tabs->setCurrentTabIndex (page);
            runFor (kSettleMs);
            const auto first = capture (window, folder.getChildFile (names[page] + "-1.png"));
            runFor (kGapMs);
            const auto second = capture (window, folder.getChildFile (names[page] + "-2.png"));
            const int changed = countDifferentPixels (first, second);
            std::printf ("%s: %d pixels changed in 1 s\n", names[page].toRawUTF8(), changed);
            if (tabs == nullptr)
                break;
        }
        feed.stopThread (2000);
        window.clearContentComponent();
        processor.editorBeingDeleted (editor.get());
    }
    return result;
}
