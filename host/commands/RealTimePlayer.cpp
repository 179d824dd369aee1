/*
 * Loads a signal into memory and loops it through an audio processor on its own thread at
 * real-time pace. `LoadLoopSignal` either renders the demo phrase or reads a file chunk by chunk,
 * and the result is moved into the player. The constructor starts the audio thread, which runs
 * `Play`. `QueueChange` on the main thread and `Play` on the audio thread share `queuedChanges`
 * under `changesMutex`. The destructor clears `running` and joins the thread, so the processor
 * must outlive the player.
 */
#include "host/commands/RealTimePlayer.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "host/audiofiles/AudioFileReader.h"
#include "host/commands/DemoSignal.h"

namespace {

// The demo is two channels of 48000 * 8 = 384000 frames each, held whole in memory.
constexpr int kDemoRate = 48000;
constexpr int kDemoChannels = 2;
constexpr int kDemoSeconds = 8;
// Frames fetched per file read; the buffers are reused for every read.
constexpr int64_t kLoadChunkFrames = 65536;

} // namespace

LoopSignal LoadLoopSignal(const std::string& path)
{
    LoopSignal signal;
    if (path.empty())
    {
        const int64_t frames = int64_t{kDemoRate} * kDemoSeconds;
        signal.channels.assign(kDemoChannels, std::vector<double>(static_cast<size_t>(frames)));
        DemoSignal demo(kDemoRate, kDemoChannels, frames);
        // Two pointers, matching the `kDemoChannels` vectors assigned above.
        double* pointers[kDemoChannels] = {signal.channels[0].data(), signal.channels[1].data()};
        demo.Read(pointers, frames);
        return signal;
    }
    // Read as the audio arrives: a header may claim far more than is there.
    AudioFileReader reader(path);
    // The demo branch keeps the struct's default rate of 48000, which equals `kDemoRate`; only a
    // file sets its own rate here.
    signal.sampleRate = reader.SampleRate();
    signal.channels.resize(static_cast<size_t>(reader.Channels()));
    std::vector<std::vector<double>> chunk(signal.channels.size(), std::vector<double>(kLoadChunkFrames));
    std::vector<double*> pointers;
    for (auto& channel : chunk)
        pointers.push_back(channel.data());
    // The loop ends when `Read` returns 0 or less, and only `read` frames are appended. A final
    // chunk of 1000 frames therefore adds 1000 frames per channel, not 65536.
    for (int64_t read; (read = reader.Read(pointers.data(), kLoadChunkFrames)) > 0;)
    {
        for (size_t c = 0; c < chunk.size(); ++c)
            signal.channels[c].insert(signal.channels[c].end(), chunk[c].begin(), chunk[c].begin() + read);
    }
    return signal;
}

// `audioThread` is the last member declared, so the processor, signal, block size and `running`
// are all set before `Play` starts.
RealTimePlayer::RealTimePlayer(vst3::IAudioProcessor& audioProcessor, LoopSignal loop, int frames)
    : processor(audioProcessor), signal(std::move(loop)), blockSize(frames), audioThread([this] { Play(); })
{
}

RealTimePlayer::~RealTimePlayer()
{
    // `Play` checks the flag once per block, so the join waits for the current block and its
    // sleep.
    running.store(false);
    audioThread.join();
}

void RealTimePlayer::QueueChange(vst3::ParamID id, double normalized)
{
    std::lock_guard lock(changesMutex);
    queuedChanges.emplace_back(id, normalized);
}

void RealTimePlayer::Play()
{
    using Clock = std::chrono::steady_clock;
    const size_t channels = signal.channels.size();
    // Length is taken from channel 0; a signal with no frames feeds silence.
    const size_t length = channels > 0 ? signal.channels[0].size() : 0;
    std::vector<std::vector<double>> in(channels, std::vector<double>(static_cast<size_t>(blockSize)));
    std::vector<std::vector<double>> out = in;
    std::vector<double*> inPointers, outPointers;
    for (size_t c = 0; c < channels; ++c)
    {
        inPointers.push_back(in[c].data());
        outPointers.push_back(out[c].data());
    }
    vst3::AudioBusBuffers inBus;
    inBus.numChannels = static_cast<vst3::int32>(channels);
    inBus.channelBuffers64 = inPointers.data();
    vst3::AudioBusBuffers outBus;
    outBus.numChannels = static_cast<vst3::int32>(channels);
    outBus.channelBuffers64 = outPointers.data();
    vst3::ParameterChanges changes;

    // One block's length in seconds. For example, 512 frames at 48000 Hz gives about 10.7 ms.
    const auto blockDuration = std::chrono::duration<double>(static_cast<double>(blockSize) / signal.sampleRate);
    const auto start = Clock::now();
    size_t position = 0;
    for (int64_t block = 0; running.load(); ++block)
    {
        for (size_t c = 0; c < channels; ++c)
        {
            for (int k = 0; k < blockSize; ++k)
                in[c][static_cast<size_t>(k)] = length > 0 ? signal.channels[c][(position + static_cast<size_t>(k)) % length] : 0.0;
        }
        // The position is kept modulo the length so it never grows past the signal.
        position = length > 0 ? (position + static_cast<size_t>(blockSize)) % length : 0;

        // Cleared each block, so a change reaches the processor in exactly one block.
        changes.Clear();
        // Never waits for the main thread: changes it is adding go next time.
        if (std::unique_lock lock(changesMutex, std::try_to_lock); lock.owns_lock())
        {
            for (const auto& [id, value] : queuedChanges)
                changes.AddPoint(id, 0, value);
            queuedChanges.clear();
        }
        vst3::ProcessData data;
        data.processMode = vst3::kRealtime;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        processor.process(data);

        // The deadline is absolute, measured from `start`, so lateness does not pile up. A block
        // that ran late makes `sleep_until` return at once, and the following blocks catch up.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(blockDuration * (block + 1)));
    }
}
