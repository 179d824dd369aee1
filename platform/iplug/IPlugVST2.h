#pragma once

#include <memory>

#include "platform/iplug/IByteChunk.h"
#include "platform/iplug/IHostNotifier.h"
#include "platform/iplug/Plugin.h"
#include "platform/iplug/WrapperCore.h"
#include "platform/vst2/AEffect.h"

namespace iplug {

// The header in front of every VST2 chunk: a magic word and the framing's
// version, little-endian.
inline constexpr int32_t kVst2ChunkMagic = 0x70666674;
inline constexpr int32_t kVst2ChunkVersion = 0x00010000;

// The VST2 format layer: owns one plug-in instance and the effect record the
// host drives it through. The host destroys it with effClose.
class IPlugVST2 : private IHostNotifier
{
public:
    // The longest block handed to the plug-in at once; longer host blocks
    // are processed in parts.
    static constexpr int kMaxBlockSize = 1 << 16;

    // Fills the effect record from the plug-in's identity; the host's
    // callback comes with the plug-in's InstanceInfo.
    explicit IPlugVST2(std::unique_ptr<Plugin> plugin);
    ~IPlugVST2() override;
    IPlugVST2(const IPlugVST2&) = delete;
    IPlugVST2& operator=(const IPlugVST2&) = delete;

    vst2::AEffect& GetAEffect() { return effect; }
    Plugin& GetPlugin() { return *plugin; }

private:
    static vst2::VstIntPtr Dispatcher(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index,
                                      vst2::VstIntPtr value, void* ptr, float opt);
    static void Process(vst2::AEffect* effect, float** inputs, float** outputs, vst2::VstInt32 frames);
    static void ProcessReplacing(vst2::AEffect* effect, float** inputs, float** outputs, vst2::VstInt32 frames);
    static void ProcessDoubleReplacing(vst2::AEffect* effect, double** inputs, double** outputs,
                                       vst2::VstInt32 frames);
    static void SetParameter(vst2::AEffect* effect, vst2::VstInt32 index, float value);
    static float GetParameter(vst2::AEffect* effect, vst2::VstInt32 index);

    vst2::VstIntPtr Dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr,
                             float opt);
    vst2::VstIntPtr CallHost(vst2::VstInt32 opcode, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0,
                             void* ptr = nullptr, float opt = 0.0f);
    void Open();
    // False where the plug-in refuses the rate: nothing renders until the
    // host sets up one it takes.
    bool SetUpProcessing(double sampleRate, int blockSize);
    bool SetSpeakerArrangement(const vst2::VstSpeakerArrangement* inputs, const vst2::VstSpeakerArrangement* outputs);
    bool ParamText(vst2::VstInt32 opcode, int paramIdx, char* buffer);
    bool ParameterProperties(int paramIdx, vst2::VstParameterProperties& properties);
    // effString2Parameter: the text's value becomes the parameter's, as a
    // host change.
    bool SetParameterFromText(int paramIdx, const char* text);
    // The texts of any value and the values of texts, without setting them.
    vst2::VstIntPtr VendorSpecific(vst2::VstInt32 question, vst2::VstIntPtr paramIdx, void* ptr, float opt);
    bool OpenEditor(void* parent);
    vst2::ERect* EditorRect();
    vst2::VstIntPtr GetChunk(bool bank, void** data);
    vst2::VstIntPtr SetChunk(bool bank, const void* data, vst2::VstIntPtr size);
    // Reads the slots of a bank from position 8 of hostChunk: false when a
    // length points past its end or a state does not read. Every slot's
    // framing is checked before any state is read, and the slots' names
    // change only once every state has read.
    bool ReadBank();

    template <typename Sample>
    void Render(Sample** inputs, Sample** outputs, int frames, WrapperCore::OutputMode mode);

    // IHostNotifier, on the main thread.
    void ParamChangedByPlugin(int paramIdx, double normalized) override;
    void LatencyChanged(int samples) override;
    void BeginParamEditByPlugin(int paramIdx) override;
    void EndParamEditByPlugin(int paramIdx) override;

    vst2::AEffect effect{};
    WrapperCore core;
    Plugin* const plugin;
    vst2::audioMasterCallback hostCallback = nullptr;
    bool hostIdentified = false;
    double sampleRate;
    int maxBlockSize = 0;
    // Channels the host connected: both, until it says one.
    int channels;
    vst2::ERect editorRect{};
    IByteChunk hostChunk; // the bytes last handed to or taken from the host
};

} // namespace iplug
