#include "host/validate/Validate.h"

#include "host/PluginModule.h"
#include "host/validate/ValidationChecks.h"

int ValidateModule(const std::string& modulePath, std::ostream& out)
{
    PluginModule module(modulePath);
    ValidationReport report(out);
    ValidationContext context{module.Factory(), report};
    out << "validating " << modulePath << "\n";
    for (void (*check)(ValidationContext&) :
         {CheckSampleRates, CheckBlockSizes, CheckParameterFuzz, CheckSilence, CheckNonFiniteInput,
          CheckStateRoundTrip, CheckStateFuzz, CheckTwoThreads, CheckLatencyReachesHost, CheckIdleTimer, CheckHeapCalls})
        check(context);
    return report.Finish() ? 0 : 1;
}
