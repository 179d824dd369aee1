#include "host/validate/Validate.h"

#include "host/forms/PluginModule.h"
#include "host/validate/ValidationChecks.h"

namespace {

using Check = void (*)(ValidationContext&);

// In the order they run and report. The heap-call tally comes last: it
// counts the blocks of every check before it.
constexpr Check kChecks[] = {
    CheckSampleRates,
    CheckBlockSizes,
    CheckParameterFuzz,
    CheckSilence,
    CheckSilenceCost,
    CheckNonFiniteInput,
    CheckParameterResend,
    CheckStateRoundTrip,
    CheckStateFuzz,
    CheckVst2Chunks,
    CheckTwoThreads,
    CheckLatencyReachesHost,
    CheckLatencyAtResume,
    CheckVst2LatencyAtResume,
    CheckIdleTimer,
    CheckParameterThread,
    CheckHeapCalls,
};

} // namespace

int ValidateModule(const std::string& modulePath, std::ostream& out)
{
    PluginModule module(modulePath);
    ValidationReport report(out);
    ValidationContext context{modulePath, module.Factory(), report};
    out << "validating " << modulePath << "\n";
    for (const Check check : kChecks)
        check(context);
    return report.Finish() ? 0 : 1;
}
