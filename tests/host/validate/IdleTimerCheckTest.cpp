#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "host/hosting/LoopTimer.h"
#include "host/forms/PluginModule.h"
#include "host/validate/ValidationChecks.h"

namespace {

// A plug-in whose timer keeps its pace passes on a host whose loop is late:
// it is judged by the wake-ups the host gave it.
TEST(IdleTimerCheck, ALateHostLoopFailsNoForm)
{
    for (const char* module : {VELLUMBRA_MODULE_PATH, VELLUMBRA_VST2_MODULE_PATH, VELLUMBRA_AAX_MODULE_PATH})
    {
        SCOPED_TRACE(module);
        PluginModule loaded(module);
        std::ostringstream out;
        ValidationReport report(out);
        ValidationContext context{module, loaded.Factory(), report};
        {
            // The main thread mostly busy with other work, as on a loaded
            // machine: the run loop serves its timers late.
            const LoopTimer busy(context.loop, 5, [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
            CheckIdleTimer(context);
        }
        EXPECT_TRUE(report.Finish()) << out.str();
        EXPECT_NE(out.str().find("PASS  idle timer"), std::string::npos) << out.str();
    }
}

} // namespace
