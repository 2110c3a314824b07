/*
 * Wraps the model for the audio thread. It holds either a fast or an exact instance, and
 * processStereo sends both through the same templated path. That path splits the buffer into
 * chunks of at most kBlockSteps and runs coreBlock on each. It writes outputs back in place, fills
 * per-meter gain-reduction buffers and feeds every sample to the loudness meter, inline or through
 * a background meter. After each block, meter peaks and loudness readouts are published through
 * relaxed atomics.
 */
#include "TavrinProcessor.h"

#include "../model/RootStep.h"

#include <cmath>

namespace tavrin
{
namespace
{
// Linear gain of a meter value in dB; -100 dB or less is exactly 0.
float meterGain (double decibels) noexcept
{
    // A meter value of -6 dB gives about 0.501.
    return decibels > -100.0 ? static_cast<float> (std::pow (10.0, 0.05 * decibels)) : 0.0f;
}
} // namespace

// record starts on the fast model; it points at the live instance and carries the parameter cells
// across a switch.
TavrinProcessor::TavrinProcessor() : fastModel (std::make_unique<FastTavrin7_TV6f>()), record (fastModel.get())
{
    fastModel->initialize();
    grMeterPeaks.ensureStorageAllocated (meterCount);
    // No block yet: no gain reduction, as the unity-filled meter buffers will read.
    for (auto& cell : meterPeakCells)
        cell.store (1.0f, std::memory_order_relaxed);
}

void TavrinProcessor::selectModel (ModelPath path)
{
    if (path == getModelPath())
        return;
    // The new model is built while the previous one is still owned, so its cells can be copied
    // before the moves below free it.
    ModelRecord* previous = record;
    std::unique_ptr<FastTavrin7_TV6f> fast;
    std::unique_ptr<Tavrin7_TV6f> exact;
    if (path == ModelPath::fast)
        record = (fast = std::make_unique<FastTavrin7_TV6f>()).get();
    else
        record = (exact = std::make_unique<Tavrin7_TV6f>()).get();
    // Only these cells are copied; everything else in the new model comes from initialize().
    for (auto cell : { &Q7s_DSP_P::targetLoudnessGain, &Q7s_DSP_P::driveGain, &Q7s_DSP_P::densityFactor,
                       &Q7s_DSP_P::detailFactor, &Q7s_DSP_P::lowsGain, &Q7s_DSP_P::highsGain,
                       &Q7s_DSP_P::gateThresholdGain, &Q7s_DSP_P::masterGain, &Q7s_DSP_P::ceilingGain,
                       &Q7s_DSP_P::codecChoice })
        (record->P.*cell).store ((previous->P.*cell).load());
    // After these moves exactly one of the two pointers is non-null.
    fastModel = std::move (fast);
    exactModel = std::move (exact);
    initializeModel();
}

void TavrinProcessor::initializeModel() noexcept
{
    if (exactModel != nullptr)
        exactModel->initialize();
    else
        fastModel->initialize();
    if (backgroundMeter != nullptr)
        backgroundMeter->initialize();
}

void TavrinProcessor::placeMeterInBackground()
{
    if (backgroundMeter == nullptr)
        backgroundMeter = std::make_unique<BackgroundMeter> ([this] (const OutputMeter& m) { publishLoudness (m); });
}

void TavrinProcessor::waitForReadouts() const
{
    if (backgroundMeter != nullptr)
        backgroundMeter->waitUntilMetered();
}

void TavrinProcessor::prepare (double sampleRate, uint32_t maximumBlockLength, uint32_t channelCount)
{
    spec = { sampleRate, maximumBlockLength, channelCount };
    initializeModel();
    for (auto& b : grMeterBuffers)
    {
        b.setSize (1, (int) maximumBlockLength, false, false, false);
        // Filled with 1.0 so the meters read no gain reduction until the first block writes them.
        juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0f, (int) maximumBlockLength);
    }
    freezeGateState.exchange (0);
}

void TavrinProcessor::processStereo (float* left, float* right, int numSamples, bool mayWait) noexcept
{
    if (exactModel != nullptr)
        process (*exactModel, left, right, numSamples, mayWait);
    else
        process (*fastModel, left, right, numSamples, mayWait);
}

