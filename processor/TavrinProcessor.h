#pragma once

#include "../model/RootStep.h"
#include "../model/Tavrin7_TV6f.h"
#include "BackgroundMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <limits>
#include <memory>

namespace tavrin
{
// The signal model together with the per-sample meter data the editor reads. It runs the fast
// model; the exact (reference) model can be chosen instead, for regression renders.
class TavrinProcessor
{
public:
    enum class ModelPath
    {
        fast,
        exact
    };

    TavrinProcessor();

    // Replaces the model by a fresh one on the given path (allocates: not while processing;
    // prepare again before the next block). Parameter values are carried over.
    void selectModel (ModelPath path);
    ModelPath getModelPath() const noexcept { return exactModel != nullptr ? ModelPath::exact : ModelPath::fast; }

    // Stores rate, block length and channel count, re-initialises the model and refills the meter buffers with unity.
    void prepare (double sampleRate, uint32_t maximumBlockLength, uint32_t channelCount);

    // Steps the model over a stereo block in place and publishes the meter peaks. mayWait: the
    // caller is not a real-time thread (an offline render), so a full background meter ring is
    // waited for instead of losing feeds.
    void processStereo (float* left, float* right, int numSamples, bool mayWait = false) noexcept;

    // Moves the loudness measurement off the audio thread, onto the shared background meter
    // thread (allocates: not while processing; prepare again before the next block).
    void placeMeterInBackground();
    // Returns once the readouts include every processed block (at once with the meter on the
    // audio thread). Never from the audio thread.
    void waitForReadouts() const;

    // Block peaks of the six meters over the first peakScanLength samples.
    void updateMeterPeaks() noexcept;

    // Parameters, outputs and counters of the running model.
    ModelRecord& getModel() noexcept { return *record; }
    const ModelRecord& getModel() const noexcept { return *record; }

    // Latest block peak of meter k (linear gain), readable from any thread; unity before the first block.
    float getMeterPeak (int k) const noexcept { return meterPeakCells[(size_t) k].load (std::memory_order_relaxed); }

    // Gain-reduction reading of meter k in dB for the editor: 0 before prepare or for a meter
    // that does not exist, otherwise the block peak in dB floored at -41 (0 until the first block).
    float getGainReductionDb (int k) const noexcept;

    // Loudness readouts and the second indicator as of the end of the last processed block.
    // Before the first block they read noLoudness, as the meter does until its first window is full.
    static constexpr float noLoudness = -std::numeric_limits<float>::infinity();
    struct Readouts
    {
        std::atomic<float> momentary { noLoudness };   // first slot of the momentary frame, LUFS
        std::atomic<float> shortTerm { noLoudness };   // first slot of the short-term frame, LUFS
        std::atomic<float> longTerm { noLoudness };    // long-term display readout, LUFS
        std::atomic<uint8_t> secondFlag { 0 };
    };
    const Readouts& getReadouts() const noexcept { return readouts; }

    struct Spec
    {
        double sampleRate = 0.0;
        uint32_t maximumBlockLength = 0;
        uint32_t channelCount = 0;
    };

    static constexpr int meterCount = kMeterCount;
    static constexpr int64_t peakScanLength = 128;

    std::unique_ptr<FastTavrin7_TV6f> fastModel;
    std::unique_ptr<Tavrin7_TV6f> exactModel;   // only when the exact path is selected
    ModelRecord* record = nullptr;               // whichever of the two runs
    Spec spec;
    std::array<juce::AudioBuffer<float>, meterCount> grMeterBuffers;   // meter gains of the first peakScanLength samples of a block
    juce::Array<float> grMeterPeaks;
    std::atomic<int32_t> freezeGateState { 0 };
    std::atomic<bool> prepared { false };

private:
    template <class Model>
    void process (Model& m, float* left, float* right, int numSamples, bool mayWait) noexcept;
    template <class Model>
    void measure (Model& m, const MeterFeed& feed, bool mayWait) noexcept;
    template <class Model>
    void publishReadouts (const Model& m) noexcept;
    void publishLoudness (const OutputMeter& meter) noexcept;
    void initializeModel() noexcept;

    std::array<std::atomic<float>, meterCount> meterPeakCells {};
    Readouts readouts;
    std::unique_ptr<BackgroundMeter> backgroundMeter;   // when the meter runs off the audio thread
    std::array<Stereo, kBlockSteps> blockInput {};
    BlockSteps blockSteps;
};
} // namespace tavrin
