#pragma once

#include <cstddef>
#include <vector>

namespace iplug {

// A wrapper's audio-thread copies of one host block per channel, with the
// pointer arrays the plug-in takes. Sized on the main thread, so the audio
// thread only writes into storage that is already there.
class ScratchChannels
{
public:
    // Main thread: the number of channels.
    void SetChannels(std::size_t channels)
    {
        inputs.resize(channels);
        outputs.resize(channels);
        inputPointers.resize(channels);
        outputPointers.resize(channels);
    }

    // Main thread: the frames every channel holds, all zero.
    void SetFrames(std::size_t frames)
    {
        for (std::size_t c = 0; c < inputs.size(); ++c)
        {
            inputs[c].assign(frames, 0.0);
            outputs[c].assign(frames, 0.0);
        }
    }

    std::size_t Channels() const { return inputs.size(); }

    // Copies frames [start, start + frames) of the first `available` host
    // channels into the inputs, silence where the host has none, and points
    // the plug-in's inputs at the copies (it may work in place on them).
    template <typename Sample>
    void CopyInputs(const Sample* const* sources, int available, int start, int frames)
    {
        for (std::size_t c = 0; c < inputs.size(); ++c)
        {
            double* copy = inputs[c].data();
            const bool hasInput = sources != nullptr && static_cast<int>(c) < available && sources[c] != nullptr;
            for (int k = 0; k < frames; ++k)
                copy[k] = hasInput ? static_cast<double>(sources[c][start + k]) : 0.0;
            inputPointers[c] = copy;
        }
    }

    // Points output c at `target`, or at its own scratch when there is none.
    void PointOutput(std::size_t c, double* target) { outputPointers[c] = target != nullptr ? target : outputs[c].data(); }

    void PointOutputsAtScratch()
    {
        for (std::size_t c = 0; c < outputs.size(); ++c)
            PointOutput(c, nullptr);
    }

    const double* Output(std::size_t c) const { return outputs[c].data(); }
    double** InputPointers() { return inputPointers.data(); }
    double** OutputPointers() { return outputPointers.data(); }

private:
    std::vector<std::vector<double>> inputs;
    std::vector<std::vector<double>> outputs;
    std::vector<double*> inputPointers;
    std::vector<double*> outputPointers;
};

} // namespace iplug
