/*
 * Measures stereo true peak in dBFS with libebur128, buffering interleaved samples and handing
 * them over 4800 frames at a time.
 */
#pragma once

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavrin::test
{
// True peak of a stereo signal with 4x oversampling (libebur128's BS.1770 true-peak meter).
class TruePeakMeter
{
public:
    TruePeakMeter() : state (ebur128_init (2, 48000, EBUR128_MODE_TRUE_PEAK)) {}
    ~TruePeakMeter() { ebur128_destroy (&state); }
    // Copying is deleted because the destructor frees the state, so a copy would free it twice.
    TruePeakMeter (const TruePeakMeter&) = delete;
    TruePeakMeter& operator= (const TruePeakMeter&) = delete;

    void add (double left, double right)
    {
        pending.push_back (left);
        pending.push_back (right);
        // 2 * 4800 doubles make 4800 stereo frames, 100 ms at 48 kHz.
        if (pending.size() >= 2 * 4800)
            flush();
    }

    double truePeakDb()
    {
        // Samples still in the buffer are flushed first so they count toward the peak.
        flush();
        double left = 0.0, right = 0.0;
        ebur128_true_peak (state, 0, &left);
        ebur128_true_peak (state, 1, &right);
        return 20.0 * std::log10 (std::max (left, right));
    }

private:
    void flush()
    {
        // The frame count is half the number of buffered doubles, because the samples are
        // interleaved left and right.
        if (! pending.empty())
            ebur128_add_frames_double (state, pending.data(), pending.size() / 2);
        pending.clear();
    }

    ebur128_state* state;
    std::vector<double> pending;
};
} // namespace tavrin::test
