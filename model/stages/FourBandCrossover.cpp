#include "FourBandCrossover.h"

#include "../NumericsInstance.h"

#include <type_traits>
#include <utility>

namespace tavrin
{
namespace
{
constexpr std::array<double, 3> kCrossoverFrequenciesHz { 120.0, 880.0, 5500.0 };
constexpr double kCrossoverOrder = 2.0; // 12 dB per octave
constexpr double kFrequencyScale = 1.0;
constexpr double kOrderScale = 1.0;

constexpr double kSlopeDbPerOrder = 6.0;
constexpr double kHighestFrequencyHz = 23999.0; // below half the model rate
constexpr double kLowestFrequencyHz = 1.0;      // replaces 0

bool differs (double a, double b) noexcept { return ! (a == b); }

constexpr std::size_t kLowest = 0, kMiddle = 1, kHighest = 2;

// Each section divided by its a0 (unless a0 is 0, 1, infinite or NaN). Done once per design:
// the quotients are the same as dividing at every step.
std::array<Tdf2Coefficients, kCrossoverSections> normalized (const CrossoverSections& s) noexcept
{
    std::array<Tdf2Coefficients, kCrossoverSections> out {};
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = normalizedByA0 (s[i]);
    return out;
}

// The number of sections up to the last one that is not a pass-through (y = x).
std::size_t sectionsInUse (const std::array<Tdf2Coefficients, kCrossoverSections>& s) noexcept
{
    std::size_t n = s.size();
    while (n > 0 && s[n - 1].b0 == 1.0 && s[n - 1].b1 == 0.0 && s[n - 1].b2 == 0.0 && s[n - 1].a1 == 0.0 && s[n - 1].a2 == 0.0)
        --n;
    return n;
}

Stereo sum (const Stereo& a, const Stereo& b) noexcept { return { a[0] + b[0], a[1] + b[1] }; }
Stereo scaled (const Stereo& a, double g) noexcept { return { g * a[0], g * a[1] }; }
} // namespace

template <class Numerics>
CrossoverSettings BasicFourBandCrossover<Numerics>::shippedSettings() noexcept
{
    CrossoverSettings s;
    for (std::size_t k = 0; k < 3; ++k)
    {
        s.frequenciesHz[k] = kCrossoverFrequenciesHz[k] * kFrequencyScale;
        s.orders[k] = kCrossoverOrder * kOrderScale;
    }
    return s;
}

template <class Numerics>
void BasicFourBandCrossover<Numerics>::initialize() noexcept
{
    initialized = true;
    changed = false;
    stored = {};
    filter = FourBandCrossoverFilter {};
    FourBandCrossoverFilter_setupIm (filter);
    loadCoefficients();
    setUp = true;
}

template <class Numerics>
void BasicFourBandCrossover<Numerics>::takeSettings (const CrossoverSettings& settings) noexcept
{
    auto take = [this] (double& storedValue, double value, bool isOrder) {
        if (differs (storedValue, value))
        {
            if (initialized)
                changed = true;
            storedValue = isOrder && value == 0.0 ? 1.0 : value;
        }
    };
    for (std::size_t k = 0; k < 3; ++k)
    {
        take (stored.frequenciesHz[k], settings.frequenciesHz[k], false);
        take (stored.orders[k], settings.orders[k], true);
    }
}

// Sorts the stored crossovers by frequency (each order follows its frequency) into the filter
// object and limits the frequencies to [1, 23999] Hz.
template <class Numerics>
void BasicFourBandCrossover<Numerics>::sortAndLimit() noexcept
{
    std::array<std::pair<double, double>, 3> crossovers;
    for (std::size_t k = 0; k < 3; ++k)
        crossovers[k] = { stored.frequenciesHz[k], stored.orders[k] };
    for (std::size_t i = 1; i < 3; ++i)
        for (std::size_t j = i; j > 0 && crossovers[j].first < crossovers[j - 1].first; --j)
            std::swap (crossovers[j], crossovers[j - 1]);

    for (std::size_t k = 0; k < 3; ++k)
    {
        double f = crossovers[k].first < filter.sampleRate / 2.0 ? crossovers[k].first : kHighestFrequencyHz;
        if (f == 0.0)
            f = kLowestFrequencyHz;
        filter.frequenciesHz[k] = f;
        // Kept as a slope in dB per octave; the design takes slope / 6.
        const double slopeDbPerOctave = kSlopeDbPerOrder * crossovers[k].second;
        filter.orders[k] = slopeDbPerOctave / kSlopeDbPerOrder;
    }
}

// Designs the middle, the lowest and the highest crossover, in that order.
template <class Numerics>
void BasicFourBandCrossover<Numerics>::retune() noexcept
{
    for (const std::size_t k : { kMiddle, kLowest, kHighest })
        filter.crossovers[k] = tuneCrossoverFilterCoefficients (filter.frequenciesHz[k], filter.orders[k], filter.sampleRate);
    loadCoefficients();
}

template <class Numerics>
void BasicFourBandCrossover<Numerics>::loadCoefficients() noexcept
{
    for (std::size_t k = 0; k < 3; ++k)
    {
        lowPass[k] = normalized (filter.crossovers[k].lowPass);
        highPass[k] = normalized (filter.crossovers[k].highPass);
        lowPassLength[k] = sectionsInUse (lowPass[k]);
        highPassLength[k] = sectionsInUse (highPass[k]);
        polarity[k] = filter.crossovers[k].polarity;
    }
}

template <class Numerics>
void BasicFourBandCrossover<Numerics>::takeSettingsAndSetUp (const CrossoverSettings& settings) noexcept
{
    takeSettings (settings);
    if (changed)
    {
        changed = false;
        sortAndLimit();
        if (setUp)
            retune();
    }
    if (! setUp)
    {
        FourBandCrossoverFilter_setupIm (filter);
        for (Filter* f : { &lowOfMiddle, &highOfMiddle, &lowOfHighestOnLow, &highOfHighestOnLow, &band1Filter,
                           &band2Filter, &lowOfLowestOnHigh, &highOfLowestOnHigh, &band3Filter, &band4Filter })
            f->reset();
        loadCoefficients();
        setUp = true;
    }
}

template <class Numerics>
void BasicFourBandCrossover<Numerics>::process (const Stereo& x, const CrossoverSettings& settings) noexcept
{
    takeSettingsAndSetUp (settings);
    filterBlock (&x, std::integral_constant<int, 1> {}, &bands);
}

template <class Numerics>
void BasicFourBandCrossover<Numerics>::processBlock (const Stereo* x, int n, std::array<Stereo, kBandCount>* bandsOut) noexcept
{
    // The settings are the same at every step of the block: taking them at the first is taking
    // them at each.
    takeSettingsAndSetUp (shippedSettings());
    filterBlock (x, n, bandsOut);
    bands = bandsOut[n - 1];
}

template <class Numerics>
template <class Count>
void BasicFourBandCrossover<Numerics>::filterBlock (const Stereo* x, Count n, std::array<Stereo, kBandCount>* bandsOut) noexcept
{
    const auto each = [n] (auto f) {
        for (int i = 0; i < n; ++i)
            f (static_cast<std::size_t> (i));
    };

    // The middle split.
    each ([&] (std::size_t i) { low[i] = high[i] = x[i]; });
    filterWith (lowOfMiddle, lowPass[kMiddle], lowPassLength[kMiddle], low.data(), n);
    filterWith (highOfMiddle, highPass[kMiddle], highPassLength[kMiddle], high.data(), n);

    // The low branch through the highest crossover's all-pass, then split at the lowest.
    each ([&] (std::size_t i) { first[i] = second[i] = low[i]; });
    filterWith (lowOfHighestOnLow, lowPass[kHighest], lowPassLength[kHighest], first.data(), n);
    filterWith (highOfHighestOnLow, highPass[kHighest], highPassLength[kHighest], second.data(), n);
    each ([&] (std::size_t i) { first[i] = second[i] = sum (first[i], scaled (second[i], polarity[kHighest])); });
    filterWith (band1Filter, lowPass[kLowest], lowPassLength[kLowest], first.data(), n);
    filterWith (band2Filter, highPass[kLowest], highPassLength[kLowest], second.data(), n);
    each ([&] (std::size_t i) {
        bandsOut[i][0] = first[i];
        bandsOut[i][1] = scaled (second[i], polarity[kLowest]);
    });

    // The high branch through the lowest crossover's all-pass, then split at the highest.
    each ([&] (std::size_t i) { first[i] = second[i] = high[i]; });
    filterWith (lowOfLowestOnHigh, lowPass[kLowest], lowPassLength[kLowest], first.data(), n);
    filterWith (highOfLowestOnHigh, highPass[kLowest], highPassLength[kLowest], second.data(), n);
    each ([&] (std::size_t i) {
        first[i] = second[i] = scaled (sum (first[i], scaled (second[i], polarity[kLowest])), polarity[kMiddle]);
    });
    filterWith (band3Filter, lowPass[kHighest], lowPassLength[kHighest], first.data(), n);
    filterWith (band4Filter, highPass[kHighest], highPassLength[kHighest], second.data(), n);
    each ([&] (std::size_t i) {
        bandsOut[i][2] = first[i];
        bandsOut[i][3] = scaled (second[i], polarity[kHighest]);
    });
}

template class BasicFourBandCrossover<TAVRIN_NUMERICS>;
} // namespace tavrin
