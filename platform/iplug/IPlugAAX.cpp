/*
 * Adapts the owned plug-in to the AAX effect-parameters interface. Calls go either to the
 * plug-in's parameters or to the WrapperCore, which handles value text, step counts, parameter
 * changes from the host, state reading, processing set-up and rendering. Parameter indices are
 * checked with the core before any parameter is touched. Initialize publishes the host controller
 * atomically and Uninitialize clears it, and every notification back to the host goes through that
 * pointer, so each one does nothing outside an initialised span. The state travels as one chunk
 * keyed by the plug-in's unique id, and each state SetChunk accepts raises the change count the
 * host reads.
 */
#include "platform/iplug/IPlugAAX.h"

#include "platform/iplug/HostValues.h"
#include "platform/iplug/MainThreadEntry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace iplug {
namespace {

// A host's buffer of maxLength bytes, or an error where there is none.
aax::AAX_Result CopyToAaxBuffer(char* buffer, std::string_view text, int32_t maxLength)
{
    // Only a positive length reaches CopyToHostBuffer. Zero or negative lengths, and any copy it
    // refuses, are reported as a null-object error.
    return maxLength > 0 && CopyToHostBuffer(buffer, text, static_cast<size_t>(maxLength))
               ? aax::AAX_SUCCESS
               : aax::AAX_ERROR_NULL_OBJECT;
}

} // namespace

IPlugAAX::IPlugAAX(std::unique_ptr<Plugin> ownedPlugin)
    : core(std::move(ownedPlugin), *this), plugin(&core.GetPlugin())
{
    // Members initialise in declaration order, so core already owns the plug-in when plugin reads
    // it here, before any host call.
    plugin->Initialise("");
}

IPlugAAX::~IPlugAAX() = default;

