#pragma once

#include "../dsp/CrossoverDesign.h"
#include "../dsp/Stereo.h"
#include "../dsp/Tdf2Section.h"
#include "../Numerics.h"

#include <array>
#include <cstddef>

namespace tavrin
{
// Crossover frequencies and orders as the stage reads them each step, in any order.
struct CrossoverSettings
{
    std::array<double, 3> frequenciesHz {};
    std::array<double, 3> orders {};
};

// Stage 3: splits the frame-stage output into four bands at 120, 880 and 5500 Hz (12 dB per
// octave). Split at the middle frequency first; each branch passes the all-pass of the other
// branch's crossover, then splits again, so every band carries the same phase and the four bands
// sum to an all-pass of the input.
template <class Numerics>
class BasicFourBandCrossover
{
public:
    static constexpr std::size_t kBandCount = 4;

    // 120, 880 and 5500 Hz, order 2 each.
    static CrossoverSettings shippedSettings() noexcept;

    // Sets the object up at placeholder frequencies with stored settings of 0, so that the next
    // step designs the real crossovers. Filter states keep their values.
    void initialize() noexcept;

    // Redesigns when a setting differs from the stored one, then filters x.
    void process (const Stereo& x, const CrossoverSettings& settings) noexcept;
    void process (const Stereo& x) noexcept { process (x, shippedSettings()); }

    // Steps a block can hold.
    static constexpr int kMaxBlock = 64;

    // n <= kMaxBlock steps at the shipped settings, each filter of the network over the whole
    // block in turn: bandsOut[i] receives step i's bands. Same results as n calls of process().
    void processBlock (const Stereo* x, int n, std::array<Stereo, kBandCount>* bandsOut) noexcept;

    // Coefficients in use (sorted ascending: [0] lowest crossover).
    const FourBandCrossoverFilter& design() const noexcept { return filter; }

    // Result of the last step.
    std::array<Stereo, kBandCount> bands {}; // bands 1 (lowest) to 4, polarity applied

private:
    using Sections = std::array<Tdf2Coefficients, kCrossoverSections>;
    using Filter = Tdf2Cascade<kCrossoverSections>;

    void takeSettings (const CrossoverSettings& settings) noexcept;
    void sortAndLimit() noexcept;
    void retune() noexcept;
    void loadCoefficients() noexcept;

    void takeSettingsAndSetUp (const CrossoverSettings& settings) noexcept;
    template <class Count>
    void filterBlock (const Stereo* x, Count n, std::array<Stereo, kBandCount>* bandsOut) noexcept;

    // The block in place through f.
    template <class Count>
    void filterWith (Filter& f, const Sections& c, std::size_t length, Stereo* block, Count n) noexcept
    {
        f.processBlock (c, Numerics::kSkipsPassThroughSections ? length : c.size(), block, n);
    }

    bool initialized = false;
    bool setUp = false;
    bool changed = false;
    CrossoverSettings stored {};
    FourBandCrossoverFilter filter;
    std::array<Sections, 3> lowPass {};   // a0 divided out, per crossover
    std::array<Sections, 3> highPass {};
    // Sections before the trailing pass-through ones; the fast policy runs only these.
    std::array<std::size_t, 3> lowPassLength {}, highPassLength {};
    std::array<double, 3> polarity { 1.0, 1.0, 1.0 }; // scales the high-pass outputs

    // Signals of the network over a block.
    using Block = std::array<Stereo, kMaxBlock>;
    Block low {}, high {}, first {}, second {};

    // The ten filters of the network, each with its own states.
    Filter lowOfMiddle, highOfMiddle;                 // LP_2, HP_2 of x
    Filter lowOfHighestOnLow, highOfHighestOnLow;     // LP_3, HP_3 of the low branch
    Filter band1Filter, band2Filter;                  // LP_1, HP_1 of the low branch all-pass
    Filter lowOfLowestOnHigh, highOfLowestOnHigh;     // LP_1, HP_1 of the high branch
    Filter band3Filter, band4Filter;                  // LP_3, HP_3 of the high branch all-pass
};

using FourBandCrossover = BasicFourBandCrossover<ExactNumerics>;
} // namespace tavrin
