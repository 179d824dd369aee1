#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/audiofiles/AudioStream.h"
#include "host/commands/PeakMeter.h"
#include "platform/vst3/IAudioProcessor.h"

// Runs a whole source through a processor that is set up and processing, in
// blocks, so that the output lines up with the input: the first `latency`
// frames the processor returns are dropped, and after the source ends zeros
// are fed until the delayed input and `tailFrames` more have come out.
class OfflineRenderer
{
public:
    struct Settings
    {
        int channels = 2;
        int blockSize = 512;
        uint32_t latency = 0;
        int64_t tailFrames = 0;
    };
    struct Result
    {
        int64_t inputFrames = 0;
        int64_t outputFrames = 0;
        PeakMeter input{0};
        PeakMeter output{0};
    };
    // Called after each block with the number of output frames written so far.
    using Progress = std::function<void(int64_t framesWritten)>;

    OfflineRenderer(vst3::IAudioProcessor& processor, const Settings& settings);

    // Throws HostError when the processor refuses a block.
    Result Render(AudioSource& source, AudioSink& sink, const Progress& progress = {});

private:
    vst3::IAudioProcessor& processor;
    Settings settings;
};
