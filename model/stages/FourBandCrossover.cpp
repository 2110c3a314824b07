#include "FourBandCrossover.h"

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

Stereo sum (const Stereo& a, const Stereo& b) noexcept { return { a[0] + b[0], a[1] + b[1] }; }
Stereo scaled (const Stereo& a, double g) noexcept { return { g * a[0], g * a[1] }; }
} // namespace

CrossoverSettings FourBandCrossover::shippedSettings() noexcept
{
    CrossoverSettings s;
    for (std::size_t k = 0; k < 3; ++k)
    {
        s.frequenciesHz[k] = kCrossoverFrequenciesHz[k] * kFrequencyScale;
        s.orders[k] = kCrossoverOrder * kOrderScale;
    }
    return s;
}

void FourBandCrossover::initialize() noexcept
{
    initialized = true;
    changed = false;
    stored = {};
    filter = FourBandCrossoverFilter {};
    FourBandCrossoverFilter_setupIm (filter);
    loadCoefficients();
    setUp = true;
}

void FourBandCrossover::takeSettings (const CrossoverSettings& settings) noexcept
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
void FourBandCrossover::sortAndLimit() noexcept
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
void FourBandCrossover::retune() noexcept
{
    for (const std::size_t k : { kMiddle, kLowest, kHighest })
        filter.crossovers[k] = tuneCrossoverFilterCoefficients (filter.frequenciesHz[k], filter.orders[k], filter.sampleRate);
    loadCoefficients();
}

void FourBandCrossover::loadCoefficients() noexcept
{
    for (std::size_t k = 0; k < 3; ++k)
    {
        lowPass[k] = normalized (filter.crossovers[k].lowPass);
        highPass[k] = normalized (filter.crossovers[k].highPass);
        polarity[k] = filter.crossovers[k].polarity;
    }
}

void FourBandCrossover::process (const Stereo& x, const CrossoverSettings& settings) noexcept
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

    const Stereo low = lowOfMiddle.process (lowPass[kMiddle], x);
    const Stereo high = highOfMiddle.process (highPass[kMiddle], x);

    const Stereo lowA = lowOfHighestOnLow.process (lowPass[kHighest], low);
    const Stereo lowB = scaled (highOfHighestOnLow.process (highPass[kHighest], low), polarity[kHighest]);
    const Stereo lowAllPass = sum (lowA, lowB);
    bands[0] = band1Filter.process (lowPass[kLowest], lowAllPass);
    bands[1] = band2Filter.process (highPass[kLowest], lowAllPass);

    const Stereo highA = lowOfLowestOnHigh.process (lowPass[kLowest], high);
    const Stereo highB = scaled (highOfLowestOnHigh.process (highPass[kLowest], high), polarity[kLowest]);
    const Stereo highAllPass = scaled (sum (highA, highB), polarity[kMiddle]);
    bands[2] = band3Filter.process (lowPass[kHighest], highAllPass);
    bands[3] = band4Filter.process (highPass[kHighest], highAllPass);

    bands[1] = scaled (bands[1], polarity[kLowest]);
    bands[3] = scaled (bands[3], polarity[kHighest]);
}
} // namespace tavrin
