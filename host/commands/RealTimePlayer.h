#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/ParameterChanges.h"

// A signal held in memory, channel by channel, and its sample rate.
struct LoopSignal
{
    std::vector<std::vector<double>> channels;
    int sampleRate = 48000;
};

// The input file, or the demo phrase when path is empty, read whole.
LoopSignal LoadLoopSignal(const std::string& path);

// Plays a signal in a loop through a processor that is set up and
// processing, block by block at real-time pace on an audio thread of its
// own, the output going nowhere: what a host does while its editor is open.
// Parameter changes the main thread queues go with the next block.
class RealTimePlayer
{
public:
    RealTimePlayer(vst3::IAudioProcessor& processor, LoopSignal signal, int blockSize);
    ~RealTimePlayer();
    RealTimePlayer(const RealTimePlayer&) = delete;
    RealTimePlayer& operator=(const RealTimePlayer&) = delete;

    // Main thread: a host change for the processor, delivered with a block.
    void QueueChange(vst3::ParamID id, double normalized);

private:
    void Play();

    vst3::IAudioProcessor& processor;
    LoopSignal signal;
    int blockSize;
    std::mutex changesMutex;
    std::vector<std::pair<vst3::ParamID, double>> queuedChanges;
    std::atomic<bool> running{true};
    std::thread audioThread;
};
