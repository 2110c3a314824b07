#pragma once

#include "../Bands.h"
#include "../FeedbackValues.h"
#include "../dsp/DelayLine.h"
#include "../dsp/Df2Section.h"
#include "../dsp/LaneSections.h"
#include "../dsp/OnePole.h"
#include "../dsp/Stereo.h"

#include <array>

namespace tavrin
{
struct BassClipperInputs
{
    std::array<Stereo, kBands> processed {};   // processed bands of the gain computers
    double noise = 0.0;                        // current value of a uniform noise generator, -1 ... 1
};

// Stage 7: two-stage look-ahead clipper on the lowest band (only the low-frequency part of its
// overshoot is removed), plus the delayed, weighted sum of the upper bands.
class BassClipper
{
public:
    static constexpr std::size_t kFirstLookAhead = 130;   // delay line A
    static constexpr std::size_t kSecondLookAhead = 39;   // delay line B
    static constexpr std::size_t kBandSumDelay = kFirstLookAhead + kSecondLookAhead;   // delay line U

    // Clears the delay lines; filter and smoother states keep running (the overshoot divisor
    // is a feedback value, reset with the others).
    void initialize() noexcept;

    // Returns the stage output pair, which the codec preparation receives. Lane: double steps the
    // channels one after the other, LanePair both at once (same bits).
    template <class Lane = double>
    Stereo process (const BassClipperInputs& in, const FeedbackValues& feedback) noexcept;

    // End of step: stores the overshoot divisor for the next step.
    void storeFeedback (FeedbackValues& feedback) const noexcept;

    // Results of the last step.
    Stereo output {};                 // bass output plus delayed upper-band sum
    double ceiling = 0.0;             // fv, the bass ceiling shared by both channels
    Stereo firstCorrection {};        // E1, 90 Hz low-passed overshoot of the first stage
    Stereo firstStageOutput {};       // v, the 130-sample delayed input less E1
    Stereo secondCorrection {};       // E2, 300 Hz low-passed overshoot of the second stage
    Stereo nextOvershootDivisor {};   // g that the next step divides by (stored at the end of the step)

private:
    OnePoleLanes<> bassLevel;                // 3 Hz, per channel
    OnePoleLowPass ceilingFast;              // 3 Hz
    OnePoleLowPass ceilingSlow;              // 1 Hz
    Df2Cascade<1> firstOvershootLowPass;     // 90 Hz
    Df2Cascade<1> secondOvershootLowPass;    // 300 Hz
    OnePoleLanes<> divisorFast;              // 5 Hz
    OnePoleLanes<> divisorSlow;              // 2 Hz
    DelayLine<Stereo, kFirstLookAhead> delayA;
    DelayLine<Stereo, kSecondLookAhead> delayB;
    DelayLine<Stereo, kBandSumDelay> delayU;
};
} // namespace tavrin
