#pragma once

#include <atomic>

namespace iplug {

// The audio side of a plug-in: the processing hooks and what the host has
// told the framework about processing. Every value here is written on one
// thread and read on another, so each is atomic.
class IPlugProcessor
{
public:
    // The framework's rate until the host sets one.
    static constexpr double kDefaultSampleRate = 48000.0;

    explicit IPlugProcessor(int initialLatency) : latency(initialLatency) {}
    virtual ~IPlugProcessor() = default;

    // One host block, on the audio thread.
    virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) = 0;
    // The host set up or stopped processing; no block runs meanwhile.
    virtual void ResetDsp() {}

    double GetSampleRate() const { return sampleRate.load(); }
    // The longest block the host announced; 0 before it prepared processing.
    int GetBlockSize() const { return blockSize.load(); }
    int GetLatency() const { return latency.load(); }
    int GetTailSize() const { return tailSize.load(); }
    void SetTailSize(int samples) { tailSize.store(samples); }
    // Output channels the host connected for the current block.
    int ConnectedOutputChannels() const { return connectedOutputs.load(); }

protected:
    void SetSampleRate(double rate) { sampleRate.store(rate); }
    void SetBlockSize(int frames) { blockSize.store(frames); }
    void SetLatency(int samples) { latency.store(samples); }
    void SetConnectedOutputChannels(int channels) { connectedOutputs.store(channels); }

private:
    std::atomic<double> sampleRate{kDefaultSampleRate};
    std::atomic<int> blockSize{0};
    std::atomic<int> latency;
    std::atomic<int> tailSize{0};
    std::atomic<int> connectedOutputs{0};
};

} // namespace iplug
