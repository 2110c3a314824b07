#include "tests/model/FlushDenormals.h"

#include <benchmark/benchmark.h>

// Every model benchmark runs with denormals flushed, as the processor runs the model.
int main (int argc, char** argv)
{
    const tavrin::test::ScopedFlushDenormals flushDenormals;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
