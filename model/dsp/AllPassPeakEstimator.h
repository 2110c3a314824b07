#pragma once

#include "LanePair.h"
#include "Lanes.h"
#include "NanSafe.h"
#include "Stereo.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace tavrin
{
// Inter-sample peak estimate without oversampling: per channel, the largest of |directGain*x|
// and |outputGain[i] * y_i|, where y_i is the output of the i-th of N first-order all-passes in
// series, A(z) = (k + z^-1)/(1 + k z^-1), one-multiplier form with state d:
//   e = x - k*d;  y = k*e + d;  d <- e.
// Candidates are taken in order; a NaN running maximum is replaced by the next candidate.
template <std::size_t N>
struct AllPassPeakEstimator
{
    static constexpr std::size_t kStages = N;

    struct Config
    {
        std::array<double, N> coefficient {};
        std::array<double, N> outputGain {};
        double directGain = 1.0;
    };

    // Per all-pass, the states of both channels.
    std::array<Stereo, N> state {};

    void setStates (const std::array<double, N>& initial) noexcept
    {
        for (std::size_t i = 0; i < N; ++i)
            state[i] = { initial[i], initial[i] };
    }

    // Lane = double takes the channels one after the other, LanePair both at once (the running
    // maximum chosen by compare masks); both give the same bits.
    template <class Lane = double>
    Stereo process (const Config& cfg, const Stereo& x) noexcept
    {
        using Ops = LaneOps<Lane>;
        Stereo peak;
        for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
        {
            const Lane in = Ops::load (&x[c]);
            Lane m = Ops::abs (cfg.directGain * in);
            Lane u = in;
            for (std::size_t i = 0; i < N; ++i)
            {
                const Lane d = Ops::load (&state[i][c]);
                const Lane e = u - cfg.coefficient[i] * d;
                u = cfg.coefficient[i] * e + d;
                Ops::store (e, &state[i][c]);
                m = Ops::larger (m, Ops::abs (cfg.outputGain[i] * u));
            }
            Ops::store (m, &peak[c]);
        }
        return peak;
    }
};

// The estimator's step over a lane type V (double, or Lanes<M> for M lanes at once) with the
// all-pass states of those lanes: the same results per lane as AllPassPeakEstimator::process.
// With a finite, non-zero direct gain the direct candidate is NaN exactly when the input is, and
// then every candidate is NaN: the running maximum only needs a plain max (a NaN candidate never
// wins it) and, for a NaN input, the last candidate in place of the first.
template <class V, std::size_t N>
inline V allPassPeakStep (const typename AllPassPeakEstimator<N>::Config& cfg, std::array<V, N>& state, const V& x) noexcept
{
    const auto run = [&] (auto larger) {
        V m = absOf (V (cfg.directGain) * x);
        V u = x;
        V candidate = m;
        for (std::size_t i = 0; i < N; ++i)
        {
            const V e = u - V (cfg.coefficient[i]) * state[i];
            u = V (cfg.coefficient[i]) * e + state[i];
            state[i] = e;
            candidate = absOf (V (cfg.outputGain[i]) * u);
            m = larger (m, candidate);
        }
        return std::pair { m, candidate };
    };
    if (cfg.directGain != 0.0 && std::isfinite (cfg.directGain))
    {
        const auto [m, last] = run ([] (const V& a, const V& b) { return greaterOf (b, a); });
        return maxOf (m, last);
    }
    return run ([] (const V& a, const V& b) { return maxOf (a, b); }).first;
}

// A stereo estimator's step over the policy's Lane: double takes AllPassPeakEstimator::process,
// LanePair both channels at once through allPassPeakStep. Both give the same bits.
template <class Lane, std::size_t N>
inline Stereo stereoPeakStep (AllPassPeakEstimator<N>& estimator, const typename AllPassPeakEstimator<N>::Config& cfg,
                              const Stereo& x) noexcept
{
    if constexpr (std::is_same_v<Lane, double>)
        return estimator.process (cfg, x);
    else
    {
        std::array<Lanes<2>, N> states;
        for (std::size_t i = 0; i < N; ++i)
            states[i].pairs[0] = LanePair::of (estimator.state[i]);
        const Lanes<2> peak = allPassPeakStep (cfg, states, Lanes<2>::of (x));
        for (std::size_t i = 0; i < N; ++i)
            states[i].pairs[0].store (estimator.state[i].data());
        return { peak[0], peak[1] };
    }
}

// The fifteen per-instance values of the band compensators' peak estimator.
struct CompensatorParams
{
    double initialState1 = 0.0;
    double coefficientGain = 1.0;
    double coefficient = 0.2;
    double upperLimit1 = 0.999999999;
    double lowerLimit1 = 0.0;
    double outputGain1 = 1.0;
    double initialState2 = 0.0;
    double upperLimit2 = 0.999999999;
    double lowerLimit2 = 0.0;
    double outputGain2 = 1.0;
    double initialState3 = 0.0;
    double upperLimit3 = 0.999999999;
    double lowerLimit3 = 0.0;
    double outputGain3 = 1.0;
    double directGain = 1.015;
};

using CompensatorEstimator = AllPassPeakEstimator<3>;

// v limited to [lo, hi]: above hi gives hi, below lo gives lo, NaN passes.
inline double limitTo (double v, double lo, double hi) noexcept { return v > hi ? hi : (v < lo ? lo : v); }

inline CompensatorEstimator::Config compensatorConfig (const CompensatorParams& p) noexcept
{
    const double kc = p.coefficientGain * p.coefficient;
    return { { limitTo (kc, p.lowerLimit1, p.upperLimit1), limitTo (kc, p.lowerLimit2, p.upperLimit2),
               limitTo (kc, p.lowerLimit3, p.upperLimit3) },
             { p.outputGain1, p.outputGain2, p.outputGain3 },
             p.directGain };
}

inline void resetCompensator (CompensatorEstimator& estimator, const CompensatorParams& p) noexcept
{
    estimator.setStates ({ p.initialState1, p.initialState2, p.initialState3 });
}

// The band compensators' peak estimator under its routine name.
inline Stereo Q7s_DSP_uxOvrSamp_Compensator (CompensatorEstimator& estimator, const CompensatorParams& p,
                                             const Stereo& x) noexcept
{
    return estimator.process (compensatorConfig (p), x);
}
} // namespace tavrin
