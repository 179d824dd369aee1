#pragma once

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IParameterChanges.h"

namespace vst3 {

namespace SpeakerArr {
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = 1 << 19;
inline constexpr SpeakerArrangement kStereo = (1 << 0) | (1 << 1);
} // namespace SpeakerArr

enum SymbolicSampleSizes : int32
{
    kSample32 = 0,
    kSample64 = 1
};
enum ProcessModes : int32
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2
};

inline constexpr uint32 kInfiniteTail = 0xFFFFFFFF;

struct ProcessSetup
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

// The channels of one bus; the sample size of the set-up selects the member.
struct AudioBusBuffers
{
    int32 numChannels = 0;
    uint64 silenceFlags = 0;
    union
    {
        float** channelBuffers32;
        Sample64** channelBuffers64 = nullptr;
    };
};

// One process call: the audio of every bus, and the parameter changes that
// take effect with this block. numSamples 0 only delivers the changes.
struct ProcessData
{
    int32 processMode = kRealtime;
    int32 symbolicSampleSize = kSample64;
    int32 numSamples = 0;
    int32 numInputs = 0;
    int32 numOutputs = 0;
    AudioBusBuffers* inputs = nullptr;
    AudioBusBuffers* outputs = nullptr;
    IParameterChanges* inputParameterChanges = nullptr;
};

class IAudioProcessor : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000040);

    // Answers kResultTrue when the plug-in accepts this bus layout.
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

protected:
    ~IAudioProcessor() = default;
};

} // namespace vst3
