#pragma once

namespace iplug {

// What the format layer tells its host when the plug-in changes something on
// its own. The first two may be called on the audio thread (automation that
// changes another parameter or the latency), so an implementation must not
// block.
class IHostNotifier
{
public:
    virtual ~IHostNotifier() = default;
    // The plug-in set a parameter itself; normalized is its new value.
    virtual void ParamChangedByPlugin(int paramIdx, double normalized) = 0;
    // The processing latency is (again) this many samples.
    virtual void LatencyChanged(int samples) = 0;
    // The page began or ended a gesture on a parameter (main thread).
    virtual void BeginParamEditByPlugin(int /*paramIdx*/) {}
    virtual void EndParamEditByPlugin(int /*paramIdx*/) {}
    // Main thread: what was noted where the host could not be called goes
    // out now.
    virtual void PassOnNotedCalls() {}
};

} // namespace iplug
