/*
 * Feeds a source through a VST3 processor block by block, in offline 64-bit mode, and writes the
 * latency-corrected output to a sink. Render reuses one pair of fixed-size channel buffers for
 * every block. It reads input until the source returns a short block, then feeds zeros while
 * output is still wanted. The wanted total grows as input arrives, so it is recomputed on each
 * pass.
 */
#include "host/commands/OfflineRenderer.h"

#include <algorithm>

#include "host/common/HostError.h"

namespace {

// Per-channel sample storage with the pointer arrays the interfaces take.
struct ChannelBuffers
{
    ChannelBuffers(int channels, int frames)
        : samples(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames)))
    {
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }
    // Zeros each channel from frame to its end. A short read, or a block after the source ended,
    // then gives the processor silence instead of the previous block's samples.
    void ClearFrom(int64_t frame)
    {
        for (auto& channel : samples)
            std::fill(channel.begin() + frame, channel.end(), 0.0);
    }
    std::vector<std::vector<double>> samples;
    std::vector<double*> pointers;
};

} // namespace

OfflineRenderer::OfflineRenderer(vst3::IAudioProcessor& processor, const Settings& settings)
    : processor(processor), settings(settings)
{
}

OfflineRenderer::Result OfflineRenderer::Render(AudioSource& source, AudioSink& sink,
                                                const Progress& progress)
{
    const int channels = settings.channels;
    const int block = settings.blockSize;
    ChannelBuffers input(channels, block);
    ChannelBuffers output(channels, block);

    vst3::AudioBusBuffers inputBus;
    inputBus.numChannels = channels;
    inputBus.channelBuffers64 = input.pointers.data();
    vst3::AudioBusBuffers outputBus;
    outputBus.numChannels = channels;
    outputBus.channelBuffers64 = output.pointers.data();
    vst3::ProcessData data;
    data.processMode = vst3::kOffline;
    data.symbolicSampleSize = vst3::kSample64;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;

    const int64_t latency = settings.latency;
    Result result{0, 0, PeakMeter(channels), PeakMeter(channels)};
    bool sourceEnded = false;
    int64_t processedFrames = 0;
    // Output frame j is input frame j - latency; it is wanted while that lies
    // within the input plus the tail.
    std::vector<const double*> kept(static_cast<size_t>(channels));
    auto wantedTotal = [&] { return latency + result.inputFrames + settings.tailFrames; };

    while (!sourceEnded || processedFrames < wantedTotal())
    {
        int64_t frames = block;
        int64_t read = 0;
        if (!sourceEnded)
        {
            read = source.Read(input.pointers.data(), block);
            result.inputFrames += read;
            sourceEnded = read < block;
            result.input.Feed(input.pointers.data(), read);
        }
        // After the source ends, a block shrinks to what is still wanted, but never below what was
        // just read. Example: block 512, latency 100, 1000 input frames. The second read returns
        // 488, the source ends and wanted becomes 1100. That block still runs 512 frames and a
        // third runs 76, so 412 + 512 + 76 = 1000 frames reach the sink.
        if (sourceEnded)
            frames = std::min<int64_t>(block, std::max<int64_t>(read, wantedTotal() - processedFrames));
        // Reached when the source ended exactly on a block boundary and nothing more is wanted.
        if (frames == 0)
            break;
        input.ClearFrom(read);

        data.numSamples = static_cast<int>(frames);
        if (processor.process(data) != vst3::kResultOk)
            throw HostError("the plug-in failed to process a block");

        // Drop what is still latency, keep at most what is wanted.
        const int64_t skip = std::clamp<int64_t>(latency - processedFrames, 0, frames);
        const int64_t keep = std::min(frames, wantedTotal() - processedFrames) - skip;
        processedFrames += frames;
        // Happens while a whole block is still latency, for example latency 1000 with blocks of
        // 512.
        if (keep <= 0)
            continue;
        for (int channel = 0; channel < channels; ++channel)
            kept[static_cast<size_t>(channel)] = output.pointers[static_cast<size_t>(channel)] + skip;
        // These pointers point into the output buffers that the next process call overwrites.
        sink.Write(kept.data(), keep);
        result.output.Feed(kept.data(), keep);
        result.outputFrames += keep;
        if (progress)
            progress(result.outputFrames);
    }
    return result;
}
