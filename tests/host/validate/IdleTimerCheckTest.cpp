#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "host/PluginModule.h"
#include "host/validate/ValidationChecks.h"

namespace {

// Keeps the host's main thread busy with other work most of the time, as a
// loaded machine does: the run loop serves its timers late.
class BusyMainThread final : public vst3::ITimerHandler
{
public:
    explicit BusyMainThread(RunLoop& loop) : loop(loop) { loop.registerTimer(this, 5); }
    ~BusyMainThread() { loop.unregisterTimer(this); }
    BusyMainThread(const BusyMainThread&) = delete;
    BusyMainThread& operator=(const BusyMainThread&) = delete;

    void onTimer() override { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
    vst3::tresult queryInterface(const vst3::TUID& interfaceId, void** object) override
    {
        return vst3::QueryInterfaceOf<vst3::ITimerHandler>(this, interfaceId, object);
    }
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }

private:
    RunLoop& loop;
};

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
            const BusyMainThread busy(context.loop);
            CheckIdleTimer(context);
        }
        EXPECT_TRUE(report.Finish()) << out.str();
        EXPECT_NE(out.str().find("PASS  idle timer"), std::string::npos) << out.str();
    }
}

} // namespace
