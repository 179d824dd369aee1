#include <algorithm>

#include "plugin/LinkedParamValues.h"
#include "plugin/MeterCtrlTag.h"
#include "plugin/Vellumbra.h"

// The idle tick of every instance, 20 times a second on the main thread,
// editor open or not: the parameter link between instances, then the meters.

namespace {

double ClampedNormalized(const iplug::IParam& param)
{
    return std::clamp(param.GetNormalized(), 0.0, 1.0);
}

} // namespace

void Vellumbra::RunIdleTick()
{
    AdoptLinkedParams();
    SendMeterLevels();
}

void Vellumbra::AdoptLinkedParams()
{
    // Any value but 0, NaN included, switches the link on.
    if (LinkedParamValues[kLink].load() == 0.0)
        return;
    for (const ParamIndex p : kLinkedParams)
    {
        const std::atomic<double>& slot = LinkedParamValues[p];
        iplug::IParam& param = *GetParam(p);
        // NaN never compares equal, so a NaN slot is always adopted (and
        // the setting rule turns it into the minimum).
        if (slot.load() == param.Value())
            continue;
        param.Set(slot.load());
        // Writes the parameter's value back into its slot, so the next tick
        // finds the two equal.
        SetParamNormalizedAndNotify(p, ClampedNormalized(param));
        SendParamValueToEditor(p, ClampedNormalized(param), true);
    }
}

void Vellumbra::SendMeterLevels()
{
    for (int tag = kMeterInputLeft; tag < kNumMeters; ++tag)
    {
        const double level = GetMeterLevelDb(static_cast<MeterCtrlTag>(tag));
        // The floor first, so minus infinity (and NaN) reads as the floor.
        SendControlValueToEditor(tag, std::max(kMeterFloorDb, level));
    }
}