template <class Model>
void TavrinProcessor::process (Model& m, float* left, float* right, int numSamples, bool mayWait) noexcept
{
    // Only the samples that updateMeterPeaks() scans are converted to gains.
    const int meterSamples = (int) std::min<int64_t> (grMeterBuffers[0].getNumSamples(), peakScanLength);
    for (int start = 0; start < numSamples; start += kBlockSteps)
    {
        // The last chunk takes the remainder when numSamples is not a multiple of kBlockSteps.
        const int n = std::min (kBlockSteps, numSamples - start);
        for (int i = 0; i < n; ++i)
            blockInput[(size_t) i] = { (double) left[start + i], (double) right[start + i] };
        coreBlock (m, blockInput.data(), n, blockSteps);

        for (int i = 0; i < n; ++i)
        {
            const int j = start + i;
            const MeterFeed& feed = blockSteps.feeds[(size_t) i];
            left[j] = (float) feed.output[0];
            right[j] = (float) feed.output[1];
            if (j < meterSamples)
                for (int k = 0; k < meterCount; ++k)
                    grMeterBuffers[(size_t) k].setSample (0, j, meterGain (blockSteps.meterDb[(size_t) i][(size_t) k]));
            measure (m, feed, mayWait);
        }
        // Published once per chunk, from the model's state after that chunk.
        freezeGateState.store ((int32_t) m.out.freezeGate, std::memory_order_relaxed);
    }
    updateMeterPeaks();
    publishReadouts (m);
    if (backgroundMeter != nullptr)
        backgroundMeter->endBlock();
}

template <class Model>
void TavrinProcessor::measure (Model& m, const MeterFeed& feed, bool mayWait) noexcept
{
    if (backgroundMeter == nullptr)
        m.outputMeter.step (feed);
    else
        while (! backgroundMeter->push (feed) && mayWait)
            backgroundMeter->waitForSpace();
}

float TavrinProcessor::getGainReductionDb (int k) const noexcept
{
    constexpr float floorDb = -41.0f;
    if (! prepared.load() || k < 0 || k >= meterCount)
        return 0.0f;
    const float peak = getMeterPeak (k);
    // A peak of 0.5 gives about -6.02 dB; zero or less gives the -41 dB floor.
    return peak > 0.0f ? std::max ((float) (20.0 * std::log10 ((double) peak)), floorDb) : floorDb;
}

template <class Model>
void TavrinProcessor::publishReadouts (const Model& m) noexcept
{
    // With a background meter, loudness is published from its callback instead.
    if (backgroundMeter == nullptr)
        publishLoudness (m.outputMeter);
    readouts.secondFlag.store (m.out.secondFlag, std::memory_order_relaxed);
}

void TavrinProcessor::publishLoudness (const OutputMeter& meter) noexcept
{
    const auto& r = meter.readouts;
    readouts.momentary.store ((float) r.momentaryFrame[0], std::memory_order_relaxed);
    readouts.shortTerm.store ((float) r.shortTermFrame[0], std::memory_order_relaxed);
    readouts.longTerm.store ((float) r.longTermReadout, std::memory_order_relaxed);
}

void TavrinProcessor::updateMeterPeaks() noexcept
{
    for (int k = 0; k < meterCount; ++k)
    {
        const auto& b = grMeterBuffers[(size_t) k];
        const int scan = (int) std::min<int64_t> (peakScanLength, b.getNumSamples());
        // The largest magnitude in the scanned span; a cleared buffer or an empty span gives 0.
        const float peak = b.hasBeenCleared() || scan <= 0 ? 0.0f : b.getMagnitude (0, 0, scan);
        // Grows to meterCount on first use; the constructor reserved that storage, so these adds
        // do not allocate.
        if (grMeterPeaks.size() <= k)
            grMeterPeaks.add (peak);
        else
            grMeterPeaks.set (k, peak);
        // The cells let other threads read the peaks without touching grMeterPeaks.
        meterPeakCells[(size_t) k].store (peak, std::memory_order_relaxed);
    }
}
} // namespace tavrin
