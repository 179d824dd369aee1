#pragma once

#include "platform/aax/AAX.h"

namespace aax {

// A plug-in's state as one chunk: the host allocates fData with fSize bytes
// after asking for the size; a chunk it hands back holds fSize bytes.
struct AAX_SPlugInChunk
{
    AAX_CTypeID fChunkID = 0;
    int32_t fSize = 0;
    uint8_t* fData = nullptr;
};

class AAX_IEffectParameters;

// What an effect instance, and its GUI, may ask of the host.
class AAX_IController
{
public:
    virtual double GetSampleRate() const = 0;
    // The instance's effect-parameters object, which its GUI works with.
    virtual AAX_IEffectParameters* GetEffectParameters() = 0;
    // The effect's processing delay changed.
    virtual void SetSignalLatency(int32_t samples) = 0;
    // The effect set one of its parameters itself; main thread.
    virtual void PostSetValueRequest(int32_t paramIndex, double normalized) = 0;
    // The effect's editor began or ended a gesture on a parameter.
    virtual void PostTouchRequest(int32_t paramIndex) = 0;
    virtual void PostReleaseRequest(int32_t paramIndex) = 0;

protected:
    ~AAX_IController() = default;
};

// One effect instance as the host sees it: parameters, state chunks and the
// render call. Parameters are addressed by index.
class AAX_IEffectParameters
{
public:
    virtual ~AAX_IEffectParameters() = default;

    // Connects the host and sets up processing at its sample rate.
    virtual AAX_Result Initialize(AAX_IController* controller) = 0;
    virtual AAX_Result Uninitialize() = 0;

    virtual int32_t GetNumberOfParameters() const = 0;
    // Texts are cut to fit maxLength bytes, terminator included.
    virtual AAX_Result GetParameterName(int32_t index, char* name, int32_t maxLength) const = 0;
    virtual AAX_Result GetParameterValueString(int32_t index, double normalized, char* text,
                                               int32_t maxLength) const = 0;
    // The normalised value a text names: one of the parameter's value texts,
    // or a number in its unit.
    virtual AAX_Result GetParameterValueFromString(int32_t index, double* normalized, const char* text) const = 0;
    // The parameter's unit ("dB"); empty when it has none.
    virtual AAX_Result GetParameterUnits(int32_t index, char* units, int32_t maxLength) const = 0;
    // Steps between the lowest and highest value; 0 for a continuous one.
    virtual AAX_Result GetParameterNumberOfSteps(int32_t index, int32_t* steps) const = 0;
    virtual AAX_Result GetParameterType(int32_t index, AAX_EParameterType* type) const = 0;
    virtual AAX_Result GetParameterDefaultNormalizedValue(int32_t index, double* value) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(int32_t index, double* value) const = 0;
    // The host's change of a parameter, on whatever thread it makes it.
    virtual AAX_Result SetParameterNormalizedValue(int32_t index, double value) = 0;

    virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const = 0;
    virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const = 0;
    virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) = 0;
    // Whether the chunk holds the settings the instance has now (the host's
    // compare indicator).
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const = 0;
    // Counts the changes of state the host did not make itself.
    virtual AAX_Result GetNumberOfChanges(int32_t* numChanges) const = 0;

    // The render callback: nChannels single-precision buffers of nFrames, on
    // the audio thread.
    virtual void RenderAudio(const float* const* inputs, float* const* outputs, int32_t nChannels,
                             int32_t nFrames) = 0;

    // The host's periodic main-thread wake-up, from creation on.
    virtual AAX_Result TimerWakeup() = 0;
};

// The host's window that holds a GUI's view.
class AAX_IViewContainer
{
public:
    // The native parent: here a webview::WebViewFactory*.
    virtual void* GetPtr() = 0;
    // The view asks for a new size of its window.
    virtual AAX_Result SetViewSize(int32_t width, int32_t height) = 0;

protected:
    ~AAX_IViewContainer() = default;
};

// The effect's GUI object: the host makes it when it shows the effect's
// window, and keeps it until the window goes. Main thread only.
class AAX_IEffectGUI
{
public:
    virtual ~AAX_IEffectGUI() = default;

    // Connects the GUI to its instance through the instance's controller.
    virtual AAX_Result Initialize(AAX_IController* controller) = 0;
    virtual AAX_Result Uninitialize() = 0;
    // A container shows the view in the host's window; null takes it out.
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
    virtual AAX_Result GetViewSize(int32_t* width, int32_t* height) const = 0;
    // The host's periodic main-thread wake-up, while the GUI exists.
    virtual AAX_Result TimerWakeup() = 0;
};

using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();

} // namespace aax
