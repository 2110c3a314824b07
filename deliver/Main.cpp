/*
 * Starts the application. It installs the shared look and feel, opens the settings store and the
 * window, and queues any files named on the command line, both at start-up and when another
 * instance is launched. Shutdown tears these down in reverse order.
 */
#include "deliver/DeliverWindow.h"


namespace
{
class DeliverApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "TavrinQ7s Deliver"; }
    const juce::String getApplicationVersion() override { return TAVRIN_DELIVER_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); // alert windows and file choosers too
        store = std::make_unique<tavrin::deliver::SettingsStore>();
        window = std::make_unique<tavrin::deliver::DeliverWindow> (*store);
        // Closing the window quits the application.
        window->onClose = [this] { systemRequestedQuit(); };
        window->setVisible (true);
        addFiles (commandLine);
    }

    void anotherInstanceStarted (const juce::String& commandLine) override { addFiles (commandLine); }

    void shutdown() override
    {
        // The window goes first because its content holds a reference to the store.
        window.reset();
        store.reset();
        // Cleared before the lookAndFeel member is destroyed along with the application object.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

private:
    // Files named on the command line (as a file manager's "Open with" passes them) join the queue.
    void addFiles (const juce::String& commandLine)
    {
        juce::StringArray paths;
        // Quoted arguments stay whole, so paths with spaces survive. Relative paths are resolved
        // against the working directory.
        for (const auto& argument : juce::StringArray::fromTokens (commandLine, true))
            if (argument.isNotEmpty())
                paths.add (juce::File::getCurrentWorkingDirectory().getChildFile (argument.unquoted()).getFullPathName());
        if (! paths.isEmpty())
            window->getContent().addFiles (paths);
    }

    tavrin::deliver::DeliverLookAndFeel lookAndFeel;
    std::unique_ptr<tavrin::deliver::SettingsStore> store;
    std::unique_ptr<tavrin::deliver::DeliverWindow> window;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (DeliverApp)
JUCE_MAIN_FUNCTION_DEFINITION
