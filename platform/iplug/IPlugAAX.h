#pragma once

#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/iplug/IHostNotifier.h"
#include "platform/iplug/Plugin.h"
#include "platform/iplug/WrapperCore.h"

namespace iplug {

// The AAX format layer: one effect instance as the AAX host sees it, owning
// the plug-in. The state is one chunk, index 0, whose id is the plug-in's
// unique id, holding the plug-in's state chunk as it is.
class IPlugAAX : public aax::AAX_IEffectParameters, private IHostNotifier
{
public:
    // Parameters of a stored chunk and of the instance count as equal within
    // this.
    static constexpr double kCompareTolerance = 1e-5;

    // Runs the plug-in's initialisation pass.
    explicit IPlugAAX(std::unique_ptr<Plugin> plugin);
    ~IPlugAAX() override;

    Plugin& GetPlugin() { return *plugin; }
    // What the instance's GUI works with.
    WrapperCore& GetCore() { return core; }
    // Expires when the instance goes, which a host may do before its GUI's.
    std::weak_ptr<const void> Lifetime() const { return lifetime; }

    aax::AAX_Result Initialize(aax::AAX_IController* controller) override;
    aax::AAX_Result Uninitialize() override;

    int32_t GetNumberOfParameters() const override;
    aax::AAX_Result GetParameterName(int32_t index, char* name, int32_t maxLength) const override;
    aax::AAX_Result GetParameterValueString(int32_t index, double normalized, char* text,
                                            int32_t maxLength) const override;
    aax::AAX_Result GetParameterValueFromString(int32_t index, double* normalized, const char* text) const override;
    aax::AAX_Result GetParameterUnits(int32_t index, char* units, int32_t maxLength) const override;
    aax::AAX_Result GetParameterNumberOfSteps(int32_t index, int32_t* steps) const override;
    aax::AAX_Result GetParameterType(int32_t index, aax::AAX_EParameterType* type) const override;
    aax::AAX_Result GetParameterDefaultNormalizedValue(int32_t index, double* value) const override;
    aax::AAX_Result GetParameterNormalizedValue(int32_t index, double* value) const override;
    aax::AAX_Result SetParameterNormalizedValue(int32_t index, double value) override;

    aax::AAX_Result GetNumberOfChunks(int32_t* count) const override;
    aax::AAX_Result GetChunkIDFromIndex(int32_t index, aax::AAX_CTypeID* chunkID) const override;
    aax::AAX_Result GetChunkSize(aax::AAX_CTypeID chunkID, uint32_t* size) const override;
    aax::AAX_Result GetChunk(aax::AAX_CTypeID chunkID, aax::AAX_SPlugInChunk* chunk) const override;
    aax::AAX_Result SetChunk(aax::AAX_CTypeID chunkID, const aax::AAX_SPlugInChunk* chunk) override;
    aax::AAX_Result CompareActiveChunk(const aax::AAX_SPlugInChunk* chunk, bool* isEqual) const override;
    aax::AAX_Result GetNumberOfChanges(int32_t* numChanges) const override;

    void RenderAudio(const float* const* inputs, float* const* outputs, int32_t nChannels,
                     int32_t nFrames) override;
    aax::AAX_Result TimerWakeup() override;

private:
    bool IsParam(int32_t index) const { return core.IsParam(index); }
    int MaxChannels() const { return std::max(plugin->MaxNInputChannels(), plugin->MaxNOutputChannels()); }
    aax::AAX_CTypeID ChunkId() const { return static_cast<aax::AAX_CTypeID>(plugin->GetConfig().uniqueId); }
    // AAX announces no block size: initialisation prepares for this many
    // frames, more than hosts render at once, so the audio thread allocates
    // nothing for any usual buffer; a larger one, when it comes, grows the
    // slices once.
    static constexpr int kInitialBlockFrames = 8192;

    // IHostNotifier, on the main thread.
    void ParamChangedByPlugin(int paramIdx, double normalized) override;
    void LatencyChanged(int samples) override;
    void BeginParamEditByPlugin(int paramIdx) override;
    void EndParamEditByPlugin(int paramIdx) override;

    WrapperCore core;
    Plugin* const plugin;
    std::atomic<aax::AAX_IController*> controller{nullptr};
    std::atomic<int32_t> changeCount{0};
    const std::shared_ptr<const void> lifetime = std::make_shared<bool>();
};

} // namespace iplug
