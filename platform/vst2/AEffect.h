#pragma once

#include <cstdint>

namespace vst2 {

using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

struct AEffect;

// The host's function the plug-in calls back with requests and news.
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt);

using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);

inline constexpr VstInt32 kEffectMagic = 0x56737450; // 'VstP'

// The record a plug-in hands its host: what it is, and the functions the host
// calls it through. `object` is the plug-in's own; the host never reads it.
struct AEffect
{
    VstInt32 magic = 0;
    AEffectDispatcherProc dispatcher = nullptr;
    // Adds its output to what the output buffers hold.
    AEffectProcessProc process = nullptr;
    AEffectSetParameterProc setParameter = nullptr;
    AEffectGetParameterProc getParameter = nullptr;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    VstInt32 numInputs = 0;
    VstInt32 numOutputs = 0;
    VstInt32 flags = 0;
    // Latency in samples; the plug-in announces a change with
    // audioMasterIOChanged.
    VstInt32 initialDelay = 0;
    float ioRatio = 1.0f;
    void* object = nullptr;
    VstInt32 uniqueID = 0;
    VstInt32 version = 0;
    AEffectProcessProc processReplacing = nullptr;
    AEffectProcessDoubleProc processDoubleReplacing = nullptr;
};

enum VstAEffectFlags : VstInt32
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsCanDoubleReplacing = 1 << 12,
};

enum VstPlugCategory : VstInt32
{
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// Sizes of the host's text buffers, terminator included: nothing longer is
// written into them.
inline constexpr int kVstMaxProgNameLen = 24;
inline constexpr int kVstMaxParamStrLen = 8;
inline constexpr int kVstMaxEffectNameLen = 32;
inline constexpr int kVstMaxVendorStrLen = 64;
inline constexpr int kVstMaxProductStrLen = 64;
inline constexpr int kVstMaxLabelLen = 64;

// The editor's rectangle, as effEditGetRect answers it.
struct ERect
{
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

// The channels of one side of the plug-in, as effSetSpeakerArrangement
// hands them over.
struct VstSpeakerArrangement
{
    VstInt32 type = 0;
    VstInt32 numChannels = 0;
};

enum VstSpeakerArrangementType : VstInt32
{
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
};

// A parameter's long name, for hosts that show more than kVstMaxParamStrLen,
// and its steps: whole steps between minInteger and maxInteger when flags
// say so, else steps of stepFloat in the 0..1 value.
struct VstParameterProperties
{
    float stepFloat = 0.0f;
    float smallStepFloat = 0.0f;
    float largeStepFloat = 0.0f;
    char label[kVstMaxLabelLen] = {};
    VstInt32 flags = 0;
    VstInt32 minInteger = 0;
    VstInt32 maxInteger = 0;
    VstInt32 stepInteger = 0;
    VstInt32 largeStepInteger = 0;
};

enum VstParameterFlags : VstInt32
{
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
};

// Hosts that show more than the current value ask through effVendorSpecific
// with the opcode of the question as its index: the text of any value
// (effGetParamDisplay: value the parameter, opt the 0..1 value, ptr a buffer
// of kVstExtendedStrLen bytes), and the value of a text without setting it
// (effString2Parameter: value the parameter, ptr a buffer of
// kVstExtendedStrLen bytes holding the text, which the plug-in replaces by
// the 0..1 value in decimal). A plug-in that answers returns
// kVstExtensionAnswer.
inline constexpr int kVstExtendedStrLen = 256;
inline constexpr VstIntPtr kVstExtensionAnswer = 0xbeef;

// The module's entry: creates one instance for the host that calls it.
using VstPluginMainProc = AEffect* (*)(audioMasterCallback host);

} // namespace vst2
