#pragma once

#include "platform/dspfilters/DirectFormII.h"
#include "platform/dspfilters/Params.h"

namespace Dsp {

// A filter design seen through its parameters: callers look parameters up by
// identifier, set them, and process channels in place, without knowing the
// design type.
class Filter
{
public:
    virtual ~Filter() = default;

    virtual Kind getKind() const = 0;
    virtual int getNumParams() const = 0;
    virtual ParamID getParamId(int index) const = 0;

    Params getDefaultParams() const;
    const Params& getParams() const { return params; }

    // Position of the parameter with this identifier, or -1 when the design has none.
    int findParamId(int paramId) const;

    void setParams(const Params& newParams);

    // A design without this parameter is left unchanged.
    void setParamById(int paramId, double value);

    virtual void process(int numSamples, double* const* arrayOfChannels) = 0;

    // Restarts every section's history from silence; parameters, coefficients
    // and a glide in progress stay.
    virtual void reset() = 0;

    // Processes arrayOfChannels[0] with this design and arrayOfChannels[1]
    // with partner, with the results that process() on each gives. Designs of
    // one type may share the work that is alike for both.
    virtual void processPair(Filter& partner, int numSamples, double* const* arrayOfChannels);

    // While the design filters its one channel with a single fixed
    // direct-form-II section (no change gliding), that section and its
    // history: running them over a block is what process() would do, until
    // the next setting. An empty link otherwise.
    virtual DirectFormII::Link steadySection();

protected:
    virtual void doSetParams(const Params& newParams) = 0;

private:
    Params params;
};

} // namespace Dsp