aax::AAX_Result IPlugAAX::Initialize(aax::AAX_IController* hostController)
{
    const MainThreadEntry entry(*plugin);
    if (hostController == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    // A rate the plug-in cannot serve is refused: nothing renders until the
    // host initialises at one it takes.
    if (!core.SetUpProcessing(hostController->GetSampleRate(), MaxChannels(), kInitialBlockFrames))
        return aax::AAX_ERROR_NULL_OBJECT;
    // The controller is published only after set-up succeeded, so after a refused rate,
    // notifications still go nowhere.
    controller.store(hostController);
    // The host learns the latency the initialisation pass set.
    hostController->SetSignalLatency(plugin->GetLatency());
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::Uninitialize()
{
    const MainThreadEntry entry(*plugin);
    // From here on, calls from the plug-in to the host find no controller and are dropped.
    controller.store(nullptr);
    return aax::AAX_SUCCESS;
}

int32_t IPlugAAX::GetNumberOfParameters() const
{
    return plugin->NParams();
}

aax::AAX_Result IPlugAAX::GetParameterName(int32_t index, char* name, int32_t maxLength) const
{
    if (!IsParam(index))
        return aax::AAX_ERROR_INVALID_PARAMETER_INDEX;
    return CopyToAaxBuffer(name, plugin->GetParam(index)->GetName(), maxLength);
}

aax::AAX_Result IPlugAAX::GetParameterValueString(int32_t index, double normalized, char* text,
                                                  int32_t maxLength) const
{
    if (!IsParam(index))
        return aax::AAX_ERROR_INVALID_PARAMETER_INDEX;
    // The text is for the normalised value the host passes in, not the parameter's current value.
    return CopyToAaxBuffer(text, core.ValueText(index, normalized), maxLength);
}

aax::AAX_Result IPlugAAX::GetParameterValueFromString(int32_t index, double* normalized, const char* text) const
{
    if (!IsParam(index))
        return aax::AAX_ERROR_INVALID_PARAMETER_INDEX;
    if (normalized == nullptr || text == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    // An empty result means the text could not be read; *normalized is then left as it was.
    const auto value = core.NormalizedFromText(index, text);
    if (!value)
        return aax::AAX_ERROR_INVALID_STRING_CONVERSION;
    *normalized = *value;
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::GetParameterUnits(int32_t index, char* units, int32_t maxLength) const
{
    if (!IsParam(index))
        return aax::AAX_ERROR_INVALID_PARAMETER_INDEX;
    return CopyToAaxBuffer(units, plugin->GetParam(index)->GetLabel(), maxLength);
}

aax::AAX_Result IPlugAAX::GetParameterNumberOfSteps(int32_t index, int32_t* steps) const
{
    if (!IsParam(index))
        return aax::AAX_ERROR_INVALID_PARAMETER_INDEX;
    if (steps == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    *steps = core.StepCount(index);
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::GetParameterType(int32_t index, aax::AAX_EParameterType* type) const
{
    if (!IsParam(index))
        return aax::AAX_ERROR_INVALID_PARAMETER_INDEX;
    if (type == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    // Only bools and enums are reported as binary or discrete. Int and double parameters both go
    // to the host as continuous, with their steps reported by GetParameterNumberOfSteps.
    switch (plugin->GetParam(index)->Type())
    {
    case IParam::kTypeBool:
        *type = aax::AAX_eParameterType_Binary;
        break;
    case IParam::kTypeEnum:
        *type = aax::AAX_eParameterType_Discrete;
        break;
    default:
        *type = aax::AAX_eParameterType_Continuous;
        break;
    }
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::GetParameterDefaultNormalizedValue(int32_t index, double* value) const
{
    if (!IsParam(index))
        return aax::AAX_ERROR_INVALID_PARAMETER_INDEX;
    if (value == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    *value = Clamp01(plugin->GetParam(index)->GetDefaultNormalized());
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::GetParameterNormalizedValue(int32_t index, double* value) const
{
    if (!IsParam(index))
        return aax::AAX_ERROR_INVALID_PARAMETER_INDEX;
    if (value == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    *value = plugin->GetParam(index)->GetNormalized();
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::SetParameterNormalizedValue(int32_t index, double value)
{
    if (!IsParam(index))
        return aax::AAX_ERROR_INVALID_PARAMETER_INDEX;
    // Only the index is checked; success is returned whatever the core does with the value.
    core.SetParameterFromHost(index, value);
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::GetNumberOfChunks(int32_t* count) const
{
    if (count == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    *count = 1;
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t index, aax::AAX_CTypeID* chunkID) const
{
    // Index 0 is the only chunk, matching the count of one.
    if (index != 0)
        return aax::AAX_ERROR_INVALID_CHUNK_INDEX;
    if (chunkID == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    *chunkID = ChunkId();
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::GetChunkSize(aax::AAX_CTypeID chunkID, uint32_t* size) const
{
    const MainThreadEntry entry(*plugin);
    if (chunkID != ChunkId())
        return aax::AAX_ERROR_INVALID_CHUNK_ID;
    if (size == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    // The size comes from writing the full state. GetChunk writes it again and may then find a
    // different size.
    IByteChunk state;
    plugin->WriteStateChunk(state);
    *size = static_cast<uint32_t>(state.Size());
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::GetChunk(aax::AAX_CTypeID chunkID, aax::AAX_SPlugInChunk* chunk) const
{
    const MainThreadEntry entry(*plugin);
    if (chunkID != ChunkId())
        return aax::AAX_ERROR_INVALID_CHUNK_ID;
    // A zero-size chunk may have no data, but a positive size needs a buffer.
    if (chunk == nullptr || (chunk->fData == nullptr && chunk->fSize > 0))
        return aax::AAX_ERROR_NULL_OBJECT;
    IByteChunk state;
    plugin->WriteStateChunk(state);
    // The host made room for the size it asked for; a state that has grown
    // since does not fit, and is not written past that room.
    if (state.Size() > chunk->fSize)
        return aax::AAX_ERROR_CHUNK_TOO_SMALL;
    std::copy_n(state.GetData(), state.Size(), chunk->fData);
    // fSize becomes the number of bytes actually written, which may be less than the room the host
    // made.
    chunk->fSize = state.Size();
    chunk->fChunkID = chunkID;
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::SetChunk(aax::AAX_CTypeID chunkID, const aax::AAX_SPlugInChunk* chunk)
{
    const MainThreadEntry entry(*plugin);
    if (chunkID != ChunkId())
        return aax::AAX_ERROR_INVALID_CHUNK_ID;
    // A negative size is refused, as is a positive size with no data, before any bytes are copied.
    if (chunk == nullptr || chunk->fSize < 0 || (chunk->fData == nullptr && chunk->fSize > 0))
        return aax::AAX_ERROR_NULL_OBJECT;
    IByteChunk state;
    state.PutBytes(chunk->fData, chunk->fSize);
    // A document the plug-in rejects changes nothing and is no change to report.
    if (core.ReadHostState(state, 0) < 0)
        return aax::AAX_ERROR_UNKNOWN_EXCEPTION;
    // After a state is accepted, each parameter's new normalised value is posted so the host shows
    // it. Without a controller the values still change; only the host is not told.
    if (aax::AAX_IController* host = controller.load())
    {
        for (int i = 0; i < plugin->NParams(); ++i)
            host->PostSetValueRequest(i, Clamp01(plugin->GetParam(i)->GetNormalized()));
    }
    // The count rises only for accepted states, and GetNumberOfChanges hands it to the host.
    changeCount.fetch_add(1);
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::CompareActiveChunk(const aax::AAX_SPlugInChunk* chunk, bool* isEqual) const
{
    const MainThreadEntry entry(*plugin);
    // Null checks come before the id check here, the reverse of the other chunk calls, because the
    // id is read from the chunk itself.
    if (chunk == nullptr || isEqual == nullptr || chunk->fSize < 0 || (chunk->fData == nullptr && chunk->fSize > 0))
        return aax::AAX_ERROR_NULL_OBJECT;
    if (chunk->fChunkID != ChunkId())
        return aax::AAX_ERROR_INVALID_CHUNK_ID;
    IByteChunk state;
    state.PutBytes(chunk->fData, chunk->fSize);
    *isEqual = plugin->IsStateCurrent(state, 0, kCompareTolerance);
    return aax::AAX_SUCCESS;
}

aax::AAX_Result IPlugAAX::GetNumberOfChanges(int32_t* numChanges) const
{
    if (numChanges == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    *numChanges = changeCount.load();
    return aax::AAX_SUCCESS;
}

void IPlugAAX::RenderAudio(const float* const* inputs, float* const* outputs, int32_t nChannels, int32_t nFrames)
{
    // Null outputs or non-positive counts render nothing and leave the output buffers untouched.
    if (outputs == nullptr || nFrames <= 0 || nChannels <= 0)
        return;
    // AAX announces no block size: a buffer larger than any before grows the
    // slices, so the plug-in takes the host's block whole, as in the other
    // forms, and goes on where the last block ended.
    if (core.IsSetUp())
        core.GrowSlices(nFrames);
    // AAX gives one channel count for both sides, so it is passed as the input, output and third
    // count alike.
    core.Render(inputs, nChannels, outputs, nChannels, nFrames, nChannels, WrapperCore::OutputMode::kReplace);
}

aax::AAX_Result IPlugAAX::TimerWakeup()
{
    const MainThreadEntry entry(*plugin);
    core.WakeTimers();
    return aax::AAX_SUCCESS;
}

void IPlugAAX::ParamChangedByPlugin(int paramIdx, double normalized)
{
    // The controller is read once per call. A null pointer, before Initialize or after
    // Uninitialize, drops the call.
    if (aax::AAX_IController* host = controller.load())
        host->PostSetValueRequest(paramIdx, normalized);
}

void IPlugAAX::BeginParamEditByPlugin(int paramIdx)
{
    if (aax::AAX_IController* host = controller.load())
        host->PostTouchRequest(paramIdx);
}

void IPlugAAX::EndParamEditByPlugin(int paramIdx)
{
    if (aax::AAX_IController* host = controller.load())
        host->PostReleaseRequest(paramIdx);
}

void IPlugAAX::LatencyChanged(int samples)
{
    // The host learns each new latency only while initialised; Initialize sends the current value
    // again.
    if (aax::AAX_IController* host = controller.load())
        host->SetSignalLatency(samples);
}

} // namespace iplug
