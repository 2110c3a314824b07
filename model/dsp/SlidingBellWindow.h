#pragma once

#include "LanePair.h"
#include "SmoothingWindows.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace tavrin
{
// The same weighted sum as WindowedHistory with a Blackman-Harris window of N taps, in O(1) per
// step. The window is a0 - a1 cos(k t) + a2 cos(2 k t) - a3 cos(3 k t) with t = 2 pi / (N - 1),
// so the sum is a0 R - a1 Re Z1 + a2 Re Z2 - a3 Re Z3 (scaled to unit window sum), where R is the
// plain sum of the last N values and Zm = sum_k x[n - k] e^(i m k t). Since e^(i m (N - 1) t) = 1,
//     R  <- R + x - x_old,
//     Zm <- x + e^(i m t) (Zm - x_old),       x_old = x[n - N], the value that drops out.
// The recursions sit on the unit circle, so rounding errors would random-walk: every N steps the
// sums are rebuilt from the stored values. Lane = LanePair runs two windows at once (the same
// operations on each lane as one window on doubles).
template <std::size_t N, class Lane = double>
class SlidingBellWindow
{
public:
    Lane process (Lane x) noexcept
    {
        const Lane old = history[next];
        history[next] = x;
        next = next + 1 == N ? 0 : next + 1;

        if (next == 0)
        {
            rebuild();
        }
        else
        {
            plain = plain + (x - old);
            for (std::size_t m = 0; m < kHarmonics; ++m)
            {
                const Lane re = zReal[m] - old;
                const Lane im = zImag[m];
                zReal[m] = x + (kLaneTwiddle.cosine[m] * re - kLaneTwiddle.sine[m] * im);
                zImag[m] = kLaneTwiddle.sine[m] * re + kLaneTwiddle.cosine[m] * im;
            }
        }
        return kLaneWeight.plain * plain + (kLaneWeight.harmonic[0] * zReal[0] + kLaneWeight.harmonic[1] * zReal[1])
               + kLaneWeight.harmonic[2] * zReal[2];
    }

    void clear() noexcept
    {
        history.fill (LaneOps<Lane>::broadcast (0.0));
        next = 0;
        plain = LaneOps<Lane>::broadcast (0.0);
        zReal = {};
        zImag = {};
    }

private:
    static constexpr std::size_t kHarmonics = 3;

    struct Twiddle
    {
        std::array<double, kHarmonics> cosine, sine;
    };
    struct Weights
    {
        double plain;
        std::array<double, kHarmonics> harmonic;
    };
    struct Table
    {
        std::array<std::array<double, N>, kHarmonics> cosine, sine;   // e^(i m k t), k = age of the value
    };

    static Twiddle twiddle() noexcept
    {
        Twiddle t {};
        for (std::size_t m = 0; m < kHarmonics; ++m)
        {
            const double a = 2.0 * smoothing_windows::kPi * static_cast<double> (m + 1) / static_cast<double> (N - 1);
            t.cosine[m] = std::cos (a);
            t.sine[m] = std::sin (a);
        }
        return t;
    }

    static Weights weights() noexcept
    {
        const auto& c = smoothing_windows::kBlackmanHarris;
        const double sum = smoothing_windows::blackmanHarrisSum<N>();
        return { c[0] / sum, { -c[1] / sum, c[2] / sum, -c[3] / sum } };
    }

    static Table table() noexcept
    {
        Table t {};
        for (std::size_t m = 0; m < kHarmonics; ++m)
            for (std::size_t k = 0; k < N; ++k)
            {
                const double a = 2.0 * smoothing_windows::kPi * static_cast<double> ((m + 1) * k) / static_cast<double> (N - 1);
                t.cosine[m][k] = std::cos (a);
                t.sine[m][k] = std::sin (a);
            }
        return t;
    }

    // The sums from the stored values; `next` is 0, so the newest value sits at N - 1.
    void rebuild() noexcept
    {
        Lane p = LaneOps<Lane>::broadcast (0.0);
        std::array<Lane, kHarmonics> re {}, im {};
        for (std::size_t k = 0; k < N; ++k)
        {
            const Lane v = history[N - 1 - k];
            p = p + v;
            for (std::size_t m = 0; m < kHarmonics; ++m)
            {
                re[m] = re[m] + kTable.cosine[m][k] * v;
                im[m] = im[m] + kTable.sine[m][k] * v;
            }
        }
        plain = p;
        zReal = re;
        zImag = im;
    }

    // The step's constants, each already in every lane.
    struct LaneTwiddle
    {
        std::array<Lane, kHarmonics> cosine, sine;
    };
    struct LaneWeights
    {
        Lane plain;
        std::array<Lane, kHarmonics> harmonic;
    };
    static LaneTwiddle laneTwiddle() noexcept
    {
        const Twiddle t = twiddle();
        LaneTwiddle l {};
        for (std::size_t m = 0; m < kHarmonics; ++m)
        {
            l.cosine[m] = LaneOps<Lane>::broadcast (t.cosine[m]);
            l.sine[m] = LaneOps<Lane>::broadcast (t.sine[m]);
        }
        return l;
    }
    static LaneWeights laneWeights() noexcept
    {
        const Weights w = weights();
        LaneWeights l { LaneOps<Lane>::broadcast (w.plain), {} };
        for (std::size_t m = 0; m < kHarmonics; ++m)
            l.harmonic[m] = LaneOps<Lane>::broadcast (w.harmonic[m]);
        return l;
    }

    static inline const LaneTwiddle kLaneTwiddle = laneTwiddle();
    static inline const LaneWeights kLaneWeight = laneWeights();
    static inline const Table kTable = table();

    std::array<Lane, N> history {};
    std::size_t next = 0;   // slot of the oldest value, overwritten by the next one
    Lane plain {};
    std::array<Lane, kHarmonics> zReal {}, zImag {};
};
} // namespace tavrin
