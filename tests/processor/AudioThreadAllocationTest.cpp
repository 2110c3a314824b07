/*
 * Checks that the processor's audio callback neither allocates nor takes a mutex. Global operator
 * new/delete are replaced by malloc/free wrappers, and pthread_mutex_lock/trylock are interposed.
 * Each of these bumps a thread-local counter, but only while a CountOnThisThread scope is alive on
 * that thread. The first test shows that the counters see a plain new, a std::mutex and a
 * juce::CriticalSection. The second drives prepared processors through uneven block sizes,
 * parameter moves, a preset reload and both bypass paths, and sums the counts taken around each
 * process call.
 */
#include "ProcessorTestUtils.h"
#include "tests/model/ReferenceProgramme.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

// Counts heap allocations and mutex locks made by the thread that is inside a marked region. This
// binary replaces the global operator new/delete and interposes pthread_mutex_lock/trylock, so
// every allocation and every framework or standard-library lock is seen.
namespace
{
// The counters are thread_local, so work done by other threads never reaches the counts of the
// thread inside a scope.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long locks = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    // A request for zero bytes is raised to one, so a zero-size new gets a real pointer and never
    // throws because malloc(0) returned null.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;
    void* p = nullptr;
    // posix_memalign needs an alignment of at least sizeof(void*), so a smaller request such as 4
    // is raised to pointer size.
    if (posix_memalign (&p, std::max (sizeof (void*), static_cast<std::size_t> (alignment)), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}

using LockFunction = int (*) (pthread_mutex_t*);
// RTLD_NEXT finds the next definition after this binary's own, which lets the interposed functions
// below forward to the real lock.
LockFunction realLock = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
LockFunction realTryLock = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));

// The constructor zeroes the counters before it turns counting on, so each scope starts from zero;
// the destructor stops counting but keeps the totals.
struct CountOnThisThread
{
    CountOnThisThread()
    {
        allocations = 0;
        locks = 0;
        counting = true;
    }
    ~CountOnThisThread() { counting = false; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms reuse the throwing allocator and turn any exception into nullptr.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every delete form calls free, because both allocators hand out memory from malloc or
// posix_memalign.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    if (counting)
        ++locks;
    // A call is counted before it is forwarded, so a lock that blocks still counts once.
    return realLock (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    if (counting)
        ++locks;
    return realTryLock (m);
}

using namespace tavrin::test;

TEST (AudioThread, CountersSeeAllocationsAndLocks)
{
    std::mutex mutex;
    CountOnThisThread scope;
    // This is the single expected allocation; the delete is not counted.
    auto* p = new int (3);
    delete p;
    {
        const std::lock_guard<std::mutex> lock (mutex);
    }
    juce::CriticalSection section;
    {
        const juce::ScopedLock lock (section);
    }
    // The two scoped locks, one std::mutex and one CriticalSection, account for the expected count
    // of 2.
    EXPECT_EQ (allocations, 1);
    EXPECT_EQ (locks, 2);
}

// Blocks of every size up to the prepared maximum, with parameter moves, a preset reload and
// both bypass paths between them: processBlock neither allocates nor locks.
TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    for (int maximumBlock : { 32, 64, 512, 4096 })
    {
        // Each maximum block size gets a freshly prepared processor, so its buffers are sized for
        // that maximum.
        auto p = makePreparedProcessor (maximumBlock);
        ReferenceProgramme source;
        juce::AudioBuffer<float> block (2, maximumBlock);
        juce::MidiBuffer midi;
        long allocated = 0, locked = 0;
        // Blocks cycle by round % 6: full, one sample, just over half (33 for a maximum of 64),
        // full, empty, full.
        const int sizes[] = { maximumBlock, 1, maximumBlock / 2 + 1, maximumBlock, 0, maximumBlock };
        for (int round = 0; round < 40; ++round)
        {
            // Message-thread work between blocks: parameter moves and a preset reload.
            if (round % 8 == 3)
            {
                setParameter (*p, "Drive", (float) (round % 35));
                setParameter (*p, "CODEC", (float) (round % 4));
                setParameter (*p, "LUFS Target", -10.0f - (float) (round % 15));
            }
            if (round == 17)
                p->currentPresetChanged ("preset");
            // Rounds 24 to 27 take the flag-driven bypass inside processBlock; rounds 32 and 33
            // call processBlockBypassed directly.
            p->bypassed.store (round >= 24 && round < 28);

            const int n = sizes[round % 6];
            // avoidReallocating is true and n never exceeds the prepared size, so the buffer
            // shrinks in place.
            block.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                const auto x = source.next();
                block.setSample (0, i, (float) x[0]);
                block.setSample (1, i, (float) x[1]);
            }
            {
                // Only the process call sits inside the scope, so filling the block and the test's
                // own work are not counted.
                CountOnThisThread scope;
                if (round >= 32 && round < 34)
                    p->processBlockBypassed (block, midi);
                else
                    p->processBlock (block, midi);
                // The counts are added up before the scope ends, because the next scope resets
                // them.
                allocated += allocations;
                locked += locks;
            }
        }
        EXPECT_EQ (allocated, 0) << "maximum block " << maximumBlock;
        EXPECT_EQ (locked, 0) << "maximum block " << maximumBlock;
    }
}
