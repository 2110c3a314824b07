#include "tests/support/TestMain.h"

int main (int argc, char** argv)
{
    // Behave as an application of our own: on an X display the framework then installs its X error
    // handlers, as it does in the app, instead of leaving Xlib's exit-on-error default.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    return tavrin::test::runTests (argc, argv, "tavrin-deliver-tests");
}
