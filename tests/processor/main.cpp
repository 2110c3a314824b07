/*
 * Runs the processor tests through the shared runner under their suite name.
 */
#include "tests/support/TestMain.h"

int main (int argc, char** argv)
{
    return tavrin::test::runTests (argc, argv, "tavrin-processor-tests");
}
