// libFuzzer target around one entry point, named by TAVRIN_FUZZ_ENTRY at compile time.
#include "EntryPoints.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The fuzzing thread is the message thread; the framework stays up until the process ends.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto problem = tavrin::fuzz::TAVRIN_FUZZ_ENTRY (data, size);
    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "invariant broken: %s\n", problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
