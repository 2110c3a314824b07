/*
 * Counts the CPUs this process may use, preferring the Linux affinity mask and otherwise the
 * hardware count.
 */
#include "delivery/UsableCores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tavrin::render
{
int usableCores()
{
#if defined(__linux__)
    cpu_set_t mask;
    CPU_ZERO (&mask);
    if (sched_getaffinity (0, sizeof (mask), &mask) == 0)
        return std::max (1, CPU_COUNT (&mask));
#endif
    // hardware_concurrency may report 0; the max turns that into 1.
    return (int) std::max (1u, std::thread::hardware_concurrency());
}
} // namespace tavrin::render
