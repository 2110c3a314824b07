// Opens the editor in a real window and captures each tab page once before any audio has been
// processed (what a host on a stopped transport shows: empty meters, "-Inf" read-outs), then
// plays the demo programme through the processor in real time on a thread of its own (as a
// host's audio thread would) and captures each page twice, a second apart.
//
//   tavrinq7s-page-shots <output folder>
//
// Writes <page>-before-audio.png, <page>-1.png and <page>-2.png for the pages processing,
// loudness and codec. Prints, per page, how many pixels differ between its two captures.

#include "../../processor/PluginProcessor.h"
#include "input/DemoProgramme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
constexpr int kBlockSize = 512;
constexpr int kBeforeAudioSettleMs = 1000;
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

// The window as the X server shows it when ffmpeg can grab it, else as the window paints itself.
juce::Image capture (juce::Component& window, const juce::File& file)
{
    const auto area = window.getScreenBounds();
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    juce::ChildProcess grab;
    const juce::StringArray command { "ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0",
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
// The capture run, one step per timer expiry so that the message loop is never nested:
// window up, each page captured before audio, then audio running and each page captured twice.
class CaptureSession : private juce::Timer
{
public:
    CaptureSession (const juce::File& outputFolder, std::function<void (int)> finished)
        : folder (outputFolder), onFinished (std::move (finished))
    {
        folder.createDirectory();
        processor.setPlayConfigDetails (2, 2, tavrin::render::kDemoSampleRate, kBlockSize);
        processor.prepareToPlay (tavrin::render::kDemoSampleRate, kBlockSize);

        editor.reset (processor.createEditorIfNeeded());
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        tabs = findTabs (*editor);

        for (int page = 0; page < pageNames.size(); ++page)
        {
            steps.push_back ({ 0, [this, page] { selectPage (page); } });
            steps.push_back ({ kBeforeAudioSettleMs, [this, page] { captureBeforeAudio (page); } });
        }
        steps.push_back ({ 0, [this] { feed.startThread (juce::Thread::Priority::highest); } });

        for (int page = 0; page < pageNames.size(); ++page)
        {
            steps.push_back ({ 0, [this, page] { selectPage (page); } });
            steps.push_back ({ kSettleMs, [this, page] { first = capture (*editor, shotFile (page, "1")); } });
            steps.push_back ({ kGapMs, [this, page] { compareWithFirst (page); } });
        }
        startTimer (1);
    }

    ~CaptureSession() override
    {
        stopTimer();
        feed.stopThread (2000);
        window.clearContentComponent();
    }

private:
    struct Step
    {
        int delayMs;
        std::function<void()> action;
    };

    void timerCallback() override
    {
        stopTimer();
        if (next == steps.size())
        {
            onFinished (result);
            return;
        }
        steps[next++].action();
        startTimer (next < steps.size() ? std::max (1, steps[next].delayMs) : 1);
    }

    void selectPage (int page)
    {
        if (tabs != nullptr)
            tabs->setCurrentTabIndex (page);
        else
            result = 1;
    }

    juce::File shotFile (int page, const juce::String& suffix) const
    {
        return folder.getChildFile (pageNames[page] + "-" + suffix + ".png");
    }

    void captureBeforeAudio (int page)
    {
        if (! capture (*editor, shotFile (page, "before-audio")).isValid())
            result = 1;
    }

    void compareWithFirst (int page)
    {
        const auto second = capture (*editor, shotFile (page, "2"));
        const int changed = countDifferentPixels (first, second);
        std::printf ("%s: %d pixels changed in 1 s\n", pageNames[page].toRawUTF8(), changed);
        // The codec page has no meters; the other two must show the audio moving.
        const bool hasMeters = page != pageNames.size() - 1;
        if (! first.isValid() || ! second.isValid() || changed < 0 || (hasMeters && changed == 0))
            result = 1;
        std::fflush (stdout);
    }

    const juce::File folder;
    std::function<void (int)> onFinished;
    const juce::StringArray pageNames { "processing", "loudness", "codec" };
    TavrinQ7AudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window { "TavrinQ7s", juce::Colours::black, 0, true };
    juce::TabbedComponent* tabs = nullptr;
    AudioFeed feed { processor, tavrin::render::makeDemoProgramme() };
    std::vector<Step> steps;
    size_t next = 0;
    juce::Image first;
    int result = 0;
};

// A standalone application, so that the framework installs its X error handlers.
class PageShotsApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "TavrinQ7s page shots"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        const auto arguments = juce::StringArray::fromTokens (commandLine, true);
        if (arguments.isEmpty())
        {
            std::fprintf (stderr, "usage: tavrinq7s-page-shots <output folder>\n");
            setApplicationReturnValue (2);
            quit();
            return;
        }
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0].unquoted());
        session = std::make_unique<CaptureSession> (folder, [this] (int result) {
            setApplicationReturnValue (result);
            quit();
        });
    }

    void shutdown() override { session.reset(); }

private:
    std::unique_ptr<CaptureSession> session;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (PageShotsApp)
JUCE_MAIN_FUNCTION_DEFINITION
